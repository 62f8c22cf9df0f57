// The job a woken mail becomes on the reprocess queue: its id, the envelope
// read from its control file, its message open for reading and the freeze
// duration. The taker reprocesses the mail and answers true when it is
// finished with (the fridge deletes it) or false to keep it frozen, having
// written the new duration into *freezeTime and left in *envelope what is
// to be stored; an error fails the job with its text. Envelope and time
// belong to the posting fiber and live until the job is answered.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libio/posix/DiskFile.h"
#include "libscheduler/SchedulerCondition.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"

#include <string>

namespace tamrix {
namespace smtp {
class SmtpEnvelope;
}

namespace fridge {

struct ReprocessData {
    ReprocessData() : envelope(nullptr), freezeTime(nullptr) {}
    ReprocessData(const std::string& id, smtp::SmtpEnvelope* envelope, base::SharedPtr<io::DiskFile> mail,
                  base::Timeout* freezeTime)
        : id(id), envelope(envelope), mail(mail), freezeTime(freezeTime)
    {
    }

    std::string id;
    smtp::SmtpEnvelope* envelope;
    base::SharedPtr<io::DiskFile> mail;
    base::Timeout* freezeTime;
};

// Posted by the fridge's reprocess fibers, taken by reprocess worker threads.
typedef thread::JobQueue<ReprocessData, bool, scheduler::SchedulerCondition, thread::Condition> ReprocessQueue;

} // namespace fridge
} // namespace tamrix
