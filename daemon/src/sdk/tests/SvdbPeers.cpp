// The fake classification-database server, built into these tests too:
// adapters reach it through a real engine.
#include "libsvproto/tests/FakeSvdbServer.cpp"
