#include "libbase/AtFork.h"

#include "libbase/Spinlock.h"
#include "libbase/Task.h"

#include <list>
#include <map>

namespace tamrix {
namespace base {

namespace {

typedef std::map<AtForkHook, std::list<Task*>> Registry;

// Constant-initialised, so it is usable from any static constructor.
Spinlock g_lock;

Registry& registry()
{
    // Never destroyed: a task may be removed by a static destructor that runs
    // after this one would have.
    static Registry* hooks = new Registry;
    return *hooks;
}

class Locked {
public:
    Locked() { g_lock.lock(); }
    ~Locked() { g_lock.unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

} // namespace

void AtFork::install(AtForkHook hook, Task* task)
{
    Locked locked;
    registry()[hook].push_back(task);
}

void AtFork::remove(AtForkHook hook, Task* task)
{
    Locked locked;
    std::list<Task*>& tasks = registry()[hook];
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        if (*it == task) {
            tasks.erase(std::next(it).base());
            return;
        }
    }
}

void AtFork::run(AtForkHook hook)
{
    Locked locked;
    std::list<Task*>& tasks = registry()[hook];
    switch (hook) {
    case AT_FORK_BEFORE:
        for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
            (*it)->run();
        break;
    case AT_FORK_PARENT:
    case AT_FORK_CHILD:
        for (Task* task : tasks)
            task->run();
        break;
    }
}

} // namespace base
} // namespace tamrix
