/*
 * Decides from the no-filter settings whether a mail is local: the client-address check runs
 * first, then the Received-header check, and the answer is no as soon as one test fails.
 */
#include "libsdkpp/Nofilter.h"

#include "libbase/StringTools.h"
#include "libmime/Header.h"
#include "libnet/IpAddress.h"
#include "libsdkpp/NofilterConfig.h"

#include <cstdint>

namespace tamrix {
namespace sdkpp {

Nofilter::Nofilter(const NofilterConfig& config) : m_config(config)
{}

bool Nofilter::isLocal(const net::IpAddress& client, const mime::Header& header) const
{
    if (!m_config.enabled)
        return false;
    bool addressVerdict = true;
    if (m_config.checks & NofilterConfig::CHECK_CLIENT_ADDRESS) {
        const base::Maybe<bool> found = m_config.localNetworks.match(client);
        addressVerdict = found.isSet() && found.value();
    }
    // Returns early only when the address bit is set alone; with no bit set at all (0) the
    // Received path still runs.
    if (!(m_config.checks & NofilterConfig::CHECK_RECEIVED_HEADERS) && m_config.checks != 0)
        return addressVerdict;
    const bool networkChecked = m_config.checks & NofilterConfig::CHECK_CLIENT_ADDRESS;
    if (!networkChecked && !m_config.receivedHeaderRegex.match("[" + client.toString() + "]"))
        return false;
    std::uint64_t count = 0;
    for (const mime::Header::Field& field : header) {
        if (!base::equalNoCase(field.first, "Received"))
            continue;
        ++count;
        if (!m_config.receivedHeaderRegex.match(field.second))
            return false;
    }
    // All fields may match and the mail still is not local when they exceed the limit; with the
    // default limit 0, one Received field is already too many.
    return addressVerdict && count <= m_config.maxReceivedHeaders;
}

} // namespace sdkpp
} // namespace tamrix
