// The child-process helper of the TLS tests, built into these tests too:
// they run the fake antivirus daemon through it.
#include "libssl/tests/TestProcess.cpp"
