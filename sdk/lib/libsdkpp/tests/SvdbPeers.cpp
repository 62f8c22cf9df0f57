// The fake classification-database server, built into these tests too:
// engines connect to it.
#include "libsvproto/tests/FakeSvdbServer.cpp"
