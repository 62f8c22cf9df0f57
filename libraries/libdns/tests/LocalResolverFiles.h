// The host's resolver files of a test: its own resolver configuration
// (always naming 127.0.0.1 as the only name server, so that no question
// leaves the machine), hosts file and host-alias file in a directory of
// its own, no host configuration or name-service switch file, a fixed
// host name and none of the resolver's environment variables. write()
// installs them for the resolvers built afterwards; the object's end
// points the resolver back at the system's paths.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libdns/HostAliases.h"
#include "libdns/Reload.h"
#include "libdns/posix/ResolverPaths.h"

#include <cstdlib>
#include <string>

namespace tamrix {
namespace dns {
namespace test {

class LocalResolverFiles {
public:
    LocalResolverFiles() : m_dir("tamrix-dns-files") { unsetVariables(); }

    ~LocalResolverFiles()
    {
        unsetVariables();
        ResolverPaths::install(ResolverPaths());
    }

    LocalResolverFiles(const LocalResolverFiles&) = delete;
    LocalResolverFiles& operator=(const LocalResolverFiles&) = delete;

    // Writes the files and reloads them; aliases, when not empty, becomes
    // the file HOSTALIASES names.
    void write(const std::string& resolvConf, const std::string& hosts = "", const std::string& aliases = "")
    {
        ResolverPaths paths;
        paths.resolvConf = m_dir.write("resolv.conf", "nameserver 127.0.0.1\n" + resolvConf);
        paths.hostConf = m_dir.path("host.conf");
        paths.nsswitchConf = m_dir.path("nsswitch.conf");
        paths.hosts = m_dir.write("hosts", hosts);
        paths.fixedHostName = true;
        paths.hostName = "client.test";
        ResolverPaths::install(paths);
        if (aliases.empty())
            ::unsetenv(HostAliases::VARIABLE);
        else
            ::setenv(HostAliases::VARIABLE, m_dir.write("aliases", aliases).c_str(), 1);
        reload();
    }

    const base::test::TempDir& dir() const { return m_dir; }

private:
    static void unsetVariables()
    {
        for (const char* name :
             {"LOCALDOMAIN", "RES_OPTIONS", "RESOLV_HOST_CONF", "RESOLV_SERV_ORDER", HostAliases::VARIABLE})
            ::unsetenv(name);
    }

    base::test::TempDir m_dir;
};

} // namespace test
} // namespace dns
} // namespace tamrix
