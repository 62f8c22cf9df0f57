// The fake classification-database server and its keys, built into these
// tests too: the daemon scans against it.
#include "libsvproto/tests/FakeSvdbServer.cpp"
