#include "libbase/tests/support/RunOnStack.h"

#include <pthread.h>

#include <exception>

namespace tamrix {
namespace test {

namespace {

struct StackRun {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* runStackWork(void* argument)
{
    StackRun& run = *static_cast<StackRun*>(argument);
    try {
        (*run.work)();
    } catch (...) {
        run.failure = std::current_exception();
    }
    return nullptr;
}

} // namespace

bool runOnStack(std::size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    // A size the system refuses would leave the default stack of several
    // megabytes, and a deep recursion would then pass unnoticed.
    if (pthread_attr_setstacksize(&attributes, stackBytes) != 0) {
        pthread_attr_destroy(&attributes);
        return false;
    }
    StackRun run{&work, nullptr};
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, runStackWork, &run);
    pthread_attr_destroy(&attributes);
    if (started != 0)
        return false;
    pthread_join(thread, nullptr);
    if (run.failure)
        std::rethrow_exception(run.failure);
    return true;
}

} // namespace test
} // namespace tamrix
