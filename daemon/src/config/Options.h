// The daemon's option set: the command-line parser with every option group,
// registered in help order (informational, checking, general, Unix daemon,
// logging, SMTP server, SMTP relay, scan engine, antivirus, SNMP,
// freezing). parse() reads an argument vector (bundled short letters; a
// word left after the options is "Unknown command <word>"); evaluate()
// decides the start-up: an informational option prints and ends it before
// anything is read; otherwise the configuration file named is read into the
// configuration, every other group applies its options over it, the result
// is validated and completed (against the running configuration on a
// reconfiguration), and the checking options given run their checks.
//
// evaluate() returns true when the daemon is to run and false when an
// informational or checking option was handled; checkFailed() then tells
// whether any check found a failure. Nothing is caught but a check that
// cannot start, which is reported and counted as failed (the checks after
// it still run): command-line errors are util::IllegalCommandline, the
// file's errors carry file and line, validation failures name the file
// (", in '<file>'") when one was read, and loading failures pass through;
// the caller discards the configuration then. One parse and one
// evaluation per option set, on the main thread.
#pragma once

#include "config/CheckAndQuitOptions.h"
#include "config/FreezingOptions.h"
#include "config/GeneralOptions.h"
#include "config/ScanEngineOptions.h"
#include "config/ShowAndQuitOptions.h"
#include "config/SmtpClientOptions.h"
#include "config/SmtpServerOptions.h"
#include "config/SnmpOptions.h"
#include "libconfig/options/DaemonOptions.h"
#include "libconfig/options/LogOptions.h"
#include "libsdkpp/AntivirOptions.h"
#include "libutil/Getopt.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

class Options {
public:
    Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // argv: argc entries and a null entry; left untouched.
    void parse(int argc, const char* const* argv);
    // previous: the configuration the process started with, or null.
    bool evaluate(Config& config, const Config* previous);
    // After evaluate(): checking options ran and something they tested
    // failed.
    bool checkFailed() const { return m_checkOutcome == CheckOutcome::CHECK_FAILED; }

private:
    util::Getopt m_getopt;
    ShowAndQuitOptions m_showAndQuit;
    CheckAndQuitOptions m_checkAndQuit;
    GeneralOptions m_general;
    tamrix::config::options::DaemonOptions m_daemon;
    tamrix::config::options::LogOptions m_log;
    SmtpServerOptions m_smtpServer;
    SmtpClientOptions m_smtpClient;
    ScanEngineOptions m_scanEngine;
    sdkpp::AntivirOptions m_antivir;
    SnmpOptions m_snmp;
    FreezingOptions m_freezing;
    CheckOutcome m_checkOutcome = CheckOutcome::NO_CHECK;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
