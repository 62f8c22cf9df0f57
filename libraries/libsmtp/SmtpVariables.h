// The names under which SMTP reply texts, log lines and header templates find
// the values of a connection ("%(peer)", "%(helo)", ...). The protocol engine,
// the envelope and the event log bind them; the reply and log catalogues are
// put together from them, so a name changed here changes every template.
// Inline constants: set before any later static object of a source file that
// includes this header, so catalogues built at start-up may use them.
#pragma once

#include <string>

namespace tamrix {
namespace smtp {
namespace variables {

inline const std::string VAR_SMTP_DOMAIN = "domain";
inline const std::string VAR_SMTP_PRODUCT_NAME = "product-name";
inline const std::string VAR_SMTP_VERSION = "version";
inline const std::string VAR_SMTP_CONNECTION_ID = "connection-id";
inline const std::string VAR_SMTP_MESSAGE_NUMBER = "message-number";
inline const std::string VAR_SMTP_MESSAGE_ID = "message-id";
inline const std::string VAR_SMTP_PEER = "peer";
inline const std::string VAR_SMTP_PEER_IP = "peer-ip";
inline const std::string VAR_SMTP_PEER_PORT = "peer-port";
inline const std::string VAR_SMTP_PROTOCOL = "protocol";
inline const std::string VAR_SMTP_HELO = "helo";
inline const std::string VAR_SMTP_MAILFROM = "mailfrom";
inline const std::string VAR_SMTP_RCPTTO = "rcptto";
inline const std::string VAR_SMTP_ALL_RCPTTOS = "all-rcpttos";
inline const std::string VAR_SMTP_RECEIVED = "received";
inline const std::string VAR_SMTP_AUTHCID = "authcid";
inline const std::string VAR_SMTP_EXTENSIONS = "extensions";
inline const std::string VAR_SMTP_COMMANDS = "commands";
inline const std::string VAR_SMTP_ERROR = "error";
inline const std::string VAR_SMTP_MESSAGE = "message";
inline const std::string VAR_SMTP_TLS_VERSION = "tls-version";
inline const std::string VAR_SMTP_TLS_CIPHER = "cipher";
inline const std::string VAR_SMTP_TLS_CIPHER_BITS = "cipher-bits";
inline const std::string VAR_SMTP_TLS_CERT_SUBJECT = "subject";
inline const std::string VAR_SMTP_TLS_CERT_ISSUER = "issuer";
inline const std::string VAR_SMTP_XCLIENT_NAME = "xclient-name";
inline const std::string VAR_SMTP_XCLIENT_ADDR = "xclient-addr";
inline const std::string VAR_SMTP_XCLIENT_PORT = "xclient-port";
inline const std::string VAR_SMTP_XCLIENT_PROTO = "xclient-proto";
inline const std::string VAR_SMTP_XCLIENT_HELO = "xclient-helo";
inline const std::string VAR_SMTP_XFORWARD_NAME = "xforward-name";
inline const std::string VAR_SMTP_XFORWARD_ADDR = "xforward-addr";
inline const std::string VAR_SMTP_XFORWARD_PORT = "xforward-port";
inline const std::string VAR_SMTP_XFORWARD_PROTO = "xforward-proto";
inline const std::string VAR_SMTP_XFORWARD_HELO = "xforward-helo";
inline const std::string VAR_SMTP_XFORWARD_SOURCE = "xforward-source";

} // namespace variables
} // namespace smtp
} // namespace tamrix
