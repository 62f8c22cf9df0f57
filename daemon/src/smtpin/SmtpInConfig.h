// The settings of the inbound SMTP service as one plain record: the
// server's connection limit, the listen addresses, the spool, the protocol
// (names, limits, extensions, replies), the access lists, the BATV, SPF,
// DNS blacklist and TLS settings, the Received header template (empty: no
// header), the relay the service talks to itself, the guardline client
// settings and the switches of the optional checks. The configuration file
// and the command line fill it, the configuration's completion finishes it
// (spool directory, relay, product name, default listen address, STARTTLS,
// SNMP, SPF host domain, BATV); the generation then only reads it.
#pragma once

#include "libguardline/GuardlineClientPoolConfig.h"
#include "libio/SpoolerConfig.h"
#include "libnet/SocketAddress.h"
#include "libserver/ServerConfig.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "smtpin/AclSettings.h"
#include "smtpin/BatvSettings.h"
#include "smtpin/DnsBlacklistSettings.h"
#include "smtpin/RelayConfig.h"
#include "smtpin/SpfSettings.h"
#include "smtpin/TlsSettings.h"

#include <cstdint>
#include <set>
#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct SmtpInConfig {
    // Five lines joined by CR LF, each after the first starting with a tab.
    static const char* const DEFAULT_RECEIVED_HEADER;
    // Bytes of a mail kept in memory before it moves to a spool file.
    static constexpr std::uint64_t DEFAULT_MAIL_BUFFER_SIZE = 2097152;
    // Starts the name of every spool file, so that the daemon knows the
    // files a killed predecessor left in its spool directory as its own.
    static inline const std::string SPOOL_FILE_PREFIX = "sorvane-spool-";

    // The defaults; the protocol offers SIZE.
    SmtpInConfig();

    server::ServerConfig server;
    std::set<net::SocketAddress> listenAddresses;
    io::SpoolerConfig spooler;
    smtp::SmtpProtocolConfig protocol;
    AclSettings acl;
    BatvSettings batv;
    SpfSettings spf;
    DnsBlacklistSettings dnsbl;
    TlsSettings tls;
    std::string receivedHeader;
    RelayConfig relay;
    guardline::GuardlineClientPoolConfig guardline;
    bool allowRelayAddresses;
    bool validateAddresses;
    bool guardlineEnabled;
    bool addStandardHeaders;
    bool snmpEnabled;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
