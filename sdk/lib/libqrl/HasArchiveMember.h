// A member of the mail's first zip attachment has a file name ending in one
// of the suffixes (ignoring case). The member names are the part's
// zip-archive-members variable; without it the condition throws
// base::UndefinedVariable, which the rule set counts as no match.
#pragma once

#include "libqrl/Condition.h"

#include <string>
#include <vector>

namespace tamrix {
namespace qrl {

class HasArchiveMember : public Condition {
public:
    explicit HasArchiveMember(const std::vector<std::string>& suffixes);
    ~HasArchiveMember() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    std::string meaning() const override;

    bool match(const std::string& name) const;
    bool match(const std::vector<std::string>& names) const;

private:
    // Null when the mail has no zip attachment.
    const converter::ResultNode* findArchive(const converter::ResultTree& tree) const;
    bool matchArchive(const converter::ResultNode& archive) const;

    const std::vector<std::string> m_suffixes;
    const std::string m_suffixText;
};

} // namespace qrl
} // namespace tamrix
