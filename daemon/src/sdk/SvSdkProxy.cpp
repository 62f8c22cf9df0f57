/*
 * Adapts one sdkpp::Request on a shared engine to the SdkProxy calls the mail disposition makes. A
 * map from recipient to policy features sits beside the request. addRecipient fills both, and
 * every per-recipient getter looks its features up in the map, turns them into scan features and
 * asks the request. clear() resets both for the next mail. scan() first runs the engine update and
 * sets the client address and sender, then scans the file or the buffer.
 */
#include "sdk/SvSdkProxy.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/posix/DiskFile.h"
#include "libnet/EmailAddress.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/Engine.h"
#include "libsmtp/SmtpEnvelope.h"
#include "sdk/ScanIds.h"

namespace tamrix {
namespace sorvane {
namespace sdk {

SvSdkProxy::SvSdkProxy(sdkpp::Engine& engine) : m_engine(engine), m_request(engine) {}

SvSdkProxy::~SvSdkProxy() = default;

void SvSdkProxy::clear()
{
    // Both must be cleared together, or features from the previous mail would answer the getters
    // for this one.
    m_request.clear();
    m_recipients.clear();
}

void SvSdkProxy::addRecipient(const net::EmailAddress& recipient, const base::BitFlags<policy::Feature, 32>& features)
{
    // Adding the same recipient again replaces the stored features, so the last call wins.
    m_recipients[recipient] = features;
    m_request.addRcptto(recipient, policy::toScanFeatures(features));
}

bool SvSdkProxy::hasRecipient(const net::EmailAddress& recipient)
{
    return m_recipients.count(recipient) != 0;
}

base::BitFlags<policy::Feature, 32> SvSdkProxy::getFeatures(const net::EmailAddress& recipient) const
{
    const auto found = m_recipients.find(recipient);
    if (found == m_recipients.end())
        throw debug::Exception("SDK proxy: no features added for <" + recipient.toString() + ">", __FILE__,
                               __LINE__);
    return found->second;
}

void SvSdkProxy::setFreezeId(const std::string& freezeId)
{
    // The scan id becomes prefix + "/" + freeze id, and freezeId() strips exactly that off again.
    // For example, prefix "gw/1" and "abc-1" give "gw/1/abc-1" and back "abc-1".
    m_request.setScanId(m_engine.config().idPrefix() + "/" + freezeId);
}

void SvSdkProxy::prepareScan(const smtp::SmtpEnvelope& envelope)
{
    // The update runs first, so its failure throws before any address, sender or mail data is
    // handed to the request.
    m_engine.update();
    // Any failure while determining or setting the client address is swallowed here, so an IPv6
    // peer still scans without one.
    try {
        m_request.setSourceAddress(envelope.peerForChecks());
    } catch (...) {
        // The engine classifies without the client's address as well.
    }
    // An empty sender leaves the request's sender unset.
    if (!envelope.mailfrom.empty())
        m_request.setMailfrom(envelope.mailfrom);
}

void SvSdkProxy::scan(const smtp::SmtpEnvelope& envelope, io::DiskFile& file)
{
    prepareScan(envelope);
    m_request.scan(file, 0, 0);
}

void SvSdkProxy::scan(const smtp::SmtpEnvelope& envelope, const void* buffer, unsigned long size)
{
    TAMRIX_ASSERT(buffer != 0);
    prepareScan(envelope);
    m_request.scan(buffer, size);
}

std::string SvSdkProxy::freezeId() const
{
    return freezeIdFromScanId(m_request.scanId(), m_engine.config().idPrefix());
}

std::string SvSdkProxy::scanId() const
{
    return m_request.scanId();
}

std::string SvSdkProxy::sorvaneId() const
{
    return m_request.sorvaneId();
}

std::string SvSdkProxy::sorvaneId(const net::EmailAddress& recipient) const
{
    // This goes through getFeatures, so it throws for a recipient not added since the last
    // clear(). The same holds for mailType(recipient) and detail(recipient).
    return m_request.sorvaneId(policy::toScanFeatures(getFeatures(recipient)));
}

std::string SvSdkProxy::detail() const
{
    // The detail code is read from the whole-mail sorvane id through detailFromId, which never
    // throws.
    return detailFromId(sorvaneId());
}

std::string SvSdkProxy::detail(const net::EmailAddress& recipient) const
{
    return detailFromId(sorvaneId(recipient));
}

base::MailType SvSdkProxy::mailType() const
{
    return m_request.type();
}

base::MailType SvSdkProxy::mailType(const net::EmailAddress& recipient) const
{
    return m_request.type(policy::toScanFeatures(getFeatures(recipient)));
}

std::string SvSdkProxy::mailingId() const
{
    return m_request.mailingId();
}

std::string SvSdkProxy::virusName() const
{
    return m_request.virusName();
}

void SvSdkProxy::nocInsert(sdkbase::types::FreezingReason reason, const std::string& text) const
{
    m_request.nocInsert(reason, text);
}

void SvSdkProxy::nocRemove() const
{
    m_request.nocRemove();
}

} // namespace sdk
} // namespace sorvane
} // namespace tamrix
