/*
 * Registers the Unix daemon options on a Getopt section and later copies only the ones actually
 * given into a DaemonConfig. The constructor builds each option with its help text and initial
 * value, then adds it to the section under its names. evaluate() tests isSet before every copy, so
 * settings that came from elsewhere survive when an option is absent.
 */
#include "libconfig/options/DaemonOptions.h"

#include "libutil/Getopt.h"

namespace tamrix {
namespace config {
namespace options {

DaemonOptions::DaemonOptions(util::Getopt& getopt)
    : m_daemonize(util::OptionHelp("detach process from console (no-daemonize disables previous "
                                   "daemonize options)"),
                  false),
      m_nanny(util::OptionHelp("automatically restart if process fails (no-nanny disables previous "
                               "nanny options)"),
              false),
      m_pidFile(util::OptionHelp("write PID to given file", "PATH"), std::string()),
      m_chroot(util::OptionHelp("chroot to given directory at startup", "PATH"), std::string()),
      m_user(util::OptionHelp("set user ID at startup", "UID"), std::string()),
      m_group(util::OptionHelp("set group ID at startup", "GID"), std::string())
{
    util::Getopt::Section& section = getopt.getSection("Unix daemon options");
    section.add(m_daemonize, "daemonize");
    // Both names are bound to the same BoolOption; the help text has no-daemonize cancel earlier
    // daemonize options.
    section.add(m_daemonize, "no-daemonize");
    section.add(m_nanny, "nanny");
    section.add(m_nanny, "no-nanny");
    section.add(m_pidFile, "pidfile", 'P');
    section.add(m_chroot, "chroot");
    section.add(m_user, "uid");
    section.add(m_group, "gid");
}

void DaemonOptions::evaluate(util::DaemonConfig& config) const
{
    if (m_daemonize.isSet())
        config.daemonize = m_daemonize.value();
    if (m_nanny.isSet())
        config.nanny = m_nanny.value();
    if (m_pidFile.isSet())
        config.pidFile = io::Path(m_pidFile.value());
    if (m_chroot.isSet())
        config.chrootDirectory = io::Path(m_chroot.value());
    // User and group are set independently, so "--gid" alone keeps the user already configured.
    if (m_user.isSet())
        config.userId.user = m_user.value();
    if (m_group.isSet())
        config.userId.group = m_group.value();
}

} // namespace options
} // namespace config
} // namespace tamrix
