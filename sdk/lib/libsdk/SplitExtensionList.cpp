/*
 * Builds the engine's extension set from a configuration list text by filling a fresh set and
 * swapping it in, so the old content is replaced as a whole.
 */
#include "libsdk/SplitExtensionList.h"

#include "libbase/StringTools.h"

#include <vector>

namespace tamrix {
namespace sdk {

void splitExtensionList(const std::string& text, std::set<std::string>& extensions)
{
    std::vector<std::string> pieces;
    base::BitFlags<base::SplitStringOptions> options(base::TRIM_FIELDS);
    options.set(base::SKIP_EMPTY);
    base::splitString(text, pieces, ",;", options);
    std::set<std::string> names;
    for (std::string& piece : pieces) {
        // SKIP_EMPTY keeps every piece non-empty here; " exe; .Bat,,com" gives {".Bat", ".com",
        // ".exe"}, and duplicates merge in the set.
        if (piece[0] != '.')
            piece.insert(0, 1, '.');
        names.insert(piece);
    }
    extensions.swap(names);
}

} // namespace sdk
} // namespace tamrix
