// Some MIME part of the mail is declared text/plain (ignoring case).
#pragma once

#include "libqrl/Condition.h"

namespace tamrix {
namespace qrl {

class IsPlainText : public Condition {
public:
    IsPlainText();
    ~IsPlainText() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    std::string meaning() const override;
};

} // namespace qrl
} // namespace tamrix
