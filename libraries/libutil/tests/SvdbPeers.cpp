// The fake classification-database server, built into these tests too: the
// availability check talks to it.
#include "libsvproto/tests/FakeSvdbServer.cpp"
