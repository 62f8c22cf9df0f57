// The fake classification-database server and the child-process helper it
// runs on, built into these tests too: the availability check talks to it.
#include "libsvproto/tests/FakeSvdbServer.cpp"
#include "libssl/tests/TestProcess.cpp"
