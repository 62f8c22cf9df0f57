// The mail's own header has a field of the given name (the MIME library's
// name comparison).
#pragma once

#include "libqrl/Condition.h"

namespace tamrix {
namespace qrl {

class HasHeader : public Condition {
public:
    explicit HasHeader(const std::string& name);
    ~HasHeader() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    std::string meaning() const override;

private:
    const std::string m_name;
};

} // namespace qrl
} // namespace tamrix
