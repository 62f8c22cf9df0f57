// One test of a downloaded QRL rule over a mail's converter-result tree.
// compute gives the verdict for a scan; tryIt gives it with one explanatory
// line; trace gives it with the byte range that matched; meaning describes
// the test. A condition is immutable once built, so one rule set serves
// every concurrent scan without a lock; the tree is never changed.
// compute throws base::UndefinedVariable when a variable it needs was not
// set for the mail, and passes on the regular-expression engine's failures.
#pragma once

#include "libbase/Virtual.h"
#include "libconverter/ConverterResult.h"
#include "libqrl/ConditionTrace.h"

#include <string>

namespace tamrix {
namespace io {
class OutputStream;
} // namespace io

namespace qrl {

class Condition : public base::Virtual {
public:
    ~Condition() override;

    virtual bool compute(const converter::ResultTree& tree) const = 0;
    // Writes exactly one line ending in "\n" (a negation writes its inner
    // condition's line first).
    virtual bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const = 0;
    // The default runs tryIt into a scratch stream and leaves the record
    // alone.
    virtual bool trace(const converter::ResultTree& tree, ConditionTrace& record) const;
    virtual std::string meaning() const = 0;
};

} // namespace qrl
} // namespace tamrix
