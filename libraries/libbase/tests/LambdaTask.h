// A base::Task that runs a lambda, shared by the tests of every library that
// starts tasks on threads, fibers or servers.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"

#include <functional>
#include <utility>

namespace tamrix {
namespace base {
namespace test {

class LambdaTask : public base::Task {
public:
    explicit LambdaTask(std::function<void()> body) : m_body(std::move(body)) {}
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

inline base::SharedPtr<base::Task> task(std::function<void()> body)
{
    return base::SharedPtr<base::Task>(new LambdaTask(std::move(body)));
}

} // namespace test
} // namespace base
} // namespace tamrix
