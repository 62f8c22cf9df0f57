#include "libengine/DynamicData.h"

#include "libbase/Binding.h"
#include "libengine/Logging.h"
#include "libengine/Updater.h"
#include "liblinks/LinkExtractorSet.h"
#include "libqrl/RuleFactory.h"
#include "libqrl/RuleSet.h"
#include "libsdkbase/DynamicVariables.h"
#include "libthread/Mutex.h"

#include <mutex>

namespace tamrix {
namespace engine {

namespace {

// Shared by every holder of the process: the snapshots and the flag of the
// one update that may run.
thread::Mutex& dynamicDataMutex()
{
    static thread::Mutex mutex;
    return mutex;
}

bool l_inProgress = false; // guarded by dynamicDataMutex()

} // namespace

const std::string DynamicData::DYNDATA_FILENAME = "dyndata.dat";

DynamicData::DynamicData(DatabaseClient& client, const io::Path& workDirectory, const std::string& cacheKey,
                         const log::Log& log)
    : m_log(log),
      m_updater(new Updater(io::Path(workDirectory).down(DYNDATA_FILENAME), client, cacheKey))
{
    const base::SharedPtr<sdkbase::DynamicVariableContainer> variables =
        base::make_shared<sdkbase::DynamicVariableContainer>(0);
    const links::LinkStore noPatterns;
    m_snapshot.rules = base::make_shared<qrl::RuleSet>(0);
    m_snapshot.variables = variables;
    m_snapshot.linkExtractors = base::make_shared<links::LinkExtractorSet>(noPatterns, *variables);
    // The engine's first update may find another holder's update running
    // and return at once; what the cache file held is in use all the same.
    // A rebuild that fails here is tried again by the next update.
    std::lock_guard<thread::Mutex> guard(dynamicDataMutex());
    try {
        rebuild();
    } catch (...) {
    }
}

DynamicData::~DynamicData() = default;

DynamicData::Data DynamicData::data() const
{
    std::lock_guard<thread::Mutex> guard(dynamicDataMutex());
    return m_snapshot;
}

base::Timeout DynamicData::interval() const
{
    const int seconds = m_snapshot.variables->get(sdkbase::DYNAMIC_UPDATE_INTERVAL);
    return base::Timeout(seconds < 0 ? 0.0 : static_cast<double>(seconds));
}

bool DynamicData::update(bool force)
{
    return update(force, base::Timestamp::now());
}

bool DynamicData::update(bool force, const base::Timestamp& now)
{
    {
        std::lock_guard<thread::Mutex> guard(dynamicDataMutex());
        if (l_inProgress)
            return false;
        l_inProgress = true;
    }
    try {
        m_updater->update(force ? base::Timeout(0.0) : interval(), now);
    } catch (...) {
        std::lock_guard<thread::Mutex> guard(dynamicDataMutex());
        l_inProgress = false;
        // What the cache file held is used even while the database is down;
        // a rebuild that fails too is tried again by the next update.
        try {
            rebuild();
        } catch (...) {
        }
        throw;
    }
    std::lock_guard<thread::Mutex> guard(dynamicDataMutex());
    l_inProgress = false;
    return rebuild();
}

bool DynamicData::rebuild()
{
    bool replaced = false;
    if (m_snapshot.rules->revision() < m_updater->rules().revision()) {
        m_snapshot.rules = qrl::RuleFactory::create(m_updater->rules());
        replaced = true;
    }
    bool variablesChanged = false;
    if (m_snapshot.variables->revision() < m_updater->variables().revision()) {
        const base::SharedPtr<sdkbase::DynamicVariableContainer> variables =
            base::make_shared<sdkbase::DynamicVariableContainer>(m_updater->variables().revision());
        m_updater->variables().refresh(*variables);
        m_snapshot.variables = variables;
        variablesChanged = true;
        replaced = true;
    }
    if (variablesChanged || m_snapshot.linkExtractors->revision() < m_updater->patterns().revision()) {
        m_snapshot.linkExtractors =
            base::make_shared<links::LinkExtractorSet>(m_updater->patterns(), *m_snapshot.variables);
        for (const std::string& refused : m_snapshot.linkExtractors->refusedPatterns())
            m_log << (LOG_LINK_PATTERN_REFUSED % base::Binding(log::VAR_MESSAGE, refused));
        replaced = true;
    }
    return replaced;
}

void DynamicData::replaceRules(const base::SharedPtr<qrl::RuleSet>& rules)
{
    std::lock_guard<thread::Mutex> guard(dynamicDataMutex());
    m_snapshot.rules = rules;
}

} // namespace engine
} // namespace tamrix
