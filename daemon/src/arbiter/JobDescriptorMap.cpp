/*
 * Builds the descriptors for one recipient from its sorted action list. Each CopyMail gives a
 * delivery of the recipient's mail through that action's server, and each CopyTo gives a delivery
 * to the copy address. The final action gives the main job, on the SetServer server if one
 * precedes it. Without CopyMail the parts are filed separately and may merge with equal parts of
 * other recipients; with CopyMail they become children of one composite.
 */
#include "arbiter/JobDescriptorMap.h"

#include "libdebug/Assert.h"

#include <utility>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {

void JobDescriptorMap::insert(const net::EmailAddress& recipient, base::SharedPtr<mime::Email> mail,
                              std::list<policy::MailAction>& actions)
{
    JobDescriptor base;
    base.mail = mail;
    std::vector<std::pair<JobDescriptor, TargetMap>> parts;
    // CopyTo alone needs no composite: its parts are filed on their own, like the main job.
    bool copiesThroughOtherRelays = false;

    auto action = actions.begin();
    for (; action != actions.end() && action->type() == policy::MAILACTION_COPY_MAIL; ++action) {
        JobDescriptor copy = base;
        copy.type = JOB_SENDMAIL;
        copy.server = action->get<policy::CopyMail>().server;
        parts.emplace_back(copy, TargetMap{{recipient, recipient}});
        copiesThroughOtherRelays = true;
    }
    for (; action != actions.end() && action->type() == policy::MAILACTION_COPY_TO; ++action) {
        JobDescriptor copy = base;
        copy.type = JOB_SENDMAIL;
        parts.emplace_back(copy, TargetMap{{action->get<policy::CopyTo>().address, recipient}});
    }
    JobDescriptor main = base;
    if (action != actions.end() && action->type() == policy::MAILACTION_SET_SERVER) {
        main.server = action->get<policy::SetServer>().server;
        ++action;
    }
    // An empty list ends here, as does anything left between the copies or SetServer and the last
    // element.
    if (action == actions.end() || action != std::prev(actions.end()))
        TAMRIX_FAIL("Assertion '%s' failed", "action == actions.end()-1");
    main.type = toJobType(action->type());
    net::EmailAddress target = recipient;
    if (action->type() == policy::MAILACTION_FREEZE) {
        main.freezingReason = action->get<policy::Freeze>().reason;
        main.freezingDetail = action->get<policy::Freeze>().detail;
    } else if (action->type() == policy::MAILACTION_FORWARD) {
        // A forward changes only the target; the recipient stays as the value, so the report is
        // filed under it.
        target = action->get<policy::Forward>().address;
    }
    parts.emplace_back(main, TargetMap{{target, recipient}});

    if (copiesThroughOtherRelays) {
        JobDescriptor composite = base;
        composite.type = JOB_COMPOSITE;
        for (auto& part : parts)
            composite.children.emplace_back(base::make_shared<JobDescriptor>(part.first), part.second);
        // The composite's own map pairs the recipient with itself; JobFactory hands that recipient
        // to CompositeJob as the one to mark.
        m_map[composite].insert(std::make_pair(recipient, recipient));
    } else {
        for (const auto& part : parts) {
            TargetMap& targets = m_map[part.first];
            targets.insert(part.second.begin(), part.second.end());
        }
    }
    actions.clear();
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
