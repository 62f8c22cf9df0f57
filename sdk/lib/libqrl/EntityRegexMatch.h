// A regular expression over the content of one part of the mail: with a
// negative selector the raw text of the whole mail, with 0 the part a mail
// reader displays (as the walk of converter::IsDisplayEntity scores it up
// to its first answer), with n the n-th leaf MIME part. At most maxSize
// bytes are taken from the part, bare line feeds become CR LF within the
// same window, and the expression never runs over an empty text.
#pragma once

#include "libbase/Regex.h"
#include "libqrl/Condition.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace converter {
class DeviceBuffer;
} // namespace converter

namespace qrl {

class EntityRegexMatch : public Condition {
public:
    EntityRegexMatch(const base::Regex& regex, std::int32_t entity, std::uint64_t maxSize);
    ~EntityRegexMatch() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    bool trace(const converter::ResultTree& tree, ConditionTrace& record) const override;
    std::string meaning() const override;

    // The part the selector names; null when there is none.
    const converter::ResultNode* findEntity(const converter::ResultTree& tree) const;
    bool match(const converter::ResultNode& node, base::Regex::Matches* matches) const;
    virtual void extractContent(converter::DeviceBuffer& buffer, const converter::ResultNode& node) const;
    // Copies in to out, at most maxSize bytes, a CR put before every line
    // feed that has none.
    void convertLinefeeds(std::vector<char>& out, const converter::DeviceBuffer& in) const;

protected:
    const base::Regex& regex() const { return m_regex; }

private:
    const base::Regex m_regex;
    const std::int32_t m_entity;
    const std::uint64_t m_maxSize;
};

} // namespace qrl
} // namespace tamrix
