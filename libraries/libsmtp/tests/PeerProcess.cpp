// The child-process helper of the TLS tests, built into these tests too:
// they run the SMTP client programs through it.
#include "libssl/tests/TestProcess.cpp"
