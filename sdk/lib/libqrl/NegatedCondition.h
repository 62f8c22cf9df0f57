// The inverse of another condition. A missing variable of the inner
// condition is not turned into true: its exception passes through compute.
#pragma once

#include "libbase/SharedPtr.h"
#include "libqrl/Condition.h"

namespace tamrix {
namespace qrl {

class NegatedCondition : public Condition {
public:
    explicit NegatedCondition(const base::SharedPtr<Condition>& inner);
    ~NegatedCondition() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    std::string meaning() const override;

private:
    const base::SharedPtr<Condition> m_inner;
};

} // namespace qrl
} // namespace tamrix
