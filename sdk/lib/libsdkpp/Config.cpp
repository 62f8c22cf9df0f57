#include "libsdkpp/Config.h"

#include "libbase/StringTools.h"
#include "libsdkpp/InvalidArgumentError.h"

namespace tamrix {
namespace sdkpp {

const char* const Config::DEFAULT_DANGEROUS_EXTENSIONS =
    "ade, adp, app, asp, bas, bat, bhx, cab, ceo, chm, cmd, com, cpl, crt, csr, der, exe, fxp, hlp, hta, inf, "
    "ins, isp, its, js, jse, lnk, mad, maf, mag, mam, mar, mas, mat, mde, mim, msc, msi, msp, mst, ole, pcd, "
    "pif, reg, scr, sct, shb, shs, vb, vbe, vbmacros, vbs, vsw, wmd, wmz, ws, wsc, wsf, wsh, xxe";

const char* const Config::DEFAULT_ANTIVIR_EXTENSIONS =
    "ade, adp, app, asp, bas, bat, bhx, cab, ceo, chm, cmd, com, cpl, crt, csr, der, exe, fxp, hlp, hta, inf, "
    "ins, isp, its, js, jse, lnk, mad, maf, mag, mam, mar, mas, mat, mde, mim, msc, msi, msp, mst, ole, pcd, "
    "pif, reg, scr, sct, shb, shs, vb, vbe, vbmacros, vbs, vsw, wmd, wmz, ws, wsc, wsf, wsh, xxe, cla, class, "
    "dll, drv, fon, ocx, sys, vxd, doc, docm, docx, dot, dotm, dotx, mda, mdb, pot, potm, potx, pps, ppsm, "
    "ppsx, ppt, pptm, pptx, ppo, rtf, xls, xlsb, xlsm, xlsx, xlt, emf, flt, jfif, jif, jng, jp2, jpe, jpeg, "
    "jpg, png, swf, wmd, wmf, ace, arj, bz2, cab, cpio, gz, gzip, jar, lha, lzh, rar, rpm, tar, tbz2, tgz, "
    "zip, zoo";

namespace {

std::string joined(const Config::Extensions& extensions)
{
    return base::join(extensions.begin(), extensions.end(), ", ");
}

Config::Extensions split(const std::string& text)
{
    Config::Extensions pieces;
    base::splitString(text, pieces, ",", base::BitFlags<base::SplitStringOptions>(base::TRIM_FIELDS));
    return pieces;
}

} // namespace

Config::Config(const std::string& product)
    : m_dangerousExtensions(DEFAULT_DANGEROUS_EXTENSIONS),
      m_gtube(false),
      m_antivir(false),
      m_antivirPort(DEFAULT_ANTIVIR_PORT),
      m_antivirScanDepth(DEFAULT_ANTIVIR_SCAN_DEPTH),
      m_antivirExtensions(DEFAULT_ANTIVIR_EXTENSIONS),
      m_antivirScanAlways(false),
      m_antivirMaxPoolSize(DEFAULT_ANTIVIR_MAX_POOL_SIZE),
      m_antivirArcMaxFileSize(0)
{
    if (product.empty())
        throw InvalidArgumentError("Product string must not be empty.", __FILE__, __LINE__);
    if (product.size() > MAX_PRODUCT_LENGTH)
        throw InvalidArgumentError("Product string must not be longer than 30 characters.", __FILE__, __LINE__);
    m_product = product;
}

void Config::setWorkDirectory(const io::Path& path)
{
    const std::string text = path.toString();
    if (text.empty())
        throw InvalidArgumentError("Working directory path must not be empty.", __FILE__, __LINE__);
    m_workDirectory = text;
}

void Config::addSvdb(const net::HostPort& server, std::uint32_t priority)
{
    if (server.host().empty())
        throw InvalidArgumentError("Svdb host name must not be empty.", __FILE__, __LINE__);
    if (server.port() == 0)
        throw InvalidArgumentError("Svdb port must not be 0.", __FILE__, __LINE__);
    m_svdbs.push_back(Server{server, priority});
}

void Config::setSvdbs(const Servers& servers)
{
    clearSvdbs();
    for (const auto& group : servers)
        for (const net::HostPort& server : group.second)
            addSvdb(server, group.first);
}

Config::Servers Config::svdbs() const
{
    Servers servers;
    for (const Server& entry : m_svdbs)
        servers[entry.priority].push_back(entry.server);
    return servers;
}

void Config::setSocksProxy(const net::HostPort& proxy)
{
    if (proxy.host().empty())
        throw InvalidArgumentError("SOCKS proxy host name must not be empty.", __FILE__, __LINE__);
    if (proxy.port() == 0)
        throw InvalidArgumentError("SOCKS proxy port must not be 0.", __FILE__, __LINE__);
    m_socksProxy = proxy;
}

void Config::setSocksProxyCredentials(const std::string& user, const std::string& password)
{
    if (user.empty() && !password.empty())
        throw InvalidArgumentError("SOCKS proxy password requires username to be set.", __FILE__, __LINE__);
    m_socksUser = user;
    m_socksPassword = password;
}

void Config::setDangerousExtensions(const Extensions& extensions)
{
    m_dangerousExtensions = joined(extensions);
}

Config::Extensions Config::dangerousExtensions() const
{
    return split(m_dangerousExtensions);
}

void Config::setAntivirPort(std::uint16_t port)
{
    if (port == 0)
        throw InvalidArgumentError("Antivir port must not be 0.", __FILE__, __LINE__);
    m_antivirPort = port;
}

void Config::setAntivirExtensions(const Extensions& extensions)
{
    if (extensions.empty() || extensions.front().empty())
        m_antivirScanAlways = true;
    else
        m_antivirExtensions = joined(extensions);
}

Config::Extensions Config::antivirExtensions() const
{
    return split(m_antivirExtensions);
}

} // namespace sdkpp
} // namespace tamrix
