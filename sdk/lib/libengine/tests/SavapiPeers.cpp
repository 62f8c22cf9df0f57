// The fake antivirus daemon, built into these tests too: the virus scan
// names the dumped parts to it.
#include "libantivirus/tests/FakeSavapiDaemon.cpp"
