// The fake antivirus daemon, built into these tests too: engines with
// antivirus on scan attachments through it.
#include "libantivirus/tests/FakeSavapiDaemon.cpp"
