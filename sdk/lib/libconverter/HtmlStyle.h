// The style of every element of the HTML converter's tree, which
// decides whether its text is visible: foreground and background colour,
// font size and float direction, taken in this order of precedence from the
// "style" attribute, the presentational attributes and elements (FONT,
// BODY's colours, BIG, SMALL, SUB, SUP, ...), the page's style sheet (id,
// class, tag name, else "*") and last the parent. The result is stored in
// each node as the custom attribute STYLEINFO. Only STYLE elements in HEAD
// make the sheet, each text at most MAX_STYLESHEET_SIZE bytes. Nothing
// fails: a value that does not parse sets nothing, a "style" attribute that
// does not parse is ignored whole, and of a sheet that does not parse the
// rules read before the failure count. The walk keeps no stack of its own
// beyond the tree's links, so any depth costs constant stack.
#pragma once

#include "libcss/Parse.h"
#include "libcss/Style.h"
#include "libhtml/Node.h"

#include <cstddef>

namespace tamrix {
namespace converter {

// A longer STYLE text is left out whole.
constexpr std::size_t MAX_STYLESHEET_SIZE = 16384;

// The computed style of an element; the empty style by default.
extern const html::Node::CustomAttribute<css::Style> STYLEINFO;
// Element types that get no style of their own and do not inherit one.
extern const html::NodeTypes GROUP_NOSTYLE;

// Fills the sheet from the STYLE elements of the document's HEAD.
void parseStylesheet(const html::Tree& tree, css::StyleMap& sheet);
// Stores every node's STYLEINFO, parents before children.
void applyStyle(html::Tree& tree, const css::StyleMap& sheet);

} // namespace converter
} // namespace tamrix
