// The fridge engine: keeps frozen mails in the store (Backend) and hands
// them to the reprocess queue when they wake. run() is the body of the
// fridge's own thread: it loads every readable mail of the store (each
// reported to the listeners), then runs a fiber scheduler with the freeze
// fiber (FreezeTask), the control fiber (ControlTask) and one fiber per
// mail being reprocessed (ReproTask), until shutdown() has made it end.
//
// freeze() is called from any other thread: it writes the mail's files
// there, then waits until the freeze fiber has committed (or refused) the
// mail. It throws the store's errors, FridgeException "no free places in
// the fridge", "canceled freeze call", "unknown error", or the commit's
// error as thread::FutureFailed; after a refusal or failure the files that
// call wrote are gone again. XCLIENT and XFORWARD values with a CR, LF or
// NUL are refused before anything is written: they would break the control
// file's lines.
//
// If run() fails (the store cannot be walked, a listener throws, the
// scheduler fails), the freeze queue is cancelled on both sides and the
// reprocess queue on its posting side before the error leaves, so no
// freezing thread waits forever; shutdown() of a fridge that never ran
// cancels the freeze queue. reconfigure() changes the two limits; shutdown()
// and flush() only set flags, read at least every FRIDGE_CTRL_TIMEOUT.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"
#include "libfridge/ReprocessData.h"
#include "libio/Path.h"
#include "liblog/Log.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {
class SeekableDevice;
}
namespace smtp {
class SmtpEnvelope;
}

namespace fridge {

class FridgeListener;

class Fridge : public base::Task {
public:
    struct FridgeConfig {
        static constexpr std::uint32_t DEFAULT_MAX_FROZEN_MAILS = 10000;
        static constexpr std::uint32_t DEFAULT_MAX_ACTIVE = 20;

        FridgeConfig();

        std::uint32_t maxFrozenMails;
        std::uint32_t maxActive;
        io::Path directory;
        bool splitFiles;
    };

    Fridge(const FridgeConfig& config, ReprocessQueue& reprocessQueue, const log::Log& log);
    ~Fridge() override;

    void addListener(base::SharedPtr<FridgeListener> listener);
    void run() override;
    void freeze(const std::string& id, const smtp::SmtpEnvelope& envelope, base::SharedPtr<io::SeekableDevice> mail,
                const base::Timeout& freezeTime);
    void shutdown();
    void flush();
    void reconfigure(const FridgeConfig& config);

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace fridge
} // namespace tamrix
