/*
 * Resolves a style's optional fields to their set values or to fixed defaults, combines two styles
 * field by field, and decides visibility. overlay lets the other style win wherever it sets a
 * field, while merge keeps this style's set fields and only fills its gaps; both apply the helpers
 * below to each of the four Maybe fields. isVisible reads every field through the defaulting
 * accessors, so an empty style is judged as black on white at size 3 with no float.
 */
#include "libcss/Style.h"

namespace tamrix {
namespace css {

// Used whenever the matching field is unset, so an empty style compares black text against a white
// background.
const RgbColor Style::DEFAULT_FOREGROUND_COLOR(0, 0, 0);
const RgbColor Style::DEFAULT_BACKGROUND_COLOR(255, 255, 255);

namespace {

// The contrast text needs at a font size to be seen.
constexpr unsigned int CONTRAST_AT_NORMAL_SIZE = 13;
constexpr unsigned int CONTRAST_AT_SIZE_2 = 34;
// At size 1 the contrast must be above 100, and black on white measures exactly 100 in the tests,
// so even that pair fails here.
constexpr unsigned int CONTRAST_AT_SIZE_1 = 100;

// Copies only when other has a value, so an unset field in other never clears this one.
template <class T>
void take(base::Maybe<T>& field, const base::Maybe<T>& other)
{
    if (other.isSet())
        field = other;
}

// Copies other's state, set or unset, only into an unset field; a field already set here is kept.
template <class T>
void fill(base::Maybe<T>& field, const base::Maybe<T>& other)
{
    if (!field.isSet())
        field = other;
}

} // namespace

RgbColor Style::foregroundColor() const
{
    return m_foreground.isSet() ? m_foreground.value() : DEFAULT_FOREGROUND_COLOR;
}

RgbColor Style::backgroundColor() const
{
    return m_background.isSet() ? m_background.value() : DEFAULT_BACKGROUND_COLOR;
}

short Style::fontSize() const
{
    return m_fontSize.isSet() ? m_fontSize.value() : DEFAULT_FONTSIZE;
}

FloatDirection Style::floatDirection() const
{
    return m_float.isSet() ? m_float.value() : DEFAULT_FLOAT_DIRECTION;
}

void Style::overlay(const Style& other)
{
    take(m_foreground, other.m_foreground);
    take(m_background, other.m_background);
    take(m_fontSize, other.m_fontSize);
    take(m_float, other.m_float);
}

void Style::merge(const Style& other)
{
    fill(m_foreground, other.m_foreground);
    fill(m_background, other.m_background);
    fill(m_fontSize, other.m_fontSize);
    fill(m_float, other.m_float);
}

bool Style::isVisible() const
{
    // Floating right hides the text whatever its contrast or size.
    if (floatDirection() == FLOAT_RIGHT)
        return false;
    const unsigned int contrast = getContrast(foregroundColor(), backgroundColor());
    const short size = fontSize();
    // Every size from 3 up shares one threshold, including values above 7, because setFontSize
    // does no range check.
    if (size >= 3)
        return contrast > CONTRAST_AT_NORMAL_SIZE;
    if (size == 2)
        return contrast > CONTRAST_AT_SIZE_2;
    if (size == 1)
        return contrast > CONTRAST_AT_SIZE_1;
    // Reached for zero and negative sizes, which are never visible.
    return false;
}

} // namespace css
} // namespace tamrix
