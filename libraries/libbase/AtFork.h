// The process-wide registry of tasks run around every fork made by
// Process::create: before the fork in the parent (newest first), after it in
// the parent and after it in the child (oldest first). Tasks are not owned:
// the installer keeps each one alive until it removes it. The registry's
// spin lock is held while tasks run, so a task must not install or remove
// tasks. A task's exception ends the run and reaches the caller.
#pragma once

namespace tamrix {
namespace base {

class Task;

enum AtForkHook {
    AT_FORK_BEFORE = 0, // in the parent, before the fork
    AT_FORK_PARENT = 1, // in the parent, after the fork
    AT_FORK_CHILD = 2   // in the child, after the fork
};

class AtFork {
public:
    // The same task may be installed more than once.
    static void install(AtForkHook hook, Task* task);
    // Removes the most recent installation of the task, if any.
    static void remove(AtForkHook hook, Task* task);
    static void run(AtForkHook hook);

    AtFork() = delete;
};

} // namespace base
} // namespace tamrix
