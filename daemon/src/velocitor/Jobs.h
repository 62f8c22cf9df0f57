// The jobs of the module's worker pool: a question as a union of the nine
// request packets and its answer as the union of the matching response
// packets, both with a kind's tag at the same position (the tag never goes
// on the wire), and the job queue that carries them from fibers or threads
// (parked through a scheduler-aware condition) to the worker threads.
#pragma once

#include "libbase/TaggedUnion.h"
#include "libscheduler/SchedulerCondition.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"
#include "velocitor/Packets.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

enum JobTag {
    JOB_BATV_POLICY = 0,
    JOB_BLACKLIST = 1,
    JOB_CERTIFICATE = 2,
    JOB_FEATURE = 3,
    JOB_LOCAL_DOMAIN = 4,
    JOB_MAIL_ACTION = 5,
    JOB_RECIPIENT = 6,
    JOB_TLS_POLICY = 7,
    JOB_IP_BLOCK = 8,
};

struct RequestTraits
    : base::TaggedUnionTraits<base::TaggedAlternative<BatvPolicyRequestPacket, JOB_BATV_POLICY>,
                              base::TaggedAlternative<BlacklistRequestPacket, JOB_BLACKLIST>,
                              base::TaggedAlternative<CertificateRequestPacket, JOB_CERTIFICATE>,
                              base::TaggedAlternative<FeatureRequestPacket, JOB_FEATURE>,
                              base::TaggedAlternative<LocalDomainRequestPacket, JOB_LOCAL_DOMAIN>,
                              base::TaggedAlternative<MailActionRequestPacket, JOB_MAIL_ACTION>,
                              base::TaggedAlternative<RecipientRequestPacket, JOB_RECIPIENT>,
                              base::TaggedAlternative<TlsPolicyRequestPacket, JOB_TLS_POLICY>,
                              base::TaggedAlternative<IpBlockRequestPacket, JOB_IP_BLOCK>> {};

struct ResponseTraits
    : base::TaggedUnionTraits<base::TaggedAlternative<BatvPolicyResponsePacket, JOB_BATV_POLICY>,
                              base::TaggedAlternative<BlacklistResponsePacket, JOB_BLACKLIST>,
                              base::TaggedAlternative<CertificateResponsePacket, JOB_CERTIFICATE>,
                              base::TaggedAlternative<FeatureResponsePacket, JOB_FEATURE>,
                              base::TaggedAlternative<LocalDomainResponsePacket, JOB_LOCAL_DOMAIN>,
                              base::TaggedAlternative<MailActionResponsePacket, JOB_MAIL_ACTION>,
                              base::TaggedAlternative<RecipientResponsePacket, JOB_RECIPIENT>,
                              base::TaggedAlternative<TlsPolicyResponsePacket, JOB_TLS_POLICY>,
                              base::TaggedAlternative<IpBlockResponsePacket, JOB_IP_BLOCK>> {};

typedef base::TaggedUnion<RequestTraits> RequestUnion;
typedef base::TaggedUnion<ResponseTraits> ResponseUnion;

typedef thread::JobQueue<RequestUnion, ResponseUnion, scheduler::SchedulerCondition, thread::Condition> QueryQueue;

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
