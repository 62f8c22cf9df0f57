// The fake classification-database server of the protocol library's tests,
// built into these tests too: a generation's spam engine talks to it.
#include "libsvproto/tests/FakeSvdbServer.cpp"
