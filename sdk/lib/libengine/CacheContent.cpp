/*
 * Reads and writes the cache content field by field in one fixed order (timestamp, rules,
 * variables, patterns), which read and write must keep alike; a format failure while reading
 * clears every field.
 */
#include "libengine/CacheContent.h"

#include "libio/IoException.h"
#include "libsvproto/ElementBudget.h"
#include "libsvproto/Serializable.h"

namespace tamrix {
namespace engine {

bool CacheContent::read(io::InputStream& stream)
{
    try {
        // The budget lives for the whole read, so all three stores are charged against it
        // together.
        const svproto::ElementBudget budget(READ_BUDGET);
        svproto::Serializable::deserialize(timestamp, stream, 0);
        rules.load(stream);
        variables.load(stream);
        patterns.load(stream);
        return true;
    } catch (const io::ParseFailed&) {
        // Clearing drops whatever the stores had loaded before the failure.
        clear();
        return false;
    }
}

void CacheContent::write(io::OutputStream& stream) const
{
    svproto::Serializable::serialize(timestamp, stream);
    rules.store(stream);
    variables.store(stream);
    patterns.store(stream);
}

void CacheContent::clear()
{
    timestamp = base::Timestamp();
    rules.clear();
    variables.clear();
    patterns.clear();
}

} // namespace engine
} // namespace tamrix
