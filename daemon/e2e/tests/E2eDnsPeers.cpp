// The DNS blacklist server of the libdns tests and the port helpers it
// uses, built into these tests too: the daemon's blacklist check asks it.
#include "libdns/tests/LocalPorts.cpp"
#include "libdns/tests/Rbldnsd.cpp"
