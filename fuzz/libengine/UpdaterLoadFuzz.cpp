// Fuzz target for the reader of the engine's cache file: the input is the
// deciphered content (timestamp, QRL store, variable store, link store),
// which anyone who could write the file, or a damaged disk, chooses. The
// reader must take it in or read it as empty, never fail otherwise; from
// what it took in the rule set and the link extractor set must build (a
// downloaded top-level-domain pattern that breaks the built-in extractors
// is the one documented failure). Forged counts cost bounded memory: a
// 16 MiB input ends in a few seconds.
#include "libbase/Regex.h"
#include "libengine/CacheContent.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "liblinks/LinkExtractorSet.h"
#include "libqrl/RuleFactory.h"
#include "libqrl/RuleSet.h"
#include "libsdkbase/DynamicVariables.h"

#include <cstddef>
#include <cstdint>

using namespace tamrix;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine::CacheContent content;
    io::MemoryDevice device(data, size);
    io::InputStream stream(device);
    if (!content.read(stream)) {
        require(content.timestamp.seconds() == 0.0 && content.rules.empty() && content.variables.empty() &&
                content.patterns.empty() && content.rules.revision() == 0);
        return 0;
    }
    const base::SharedPtr<qrl::RuleSet> rules = qrl::RuleFactory::create(content.rules);
    require(rules->revision() == content.rules.revision() && rules->size() <= content.rules.size());
    sdkbase::DynamicVariableContainer variables(content.variables.revision());
    content.variables.refresh(variables);
    try {
        const links::LinkExtractorSet extractors(content.patterns, variables);
        require(extractors.revision() == content.patterns.revision());
    } catch (const base::InvalidRegexPattern&) {
    }
    return 0;
}
