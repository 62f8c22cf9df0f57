// A POSIX thread that runs one base::Task. Given the task; create() starts
// the thread and returns the only owning pointer, whose destroy policy
// (Thread::Delete) joins the thread. A failure of the task is kept and
// thrown to the owner as ThreadFailed by reset() or assignment of the last
// pointer; a plain destruction of that pointer joins and drops it. A thread
// the system refuses to start is ThreadCreationFailed. Each thread also runs
// its at-exit tasks, in order of registration, once its task has ended.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"
#include "libdebug/Exception.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace thread {

class ThreadFailed : public debug::Exception {
public:
    ThreadFailed(const std::string& message, const char* file, unsigned int line)
        : debug::Exception(message, file, line)
    {
    }
};

class ThreadCreationFailed : public debug::Exception {
public:
    ThreadCreationFailed(const std::string& message, const char* file, unsigned int line)
        : debug::Exception(message, file, line)
    {
    }
};

class Thread {
public:
    // Destroy policy of the pointer create() returns: joins, then throws the
    // task's failure as ThreadFailed.
    struct Delete {
        void operator()(Thread* thread) const;
    };

    static base::SharedPtr<Thread> create(base::SharedPtr<base::Task> task);
    // The caller keeps the task alive until the thread has been joined.
    static base::SharedPtr<Thread> create(base::Task& task);

    // The calling thread's object: the main thread's, or one made by
    // create(); null on any other thread.
    static Thread* current();
    // The calling thread's system identifier.
    static uint64_t id();
    // Sleeps the whole time, even when signals interrupt the sleep.
    static void sleep(const base::Timeout& timeout);
    // Ends the calling thread at once; its at-exit tasks still run.
    [[noreturn]] static void exit();
    // Adds a task to the calling thread's at-exit list. Only on the main
    // thread and on threads made by create(); the main thread's list is
    // never run, as the process ends without a thread function.
    static void atExit(base::SharedPtr<base::Task> task);
    static void atExit(base::Task& task);

    // True from create() until the thread has run its at-exit tasks.
    bool isAlive() const;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    struct Implementation;

private:
    Thread();
    ~Thread();

    base::UniquePtr<Implementation> m_impl;
};

} // namespace thread
} // namespace tamrix
