// The check-and-quit checks: each tests one part of a validated and
// completed configuration against the outside world and prints its
// findings on standard output; the process then ends without starting
// anything. A check that printed its findings (lines that say "Failed"
// included) returns; a failure that stops a check leaves it as an
// exception. They run on the main thread, before the daemon exists, with
// connections of their own.
//
// checkSvdb: one line per classification-database server ("<host>:<port>
// prio <priority>", a tab, "OK" or "Failed"), directly or through the
// configured SOCKS proxy ("Invalid port '0' for the SOCKS proxy
// specified." for a proxy without port).
// checkSmtpRelay: for every relay of every pool (pools by name, priorities
// ascending, servers in list order) the same line form, "OK" when the relay
// greets, accepts HELO (the pool's HELO name, or "localhost") and QUIT;
// "No smtp servers defined." without any. A relay that cannot be resolved
// or reached, or greets with other than 2xx ("SMTP server not ready"),
// stops the check with that exception: the relays after it are not tried.
// checkTls: "Certificate: <path>", "Private Key: <path>" (when given) and
// "OK" when a TLS context loads them, "Failed" when it does not; "No
// certificate file." without a certificate.
// checkGuardline: "Guardline is disabled." while guardline is off; the
// server check itself is not built yet and stops with "not implemented".
#pragma once

#include <string>

namespace tamrix {
namespace net {
class HostPort;
}
namespace sorvane {
namespace config {

class Config;

void checkSvdb(const Config& config);
void checkSmtpRelay(const Config& config);
// Whether the relay greeted, accepted HELO with the name and QUIT.
bool checkSmtpServer(const net::HostPort& server, const std::string& helo);
void checkTls(const Config& config);
void checkGuardline(const Config& config);

} // namespace config
} // namespace sorvane
} // namespace tamrix
