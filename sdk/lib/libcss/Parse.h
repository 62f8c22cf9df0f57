// Style text turned into css::Style values: a style sheet into a map from
// selector to style, a declaration map into the fields of one style, and the
// tolerant wrappers over the value converters (a failure is false and the
// output holds a default). Given texts and maps as the CSS grammar produces
// them; produces styles. Nothing throws out of these functions except what
// the memory allocator throws: a sheet that does not parse is false, keeping
// the rules read before the failure.
#pragma once

#include "libcss/RgbColor.h"
#include "libcss/Shims.h"
#include "libcss/Style.h"

#include <map>
#include <string>

namespace tamrix {
namespace css {

// Selector (lower case, as the grammar gives it) to style.
typedef std::map<std::string, Style> StyleMap;

// Adds the sheet's rules to styles (never cleared: a later sheet sets the
// fields its declarations carry). False when the sheet did not parse whole;
// the rules before the failure are still added. A rule whose declarations
// do not parse is left out.
bool parseStylesheet(const std::string& text, StyleMap& styles);

// Sets the style's fields from "color", "background", "background-color",
// "font", "font-size" and "float" (the later of two for one field wins);
// a value that does not convert leaves its field as it was.
void mergeProperties(const PropertyMap& properties, Style& style);

// Output black on failure.
bool parseRgbColor(const std::string& text, RgbColor& color);
// Output 0 on failure.
bool parseNumericFontSize(const std::string& text, short& size);
// Output Style::DEFAULT_FONTSIZE on failure.
bool parseFontSize(const std::string& text, short& size);
// Output FLOAT_NONE on failure.
bool parseFloatDirection(const std::string& text, FloatDirection& direction);

} // namespace css
} // namespace tamrix
