// The child-process helper of the TLS tests, built into these tests too:
// they run the DNS server of the SPF tests through it.
#include "libssl/tests/TestProcess.cpp"
