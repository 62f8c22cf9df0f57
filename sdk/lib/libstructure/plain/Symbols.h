// The one-character matchers that the grammars of addresses, domain names
// and URLs are written with: a node whose text is exactly that byte, of any
// type. Constants, usable from any static initialiser.
#pragma once

#include "libstructure/tree/IsChar.h"

namespace tamrix {
namespace structure {
namespace plain {

inline constexpr tree::IsChar plus('+');
inline constexpr tree::IsChar period('.');
inline constexpr tree::IsChar hyphen('-');
inline constexpr tree::IsChar colon(':');
inline constexpr tree::IsChar slash('/');
inline constexpr tree::IsChar at('@');
inline constexpr tree::IsChar semicolon(';');
inline constexpr tree::IsChar question_mark('?');
inline constexpr tree::IsChar hash('#');
inline constexpr tree::IsChar ampersand('&');
inline constexpr tree::IsChar equals_sign('=');
inline constexpr tree::IsChar underscore('_');
inline constexpr tree::IsChar open_bracket('[');
inline constexpr tree::IsChar close_bracket(']');

} // namespace plain
} // namespace structure
} // namespace tamrix
