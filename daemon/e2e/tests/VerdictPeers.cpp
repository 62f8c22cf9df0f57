// The fake antivirus daemon, built into these tests too: the daemon's
// engine has the attachments of a mail scanned through it.
#include "libantivirus/tests/FakeSavapiDaemon.cpp"
