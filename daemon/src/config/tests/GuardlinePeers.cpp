// The fake guardline server of the admission client's tests, built into
// these tests too: the guardline check talks to it.
#include "libguardline/tests/FakeGuardlineServer.cpp"
