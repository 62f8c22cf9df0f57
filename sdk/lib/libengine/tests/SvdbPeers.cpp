// The fake classification-database server, built into these tests too: the
// updater fetches downloaded data from it.
#include "libsvproto/tests/FakeSvdbServer.cpp"
