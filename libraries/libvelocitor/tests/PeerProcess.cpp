// The child-process helper of the TLS tests, built into these tests too:
// they run the fake velocitor server through it.
#include "libssl/tests/TestProcess.cpp"
