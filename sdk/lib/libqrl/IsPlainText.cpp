/*
 * Decides whether the converter result tree holds a MIME node whose entity content type equals
 * text/plain without regard to case; the whole tree is searched, not only the root.
 */
#include "libqrl/IsPlainText.h"

#include "libbase/StringTools.h"
#include "libconverter/ResultQueries.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace qrl {

IsPlainText::IsPlainText() = default;

IsPlainText::~IsPlainText() = default;

bool IsPlainText::compute(const converter::ResultTree& tree) const
{
    // The visitor answers VISIT_STOP at the first such node, which ends the walk; compute then
    // reads a non-null return from sdkbase::for_each as a match.
    const auto isPlainPart = [](const converter::ResultNode& node) {
        const converter::ConverterResult& result = *node.value();
        const bool plain = result.converterType() == converter::CONVERTER_MIME &&
                           base::equalNoCase(converter::getEntityContentType(result), "text/plain");
        return plain ? sdkbase::VISIT_STOP : sdkbase::VISIT_CONTINUE;
    };
    return sdkbase::for_each(tree.root(), isPlainPart) != nullptr;
}

bool IsPlainText::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    const bool verdict = compute(tree);
    // The line carries the same verdict that compute gives, since tryIt calls it.
    stream << meaning() << " -> " << verdict << "\n";
    return verdict;
}

std::string IsPlainText::meaning() const
{
    return "is plain text";
}

} // namespace qrl
} // namespace tamrix
