/*
 * Builds a mail's structure tree under its own scan budget, hashes the tree into a histogram, and
 * turns the histogram into the fingerprint.
 */
#include "libstructure/Fingerprint.h"

#include "libbase/Tree.h"
#include "libsdkbase/Histogram.h"
#include "libstructure/Aggregate.h"
#include "libstructure/Evaluate.h"
#include "libstructure/Mime.h"
#include "libstructure/ScanBudget.h"
#include "libstructure/tree/Node.h"

namespace tamrix {
namespace structure {

sdkbase::Fingerprint scan(const mime::Email& mail)
{
    sdkbase::Histogram histogram;
    {
        // The budget and the tree live only through parsing and aggregation; only the histogram
        // outlives this scope.
        ScanBudget budget;
        base::Tree<Node> tree;
        parser::mime::scan(tree, mail);
        fingerprint::aggregate(histogram, tree);
    }
    return fingerprint::evaluate(histogram);
}

} // namespace structure
} // namespace tamrix
