// Feeds arbitrary bytes to the CSS library: as a style sheet (parseStylesheet
// must only return; readRules may fail only with the parse family and never
// stores more than its bound), as a declaration list (only the parse family
// may leave the grammar; mergeProperties never throws) and as a value to the
// four tolerant converters, which never throw and answer within their
// ranges. A breach aborts; an escaping exception ends the run as well.
#include "libcss/Parse.h"
#include "libcss/Shims.h"
#include "libcss/Style.h"
#include "libio/IoException.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tamrix;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::size_t storedBytes(const css::RuleMap& rules)
{
    std::size_t bytes = 0;
    for (const auto& rule : rules)
        bytes += rule.first.size() + rule.second.size();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    css::StyleMap styles;
    css::parseStylesheet(text, styles);
    for (const auto& entry : styles)
        entry.second.isVisible();

    css::RuleMap rules;
    try {
        css::readRules(text, rules);
    } catch (const io::ParseFailed&) {
    }
    check(storedBytes(rules) <= css::maxStoredBytes(text.size()));

    css::PropertyMap properties;
    try {
        css::readProperties(text, properties);
    } catch (const io::ParseFailed&) {
    }
    css::Style style;
    css::mergeProperties(properties, style);
    style.isVisible();

    css::RgbColor color(1, 2, 3);
    if (!css::parseRgbColor(text, color))
        check(color == css::RgbColor::BLACK);
    short number = -1;
    if (css::parseNumericFontSize(text, number))
        check(number >= 0 && number <= 7);
    else
        check(number == 0);
    short fontSize = -1;
    if (css::parseFontSize(text, fontSize))
        check(fontSize >= 1 && fontSize <= 6);
    else
        check(fontSize == css::Style::DEFAULT_FONTSIZE);
    css::FloatDirection direction = css::FLOAT_RIGHT;
    if (!css::parseFloatDirection(text, direction))
        check(direction == css::FLOAT_NONE);
    return 0;
}
