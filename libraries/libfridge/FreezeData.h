// One mail waiting in the fridge: its id (which names its files) and when it
// is due. The frozen-mail queue is a heap under FreezeDataGreater, its top
// the earliest wake-up time; equal times have no further order. The freeze
// queue carries the same record from the freezing threads to the fridge.
#pragma once

#include "libbase/Timestamp.h"
#include "libscheduler/SchedulerCondition.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"

#include <queue>
#include <string>
#include <vector>

namespace tamrix {
namespace fridge {

struct FreezeData {
    FreezeData() = default;
    FreezeData(const std::string& id, const base::Timestamp& wakeTime) : id(id), wakeTime(wakeTime) {}

    std::string id;
    base::Timestamp wakeTime;
};

struct FreezeDataGreater {
    bool operator()(const FreezeData& a, const FreezeData& b) const { return a.wakeTime > b.wakeTime; }
};

typedef std::priority_queue<FreezeData, std::vector<FreezeData>, FreezeDataGreater> FrozenQueue;

// Posted by threads that freeze (they wait as threads), taken by the
// fridge's freeze fiber.
typedef thread::JobQueue<FreezeData, bool, thread::Condition, scheduler::SchedulerCondition> FreezeQueue;

} // namespace fridge
} // namespace tamrix
