// A daemon task for the tests whose run and hooks are functions.
#pragma once

#include "libutil/Daemon.h"

#include <functional>

namespace tamrix {
namespace util {
namespace test {

class TestDaemon : public Daemon {
public:
    void run() override
    {
        if (onRun)
            onRun();
    }
    ::tamrix::log::Log log() override { return onLog ? onLog() : Daemon::log(); }
    void afterChroot() override
    {
        if (onChroot)
            onChroot();
    }
    void afterChangeGidUid() override
    {
        if (onChangeGidUid)
            onChangeGidUid();
    }
    void afterDaemonize() override
    {
        if (onDaemonize)
            onDaemonize();
    }

    std::function<void()> onRun;
    std::function<::tamrix::log::Log()> onLog;
    std::function<void()> onChroot;
    std::function<void()> onChangeGidUid;
    std::function<void()> onDaemonize;
};

} // namespace test
} // namespace util
} // namespace tamrix
