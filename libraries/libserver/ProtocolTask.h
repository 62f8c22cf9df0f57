// Runs one connection's protocol as a task of the server's scheduler. Any
// failure of the protocol is swallowed and remembered (failed()), so the
// task always ends normally and the accept loop counts the error.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"

namespace tamrix {
namespace server {

class Protocol;

class ProtocolTask : public base::Task {
public:
    explicit ProtocolTask(base::SharedPtr<Protocol> protocol);
    ~ProtocolTask() override;

    void run() override;
    void shutdown();
    bool failed() const { return m_failed; }

private:
    base::SharedPtr<Protocol> m_protocol;
    bool m_failed;
};

} // namespace server
} // namespace tamrix
