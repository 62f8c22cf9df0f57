// The DNS peers of the libdns tests (the blacklist server, the name
// server) and the port helpers they use, built into these tests too: the
// daemon's DNS checks ask them.
#include "libdns/tests/LocalPorts.cpp"
#include "libdns/tests/Rbldnsd.cpp"
#include "libdns/tests/Dnsmasq.cpp"
