// The fake velocitor server of the client library's tests and the child
// process helper it runs through, built into these tests too.
#include "libssl/tests/TestProcess.cpp"
#include "libvelocitor/tests/FakeVelocitorServer.cpp"
