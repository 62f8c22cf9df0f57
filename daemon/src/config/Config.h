// The daemon's whole configuration as one plain value: the switches of the
// optional parts, the general, log and Unix start-up settings, one settings
// record per module and library, and the relay pool names that the user
// settings' mail actions name. The option groups and the configuration file
// fill it; then validate() checks it and startup() (the first configuration
// of the process) or reconfigure(previous) (a SIGHUP replacement, previous
// being the start-up configuration) completes it. From then on it is only
// read: every generation copies it whole; the copies share the relay pools'
// loaded trust stores, which nobody changes after loading.
//
// validate() throws debug::Exception with the first failed check's text
// and changes nothing; loading passes the failures of the certificate
// stores and of the key files on, and throws "clientkeyfile and
// serverkeyfile must be given together" when only one key file is named;
// reconfigure() throws ConfigException "new SmtpRelay pool with
// certificates not allowed" when a carried-over configuration brings a
// pool with trusted certificates that cannot be read any more. A
// configuration that threw is discarded by its caller; previous is only
// read. Built and completed on one thread.
#pragma once

#include "arbiter/ArbiterModuleConfig.h"
#include "common/Product.h"
#include "config/GeneralSettings.h"
#include "config/SvdbKeyFiles.h"
#include "config/policy/Config.h"
#include "fridge/FridgeConfig.h"
#include "ldap/LdapConfig.h"
#include "libsdkpp/Config.h"
#include "liblog/LogConfig.h"
#include "libsvproto/SvdbClientPoolConfig.h"
#include "libutil/DaemonConfig.h"
#include "smtpin/SmtpInConfig.h"
#include "smtpout/SmtpOutConfig.h"
#include "snmp/SnmpConfig.h"
#include "velocitor/VelocitorConfig.h"

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {

class Config {
public:
    // Which optional parts are on; all off after construction.
    struct IsSet {
        bool workingDirectory = false;
        bool snmp = false;
        bool freezing = false;
        bool ldap = false;
    };

    // The name of the daemon's lock file in its working directory, where
    // the spool files are: two daemons there would take each other's spool
    // files for leftovers.
    static constexpr const char* LOCK_FILE_NAME = "sorvane.lock";

    // Checks in a fixed order; the first failure is thrown.
    void validate() const;
    // loadFiles(), then finalize().
    void startup();
    // Enters the inbound TLS policies into the policy stores, loads the
    // relay pools' own trusted certificates (a directory as a hashed
    // directory, anything else as a PEM file) and reads the
    // classification-database keys into the scan configuration.
    void loadFiles();
    // Completes the derived settings: the "DEFAULT" relay pool (with the
    // relay 127.0.0.1:10025 when it has none), HELO names, the copies
    // between records (the classification-database servers, keys and
    // identity among them), the default listen address, STARTTLS.
    void finalize();
    // Keeps previous's user, group and root; reads the TLS files again
    // (re-rooted) when the process kept its privileges and its root or
    // always-reload is set, else carries previous's TLS material and
    // classification-database keys over; then finalize(). Notes in
    // unappliedChanges what the file changed that a reload cannot apply.
    void reconfigure(const Config& previous);

    IsSet isSet;
    GeneralSettings general;
    ::tamrix::log::LogConfig log;
    ::tamrix::util::DaemonConfig daemon;
    ::tamrix::sdkpp::Config sdk{common::SORVANE_PRODUCT_ID};
    SvdbKeyFiles svdbKeyFiles;
    ::tamrix::svproto::SvdbClientPoolConfig svdb;
    ::tamrix::sorvane::velocitor::VelocitorConfig velocitor;
    ::tamrix::sorvane::config::policy::Config policy;
    ::tamrix::sorvane::ldap::LdapConfig ldap;
    ::tamrix::sorvane::smtpin::SmtpInConfig smtpin;
    ::tamrix::sorvane::smtpout::SmtpOutConfig smtpout;
    ::tamrix::sorvane::snmp::SnmpConfig snmp;
    ::tamrix::sorvane::fridge::FridgeConfig fridge;
    ::tamrix::sorvane::arbiter::ArbiterModuleConfig arbiter;
    // In the order the user settings name them.
    std::vector<std::string> referencedPools;
    // Settings whose change from the start-up configuration only a restart
    // applies, by section and display name ("<smtpserver> ListenAddress"):
    // the listening sockets are handed on to every new generation; user,
    // group, root, pid file and daemonising are set up once, at start; and
    // a daemon that changed root or user may no longer read the key and
    // certificate files, so it keeps the whole <tls> section it read at
    // start (certificate, key, trusted certificates, policies, validations
    // and verification exceptions) and the relay pools' trust stores. Left
    // empty outside reconfigure(); the caller tells the operator.
    std::vector<std::string> unappliedChanges;

private:
    // TLS on connect needs the server's certificate and key.
    void checkTlsOnConnect() const;
    // Read from the file, before previous's replace them: the process
    // changed its user, group and root and wrote its pid file once, at
    // start.
    void noteUnappliedDaemonSettings(const Config& previous);
    // Read from the file, before previous's TLS settings replace them.
    void noteUnappliedTlsPolicies(const Config& previous);
    // Completed, compared with the start-up configuration.
    void noteUnappliedListenAddresses(const Config& previous);
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
