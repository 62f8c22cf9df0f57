/*
 * Keeps the open-node chain as parallel vectors of nodes and types, plus a node-to-level map and
 * per-type open counts, and memoises three walk-up queries per level and child type. An answer at
 * level i depends only on the types at levels 0 to i. So pop clears only the popped level's
 * answers, and replace, which keeps the type, clears none. Each walk stops at the first level that
 * has a cached answer or that decides, then writes the result into every level it passed.
 */
#include "libhtml/OpenPath.h"

#include "libdebug/Assert.h"
#include "libhtml/DocumentParser.h"

namespace tamrix {
namespace html {

OpenPath::OpenPath(const DocumentParser& rules) : m_rules(rules), m_openCounts() {}

void OpenPath::reset()
{
    m_nodes.clear();
    m_types.clear();
    for (std::vector<Entry>& level : m_entries)
        level.clear();
    m_levels.clear();
    m_openCounts.fill(0);
}

void OpenPath::push(node_type* node)
{
    TAMRIX_ASSERT(m_nodes.size() < 32767);
    const NodeType type = node->value.type();
    // The level is the depth before the push, so the first node pushed gets level 0.
    m_levels[node] = depth();
    m_nodes.push_back(node);
    m_types.push_back(type);
    ++m_openCounts[type];
    // Level vectors are only ever added, so their storage is reused across pushes and resets.
    if (m_entries.size() < m_nodes.size())
        m_entries.resize(m_nodes.size());
}

OpenPath::node_type* OpenPath::pop()
{
    TAMRIX_ASSERT(!m_nodes.empty());
    node_type* node = m_nodes.back();
    // The next node pushed at this level may have another type, so the answers cached here are
    // dropped.
    m_entries[m_nodes.size() - 1].clear();
    --m_openCounts[m_types.back()];
    m_levels.erase(node);
    m_nodes.pop_back();
    m_types.pop_back();
    return node;
}

void OpenPath::replace(int level, node_type* node)
{
    TAMRIX_ASSERT(node->value.type() == m_types[level]);
    m_levels.erase(m_nodes[level]);
    m_nodes[level] = node;
    m_levels[node] = level;
}

int OpenPath::levelOf(const node_type* node) const
{
    const auto found = m_levels.find(node);
    return found == m_levels.end() ? -1 : found->second;
}

OpenPath::Entry& OpenPath::entry(int level, NodeType child)
{
    std::vector<Entry>& entries = m_entries[level];
    for (Entry& e : entries)
        if (e.child == child)
            return e;
    entries.emplace_back();
    entries.back().child = static_cast<std::int8_t>(child);
    return entries.back();
}

NestingAction OpenPath::rule(int level, NodeType child) const
{
    return m_rules.getNestingAction(m_types[level], child);
}

int OpenPath::implicitClose(int level, NodeType child)
{
    int at = level;
    int result;
    for (;;) {
        Entry& e = entry(at, child);
        if (e.implicitClose != UNSET) {
            result = e.implicitClose;
            break;
        }
        const NestingAction action = rule(at, child);
        // Only ACTION_CLOSE_PARENT and ACTION_ACCEPT stop the walk, and reaching level 0 ends it;
        // an accept, or level 0, gives -1. Example: if level 5 answers ACTION_SPLIT and level 4
        // ACTION_CLOSE_PARENT, the result is 4, stored at both levels.
        if (action == ACTION_CLOSE_PARENT || action == ACTION_ACCEPT || at == 0) {
            result = action == ACTION_CLOSE_PARENT ? at : -1;
            e.implicitClose = static_cast<std::int16_t>(result);
            break;
        }
        --at;
    }
    // The levels passed on the way go on to the same answer.
    for (int i = at + 1; i <= level; ++i)
        entry(i, child).implicitClose = static_cast<std::int16_t>(result);
    return result;
}

NestingAction OpenPath::resolved(int level, NodeType child)
{
    int at = level;
    NestingAction result;
    for (;;) {
        Entry& e = entry(at, child);
        if (e.resolved >= 0) {
            result = static_cast<NestingAction>(e.resolved);
            break;
        }
        const NestingAction action = rule(at, child);
        if (action != ACTION_DEFER) {
            result = action;
            e.resolved = static_cast<std::int8_t>(action);
            break;
        }
        // A defer at level 0 has no ancestor left to ask, so the walk ends in the assertion
        // failure.
        if (at == 0)
            debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                        "parent != m_document.end_sibling()");
        --at;
    }
    for (int i = at + 1; i <= level; ++i)
        entry(i, child).resolved = static_cast<std::int8_t>(result);
    return result;
}

int OpenPath::climb(int level, NodeType child)
{
    int at = level;
    int result;
    for (;;) {
        Entry& e = entry(at, child);
        if (e.climb != UNSET) {
            result = e.climb;
            break;
        }
        // Example: if levels 4 and 3 resolve to ACTION_MOVE_BEFORE and level 2 to ACTION_ACCEPT,
        // climb(4, child) returns 2 and stores 2 at levels 2 to 4.
        if (resolved(at, child) != ACTION_MOVE_BEFORE || at == 0) {
            result = at;
            entry(at, child).climb = static_cast<std::int16_t>(at);
            break;
        }
        --at;
    }
    for (int i = at + 1; i <= level; ++i)
        entry(i, child).climb = static_cast<std::int16_t>(result);
    return result;
}

} // namespace html
} // namespace tamrix
