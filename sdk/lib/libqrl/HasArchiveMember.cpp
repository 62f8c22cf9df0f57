/*
 * Tests the member names recorded for the mail's first .zip attachment against a list of suffixes.
 * findArchive finds that attachment, matchArchive reads its member-name variable through
 * checkQrlVar, and the two match overloads stop at the first name with a matching suffix. tryIt
 * reports a missing archive instead of failing, but an unset variable still throws there as it
 * does in compute.
 */
#include "libqrl/HasArchiveMember.h"

#include "libbase/StringTools.h"
#include "libconverter/IsAttachment.h"
#include "libio/OutputStream.h"
#include "libqrl/CheckQrlVar.h"

namespace tamrix {
namespace qrl {

namespace {

// Builds the text for meaning; for example, {".exe", ".js"} gives ".exe,.js", and an empty list
// gives an empty text.
std::string joinSuffixes(const std::vector<std::string>& suffixes)
{
    std::string text;
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        if (i > 0)
            text += ',';
        text += suffixes[i];
    }
    return text;
}

} // namespace

HasArchiveMember::HasArchiveMember(const std::vector<std::string>& suffixes)
    : m_suffixes(suffixes), m_suffixText(joinSuffixes(suffixes))
{
}

HasArchiveMember::~HasArchiveMember() = default;

bool HasArchiveMember::match(const std::string& name) const
{
    // Any one suffix is enough. An empty suffix list always gives false.
    for (const std::string& suffix : m_suffixes) {
        if (base::endsWithNoCase(name, suffix))
            return true;
    }
    return false;
}

bool HasArchiveMember::match(const std::vector<std::string>& names) const
{
    for (const std::string& name : names) {
        if (match(name))
            return true;
    }
    return false;
}

const converter::ResultNode* HasArchiveMember::findArchive(const converter::ResultTree& tree) const
{
    // Only MIME results are considered, and the walk stops at the first attachment that
    // converter::IsAttachment accepts for ".zip".
    const converter::IsAttachment isZip(converter::CONVERTER_MIME, ".zip");
    return sdkbase::for_each(tree.root(), [&isZip](const converter::ResultNode& node) {
        return isZip(node) ? sdkbase::VISIT_STOP : sdkbase::VISIT_CONTINUE;
    });
}

bool HasArchiveMember::matchArchive(const converter::ResultNode& archive) const
{
    const converter::ConverterResult::QrlVariables& variables = archive.value()->qrlVariables();
    // Throws base::UndefinedVariable when the archive's result has no member list; the condition
    // argument is not used by the check.
    checkQrlVar(variables, sdkbase::ZIP_ARCHIVE_MEMBERS, *this);
    return match(variables.get(sdkbase::ZIP_ARCHIVE_MEMBERS));
}

bool HasArchiveMember::compute(const converter::ResultTree& tree) const
{
    const converter::ResultNode* archive = findArchive(tree);
    return archive != nullptr && matchArchive(*archive);
}

bool HasArchiveMember::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    const converter::ResultNode* archive = findArchive(tree);
    if (archive == nullptr) {
        stream << meaning() << " -> no zip archive\n";
        return false;
    }
    const bool verdict = matchArchive(*archive);
    stream << meaning() << " -> " << verdict << "\n";
    return verdict;
}

std::string HasArchiveMember::meaning() const
{
    return "has archive member '" + m_suffixText + "'";
}

} // namespace qrl
} // namespace tamrix
