#include "libstructure/Css.h"

#include "libcss/Shims.h"
#include "libio/IoException.h"
#include "libstructure/Plain.h"
#include "libstructure/ScanBudget.h"

namespace tamrix {
namespace structure {
namespace parser {
namespace css {

const NodeType STYLESHEET("CSS_STYLESHEET");
const NodeType ELEMENT("CSS_ELEMENT");
const NodeType PROPERTY("CSS_PROPERTY");

namespace {

base::Tree<Node>::iterator appendCssNode(base::Tree<Node>& tree,
                                         base::Tree<Node>::iterator parent, const NodeType& type,
                                         const std::string& text)
{
    ScanBudget::chargeNodes(1);
    return tree.append(parent, Node(type, text));
}

} // namespace

void scan(base::Tree<Node>& tree, base::Tree<Node>::iterator parent, const std::string& text)
{
    const base::Tree<Node>::iterator sheet = appendCssNode(tree, parent, STYLESHEET, "");
    ::tamrix::css::RuleMap rules;
    try {
        ::tamrix::css::readRules(text, rules);
    } catch (const io::ParseFailed&) {
        // Bad CSS: what was read before stays.
    }
    for (const auto& rule : rules)
        scanRule(tree, sheet, rule.first, rule.second);
}

void scanRule(base::Tree<Node>& tree, base::Tree<Node>::iterator parent,
              const std::string& selector, const std::string& declarations)
{
    std::string element = selector.substr(0, selector.find(':'));
    element = element.substr(0, element.find('['));
    scanProperties(tree, appendCssNode(tree, parent, ELEMENT, element), declarations);
}

void scanProperties(base::Tree<Node>& tree, base::Tree<Node>::iterator parent,
                    const std::string& text)
{
    // Charged before it is read: split copies of an element share a "style"
    // value, and each copy's is read again.
    ScanBudget::chargeText(text.size());
    ::tamrix::css::PropertyMap properties;
    try {
        ::tamrix::css::readProperties(text, properties);
    } catch (const io::ParseFailed&) {
        // Bad CSS: what was read before stays.
    }
    for (const auto& property : properties)
        plain::scan_inline(tree, appendCssNode(tree, parent, PROPERTY, property.first),
                           property.second);
}

} // namespace css
} // namespace parser
} // namespace structure
} // namespace tamrix
