// A QRL string variable of the mail searched, anywhere, by a regular
// expression.
#pragma once

#include "libbase/Regex.h"
#include "libqrl/Condition.h"
#include "libsdkbase/QrlVariables.h"

namespace tamrix {
namespace qrl {

class RegexMatch : public Condition {
public:
    RegexMatch(const sdkbase::QrlVariable<std::string>& variable, const base::Regex& regex);
    ~RegexMatch() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    bool trace(const converter::ResultTree& tree, ConditionTrace& record) const override;
    std::string meaning() const override;

private:
    bool search(const std::string& value, base::Regex::Matches* matches) const;

    const sdkbase::QrlVariable<std::string>& m_variable;
    const base::Regex m_regex;
};

} // namespace qrl
} // namespace tamrix
