// The engine's holder of downloaded data. It owns the updater and publishes
// from its stores a snapshot of three immutable objects: the QRL rule set,
// the tuning variables and the link extractor set. A scan copies the
// snapshot once and works on it alone; update builds new objects for the
// stores that moved on (by revision) and swaps them in, so an old object
// lives while a scan still holds it.
//
// At most one update runs in the process at a time, whatever the number of
// holders: a second caller returns false at once instead of waiting. The
// file and network work runs without the lock; the rebuilds run under it.
// A failed cycle still rebuilds what the updater read before it failed
// (the cache file of a database that is down is used), then throws. The
// downloaded link patterns a new extractor set refuses are logged when the
// set is built, not at every scan.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libbase/UniquePtr.h"
#include "libio/Path.h"
#include "liblog/Log.h"

#include <string>

namespace tamrix {
namespace links {
class LinkExtractorSet;
} // namespace links
namespace qrl {
class RuleSet;
} // namespace qrl
namespace sdkbase {
class DynamicVariableContainer;
} // namespace sdkbase

namespace engine {

class DatabaseClient;
class Updater;

class DynamicData {
public:
    // The file name of the cache in the working directory.
    static const std::string DYNDATA_FILENAME;

    struct Data {
        base::SharedPtr<qrl::RuleSet> rules;
        base::SharedPtr<sdkbase::DynamicVariableContainer> variables;
        base::SharedPtr<links::LinkExtractorSet> linkExtractors;
    };

    // Opens the cache file; the first snapshot holds what it read from it
    // (empty objects for a new or damaged file).
    DynamicData(DatabaseClient& client, const io::Path& workDirectory, const std::string& cacheKey,
                const log::Log& log);
    ~DynamicData();
    DynamicData(const DynamicData&) = delete;
    DynamicData& operator=(const DynamicData&) = delete;

    Data data() const;
    // The downloaded update interval; a negative one is 0.
    base::Timeout interval() const;
    // True when a part of the snapshot was replaced.
    bool update(bool force);
    bool update(bool force, const base::Timestamp& now);
    // Put in without a revision test.
    void replaceRules(const base::SharedPtr<qrl::RuleSet>& rules);

    const Updater& updater() const { return *m_updater; }

private:
    // Replaces the parts whose stores are newer; under the process lock.
    bool rebuild();

    const log::Log m_log;
    base::UniquePtr<Updater> m_updater;
    Data m_snapshot; // guarded by the process-wide lock
};

} // namespace engine
} // namespace tamrix
