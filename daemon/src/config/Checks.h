// The check-and-quit checks: each tests one part of a validated and
// completed configuration against the outside world and prints its
// findings on standard output, one whole line per item it tested; the
// process then ends without starting anything. Each check tells whether
// everything it tested passed, so that the process can end with a failure
// status when anything did not (an operator's script relies on it). A
// failure that stops a check before it tested anything (a bad proxy
// setting, no servers at all) leaves it as an exception. They run on the
// main thread, before the daemon exists, with connections of their own.
//
// checkSvdb: one line per classification-database server ("<host>:<port>
// prio <priority>", a tab, "OK" or "Failed: <cause>"), directly or through
// the configured SOCKS proxy ("Invalid port '0' for the SOCKS proxy
// specified." for a proxy without port).
// checkSmtpRelay: for every relay of every pool (pools by name, priorities
// ascending, servers in list order) the same line form, "OK" when the relay
// greets, accepts HELO (the pool's HELO name, or "localhost") and QUIT,
// "Failed" when it refuses HELO or QUIT, and "Failed: <cause>" when it
// cannot be resolved or reached or greets with other than 2xx ("SMTP
// server not ready"); every relay is tried. "No smtp servers defined."
// without any.
// checkTls: "Certificate: <path>", "Private Key: <path>" (when given) and
// "OK" when a TLS context loads them, "Failed: <cause>" when it does not
// (the file that cannot be read, or the key that does not match the
// certificate); "No certificate file." without a certificate (nothing
// tested, so passed).
// checkGuardline: "Guardline is disabled." while guardline is off, else
// "OK" when checkGuardlineServer passed, or the text of the debug::Exception
// that ended it (the guardline failures are printed, not raised).
// checkGuardlineServer: every configured server (priorities ascending, list
// order) must answer a version exchange with a usable protocol version;
// then, with broadcast addresses, every address must bring answers and
// every discovered server must pass the same test. It fails with "No server
// or broadcast address configured.", "No broadcast reply." or "No server
// discovered.", and with the failures of the two below.
// checkGuardlineVersion: "Failed to connect to <address>: <cause>" when the
// exchange fails; "Unsupported version <major>.<minor>" for a server the
// admission client would leave out (a protocol id below its own: a newer
// minor version passes).
// discover: pings each broadcast address in turn (priorities ascending) and
// collects the answers; "No peers discovered at <address>." ends it at the
// first address nobody answered, the later ones untried.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tamrix {
namespace guardline {
struct GuardlineBroadcastConfig;
struct GuardlineClientPoolConfig;
} // namespace guardline
namespace net {
class HostPort;
class SocketAddress;
} // namespace net
namespace sorvane {
namespace config {

class Config;

// Each of these four: true when everything it tested passed.
bool checkSvdb(const Config& config);
bool checkSmtpRelay(const Config& config);
// Whether the relay greeted, accepted HELO with the name and QUIT.
bool checkSmtpServer(const net::HostPort& server, const std::string& helo);
bool checkTls(const Config& config);
bool checkGuardline(const Config& config);
void checkGuardlineServer(const guardline::GuardlineClientPoolConfig& settings);
void checkGuardlineVersion(const guardline::GuardlineClientPoolConfig& settings, const net::SocketAddress& address);
// Adds what answered the pings, server address to peer id; an address
// found before keeps its first peer id.
void discover(const guardline::GuardlineBroadcastConfig& broadcastSettings,
              std::map<net::SocketAddress, std::uint64_t>& found);

} // namespace config
} // namespace sorvane
} // namespace tamrix
