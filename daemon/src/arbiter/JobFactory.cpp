/*
 * Creates the job for a descriptor and its target map. Deliveries get the sender, HELO, DSN and
 * client data of the mail's envelope, and freezes get the message id, envelope and thawed flag. A
 * composite descriptor is built by calling create for each child in list order, so nested jobs
 * follow the descriptor tree.
 */
#include "arbiter/JobFactory.h"

#include "arbiter/CompositeJob.h"
#include "arbiter/DeleteJob.h"
#include "arbiter/FreezeJob.h"
#include "arbiter/RejectJob.h"
#include "arbiter/SendmailJob.h"
#include "libdebug/Assert.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

JobFactory::JobFactory(sdk::SdkProxy& sdk, smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge,
                       const base::Timeout& freezetime, const base::BitFlags<RelayOption, 32>& relayOptions)
    : m_sdk(sdk), m_smtpOut(smtpOut), m_fridge(fridge), m_freezetime(freezetime), m_relayOptions(relayOptions)
{}

base::SharedPtr<Job> JobFactory::create(const JobDescriptor& descriptor, const TargetMap& targets,
                                        const std::string& messageId, const smtp::SmtpEnvelope& envelope,
                                        bool thawed) const
{
    TAMRIX_ASSERT(!descriptor.mail.empty());
    switch (descriptor.type) {
    case JOB_SENDMAIL: {
        base::SharedPtr<SendmailJob> job = base::make_shared<SendmailJob>(m_smtpOut, descriptor.mail);
        // Port 0 marks a pool name in the host, as with the default descriptor's DEFAULT pool; any
        // other port selects one server.
        if (descriptor.server.port() != 0)
            job->setServer(descriptor.server);
        else
            job->setPool(descriptor.server.host());
        job->setMailfrom(envelope.mailfrom);
        // Each target is added with the recipient it serves; one target may appear with several
        // recipients.
        for (const auto& pair : targets)
            job->addRecipient(pair.first, pair.second);
        job->setHelo(envelope.helo);
        job->setXclient(getXclient(envelope, m_relayOptions.isSet(AUTO_XCLIENT)));
        job->setXforward(getXforward(envelope, m_relayOptions.isSet(AUTO_XFORWARD)));
        job->setDsn(envelope.dsn);
        return job;
    }
    case JOB_DELETE: {
        base::SharedPtr<DeleteJob> job = base::make_shared<DeleteJob>();
        // Deletes, rejects and freezes report under the target, which JobDescriptorMap sets to the
        // recipient itself for these kinds.
        for (const auto& pair : targets)
            job->addRecipient(pair.first);
        return job;
    }
    case JOB_REJECT: {
        base::SharedPtr<RejectJob> job = base::make_shared<RejectJob>();
        for (const auto& pair : targets)
            job->addRecipient(pair.first);
        return job;
    }
    case JOB_FREEZE: {
        base::SharedPtr<FreezeJob> job =
            base::make_shared<FreezeJob>(m_sdk, m_fridge, messageId, envelope, descriptor.mail, thawed);
        for (const auto& pair : targets)
            job->addRecipient(pair.first);
        job->setFreezetime(m_freezetime);
        job->setFreezeReason(descriptor.freezingReason, descriptor.freezingDetail);
        return job;
    }
    case JOB_COMPOSITE: {
        base::SharedPtr<CompositeJob> job = base::make_shared<CompositeJob>();
        // Children share the message id, envelope and thawed flag, so a freeze inside a composite
        // of a thawed mail only marks its recipients preliminary.
        for (const auto& child : descriptor.children)
            job->addJob(create(*child.first, child.second, messageId, envelope, thawed));
        // The composite takes the recipients (second of each pair), which it marks when a copy
        // fails.
        for (const auto& pair : targets)
            job->addRecipient(pair.second);
        return job;
    }
    }
    // Every case returns, so this is reached only for a value outside the enum.
    TAMRIX_FAIL("invalid job type");
}

smtp::Xclient JobFactory::getXclient(const smtp::SmtpEnvelope& envelope, bool automatic) const
{
    smtp::Xclient xclient = envelope.xclient;
    // XCLIENT data already in the envelope is passed on unchanged; only an empty one is filled
    // with the peer's address and port, and only when the option is set.
    if (automatic && xclient.empty()) {
        xclient.addr.set(envelope.peer.ip());
        xclient.port.set(envelope.peer.port());
    }
    return xclient;
}

smtp::Xforward JobFactory::getXforward(const smtp::SmtpEnvelope& envelope, bool automatic) const
{
    smtp::Xforward xforward = envelope.xforward;
    if (automatic && xforward.empty()) {
        xforward.addr.set(envelope.peer.ip());
        xforward.port.set(envelope.peer.port());
    }
    return xforward;
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
