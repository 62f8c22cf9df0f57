// The reprocessing of one woken mail, as a fiber of the fridge: reads the
// mail from the store, posts it to the reprocess queue, waits, and then
// removes the mail (true), or stores the envelope it got back with its new
// wake-up time and lets it wait again (false). A cancelled job is due again
// after CALL_CANCELED_TIMEOUT, untouched; any other failure is logged and
// the mail is due again after CALL_ERROR_TIMEOUT.
//
// An envelope that could not be stored after a reprocessing stays in the
// unwritten map and is written before the mail is reprocessed again, so a
// failed update never sends the mail to recipients already served.
#pragma once

#include "libbase/Task.h"
#include "libbase/Timestamp.h"
#include "libfridge/FreezeData.h"
#include "libfridge/ReprocessData.h"
#include "liblog/Log.h"
#include "libsmtp/SmtpEnvelope.h"

#include <map>
#include <string>
#include <utility>

namespace tamrix {
namespace fridge {

class Backend;

// Envelopes and wake-up times still to be written, by mail id; touched only
// by the fridge's fibers.
typedef std::map<std::string, std::pair<smtp::SmtpEnvelope, base::Timestamp>> UnwrittenUpdates;

class ReproTask : public base::Task {
public:
    ReproTask(ReprocessQueue& reprocessQueue, FrozenQueue& frozen, const std::string& id, const Backend& backend,
              const log::Log& log, UnwrittenUpdates& unwritten);

    void run() override;
    const std::string& id() const { return m_id; }

private:
    enum Outcome { DONE, CANCELLED, FAILED };

    // Writes an envelope left unwritten by an earlier pass; reprocessNow
    // stays true only when the mail is due now.
    Outcome writeUnwritten(bool& reprocess, std::string& error);
    Outcome reprocess(std::string& error);

    ReprocessQueue& m_reprocessQueue;
    FrozenQueue& m_frozen;
    std::string m_id;
    const Backend& m_backend;
    log::Log m_log;
    UnwrittenUpdates& m_unwritten;
};

} // namespace fridge
} // namespace tamrix
