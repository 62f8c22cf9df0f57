// Fuzz target for finding links in hostile text: the input is a mail part's
// text, searched by the built-in extractors and by two downloaded patterns
// (a plain one with a cleanup, a link-in-link one). The set must never
// throw; each extractor alone must add at most its limit of new links, of
// its own type, none of them empty, and everything it finds must be in what
// the whole set found.
#include "libbase/Regex.h"
#include "liblinks/LinkExtractor.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsvproto/UpdateResponse.h"

#include <cstddef>
#include <cstdint>

using namespace tamrix;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const links::LinkExtractorSet& fuzzedSet()
{
    static const sdkbase::DynamicVariableContainer variables;
    static const links::LinkExtractorSet set = [] {
        svproto::UpdateResponse answer;
        answer.linkRevision = 1;
        svproto::LinkPattern plain;
        plain.trigger = "/r/";
        plain.pattern = "[a-z0-9.-]+/r/[^ ]+";
        plain.before = 40;
        plain.after = 120;
        svproto::LinkTransform cleanup;
        cleanup.expression = "/r/(.*)";
        cleanup.replacement = "/\\1";
        plain.transforms.push_back(cleanup);
        svproto::LinkPattern inLink;
        inLink.type = svproto::LINK_PATTERN_LINK_IN_LINK;
        inLink.trigger = "url=";
        inLink.pattern = "url=[^&\" ]+";
        inLink.before = 0;
        inLink.after = 200;
        answer.linkPatterns = {plain, inLink};
        links::LinkStore store;
        store.update(answer);
        return links::LinkExtractorSet(store, variables);
    }();
    return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const links::LinkExtractorSet& set = fuzzedSet();
    require(set.extractors().size() == 7);
    links::LinkSet all;
    set.search(data, size, all);
    for (const auto& extractor : set.extractors()) {
        links::LinkSet alone;
        try {
            extractor->search(data, size, alone);
        } catch (const base::RegexFailed&) {
            // What was found before it stays.
        }
        require(alone.size() <= extractor->limit());
        for (const svproto::Uri& link : alone) {
            require(link.type == extractor->type());
            require(!link.text.empty());
            require(all.count(link) == 1);
        }
    }
    return 0;
}
