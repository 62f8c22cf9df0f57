// The presentation facts kept for a piece of HTML text (text colour,
// background colour, font size on the HTML scale 1 to 7, float direction),
// each optional, and the decision whether text in that style counts as
// visible to a reader. Given field values; produces the fields (or their
// defaults), combined styles (merge: fill what is unset; overlay: take what
// the other sets) and the visibility answer. Nothing fails.
#pragma once

#include "libbase/Maybe.h"
#include "libcss/RgbColor.h"

#include <cstdint>

namespace tamrix {
namespace css {

enum FloatDirection : std::int32_t {
    FLOAT_NONE = 0,
    FLOAT_LEFT = 1,
    FLOAT_RIGHT = 2
};

class Style {
public:
    static const RgbColor DEFAULT_FOREGROUND_COLOR;
    static const RgbColor DEFAULT_BACKGROUND_COLOR;
    static constexpr short DEFAULT_FONTSIZE = 3;
    static constexpr FloatDirection DEFAULT_FLOAT_DIRECTION = FLOAT_NONE;

    // Nothing set.
    Style() = default;

    void setForegroundColor(const RgbColor& color) { m_foreground = color; }
    void setBackgroundColor(const RgbColor& color) { m_background = color; }
    // No range check.
    void setFontSize(short size) { m_fontSize = size; }
    void setFloatDirection(FloatDirection direction) { m_float = direction; }

    // The set value, else the default.
    RgbColor foregroundColor() const;
    RgbColor backgroundColor() const;
    short fontSize() const;
    FloatDirection floatDirection() const;

    bool hasForegroundColor() const { return m_foreground.isSet(); }
    bool hasBackgroundColor() const { return m_background.isSet(); }
    bool hasFontSize() const { return m_fontSize.isSet(); }
    bool hasFloatDirection() const { return m_float.isSet(); }

    // Every field set in other replaces this style's.
    void overlay(const Style& other);
    // Every field unset here takes other's (set or not).
    void merge(const Style& other);

    // Not when floated right; otherwise by the contrast of text and
    // background against a threshold of the font size: above 13 from size 3
    // up, above 34 at size 2, never at size 1 or below.
    bool isVisible() const;

private:
    base::Maybe<RgbColor> m_foreground;
    base::Maybe<RgbColor> m_background;
    base::Maybe<std::int16_t> m_fontSize;
    base::Maybe<FloatDirection> m_float;
};

} // namespace css
} // namespace tamrix
