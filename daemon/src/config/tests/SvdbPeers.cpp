// The fake classification-database server of the protocol library's tests,
// built into these tests too: the availability check talks to it.
#include "libsvproto/tests/FakeSvdbServer.cpp"
