// The fake velocitor server of the client library's tests, built into these
// tests too.
#include "libvelocitor/tests/FakeVelocitorServer.cpp"
