// The table of colour keywords: the SVG 1.1 / CSS3 keywords less the grey
// spellings other than "darkgray", "darkslategray", "dimgray", "gray",
// "lightslategray", "slategray" and "lightgrey", plus "feldspar",
// "lightslateblue" and "violetred" (143 in all). Given a name; find() lowers
// its ASCII letters and looks it up exactly (no trimming). One process-wide
// read-only instance, built on first use: NamedRgbColor::instance().
#pragma once

#include "libbase/Singleton.h"
#include "libcss/RgbColor.h"

#include <cstddef>
#include <map>
#include <string>

namespace tamrix {
namespace css {

class NamedRgbColor : public base::Singleton<NamedRgbColor> {
public:
    NamedRgbColor();

    // True and the colour for a keyword; otherwise false, color untouched.
    bool find(const std::string& name, RgbColor& color) const;
    std::size_t size() const { return m_colors.size(); }

private:
    std::map<std::string, RgbColor> m_colors;
};

} // namespace css
} // namespace tamrix
