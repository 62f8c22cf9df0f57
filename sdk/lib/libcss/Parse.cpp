/*
 * Reads a style sheet into selector-to-declaration texts through the grammar, then reads each
 * rule's declarations, keeping only the six properties mergeProperties uses, and merges them into
 * the style of that selector. mergeProperties sets a field only when its value converts, through
 * the parse* wrappers, which turn a converter's exception into false and a default output.
 */
#include "libcss/Parse.h"

#include "libcss/Convert.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"

#include <set>

namespace tamrix {
namespace css {

namespace {

// What mergeProperties reads.
const char* const COLOR = "color";
const char* const BACKGROUND = "background";
const char* const BACKGROUND_COLOR = "background-color";
const char* const FONT = "font";
const char* const FONT_SIZE = "font-size";
const char* const FLOAT = "float";

// value is left untouched when the name is absent.
bool getProperty(const PropertyMap& properties, const char* name, std::string& value)
{
    const auto it = properties.find(name);
    if (it == properties.end())
        return false;
    value = it->second;
    return true;
}

// The wrapper of every converter: the default first, the converted value on
// success; any failure of the system's family is false.
template <class T, class Converter>
bool parseWith(Converter convert, const std::string& text, T& output, const T& fallback)
{
    // The default goes in first so that a throwing conversion leaves it, not the caller's earlier
    // value.
    output = fallback;
    try {
        output = convert(text);
        return true;
    } catch (const debug::Exception&) {
        return false;
    }
}

} // namespace

bool parseStylesheet(const std::string& text, StyleMap& styles)
{
    RuleMap rules;
    bool complete = true;
    try {
        readRules(text, rules);
    } catch (const io::IoException&) {
        // The rules read before the failure are used all the same.
        complete = false;
    }
    // Only what mergeProperties reads is kept of each rule's declarations.
    static const std::set<std::string> USED = {COLOR, BACKGROUND, BACKGROUND_COLOR,
                                               FONT,  FONT_SIZE,  FLOAT};
    // Reused for every rule: css_properties clears it before reading, so nothing carries over from
    // the previous rule.
    PropertyMap properties;
    for (const auto& rule : rules) {
        try {
            readProperties(rule.second, properties, USED);
        } catch (const io::IoException&) {
            // A rule whose body fails is dropped whole, even the declarations read before the
            // failure.
            continue;
        }
        // operator[] creates a default Style for a selector not yet in the map.
        mergeProperties(properties, styles[rule.first]);
    }
    return complete;
}

void mergeProperties(const PropertyMap& properties, Style& style)
{
    std::string value;
    RgbColor color;
    if (getProperty(properties, COLOR, value) && parseRgbColor(value, color))
        style.setForegroundColor(color);
    if (getProperty(properties, BACKGROUND, value) && parseRgbColor(value, color))
        style.setBackgroundColor(color);
    // Checked after "background", so when a rule has both, "background-color" decides the
    // background.
    if (getProperty(properties, BACKGROUND_COLOR, value) && parseRgbColor(value, color))
        style.setBackgroundColor(color);
    short size = 0;
    if (getProperty(properties, FONT, value) && parseFontSize(value, size))
        style.setFontSize(size);
    if (getProperty(properties, FONT_SIZE, value) && parseFontSize(value, size))
        style.setFontSize(size);
    FloatDirection direction = FLOAT_NONE;
    if (getProperty(properties, FLOAT, value) && parseFloatDirection(value, direction))
        style.setFloatDirection(direction);
}

bool parseRgbColor(const std::string& text, RgbColor& color)
{
    return parseWith(toRgbColor, text, color, RgbColor::BLACK);
}

bool parseNumericFontSize(const std::string& text, short& size)
{
    // The cast keeps both arguments short so that T deduces to one type; a plain 0 would be int.
    return parseWith(toNumericFontSize, text, size, static_cast<short>(0));
}

bool parseFontSize(const std::string& text, short& size)
{
    return parseWith(toFontSize, text, size, Style::DEFAULT_FONTSIZE);
}

bool parseFloatDirection(const std::string& text, FloatDirection& direction)
{
    return parseWith(toFloatDirection, text, direction, FLOAT_NONE);
}

} // namespace css
} // namespace tamrix
