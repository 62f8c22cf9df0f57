// The syntax tree of an SPF record and of a macro-string: the terms of a
// record (directives with their qualifier, mechanism and arguments as
// written; the redirect and exp modifiers with their values as written)
// and the macros of an argument or explanation text (which value, the
// transformers, the delimiters, URL escaping). The record and macro
// grammars fill them (SpfShims.h); the evaluation reads them. Plain
// copyable values; nothing here fails.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace tamrix {
namespace spf {

enum TermType : std::int32_t { TERM_DIRECTIVE = 0, TERM_MODIFIER = 1 };

enum Qualifier : std::int32_t {
    QUALIFIER_PASS = 0,     // "+" or none
    QUALIFIER_FAIL = 1,     // "-"
    QUALIFIER_SOFTFAIL = 2, // "~"
    QUALIFIER_NEUTRAL = 3   // "?"
};

enum MechanismType : std::int32_t {
    MECHANISM_ALL = 0,
    MECHANISM_INCLUDE = 1,
    MECHANISM_A = 2,
    MECHANISM_MX = 3,
    MECHANISM_PTR = 4,
    MECHANISM_IP4 = 5,
    MECHANISM_IP6 = 6,
    MECHANISM_EXISTS = 7
};

enum ModifierType : std::int32_t { MODIFIER_REDIRECT = 0, MODIFIER_EXP = 1 };

struct Directive {
    Qualifier qualifier = QUALIFIER_PASS;
    MechanismType mechanism = MECHANISM_ALL;
    // include, a, mx, ptr, exists: the domain-spec as written (empty when
    // none is given); ip4, ip6: the address text.
    std::string argument;
    // a, mx: the IPv4 prefix-length digits as written, empty when none;
    // ip4, ip6: the digits, "32" or "128" when none are written.
    std::string prefix;
    // a, mx: the IPv6 prefix-length digits of a dual length ("//64"),
    // empty when none.
    std::string prefix6;
};

struct Modifier {
    ModifierType type = MODIFIER_REDIRECT;
    // The text after "=", as written.
    std::string value;
};

struct Term {
    TermType type = TERM_DIRECTIVE;
    Directive directive;
    Modifier modifier;
};

typedef std::list<Term> TermList;

enum MacroType : std::int32_t {
    MACRO_SENDER = 0,           // s
    MACRO_LOCALPART = 1,        // l
    MACRO_SENDER_DOMAIN = 2,    // o
    MACRO_DOMAIN = 3,           // d
    MACRO_IP = 4,               // i
    MACRO_VALIDATED_DOMAIN = 5, // p
    MACRO_IP_VERSION = 6,       // v
    MACRO_CLIENT_IP = 7,        // c, explanations only
    MACRO_HELO = 8,             // h
    MACRO_RECEIVER = 9,         // r, explanations only
    MACRO_TIMESTAMP = 10,       // t, explanations only
    MACRO_PERCENT = 11,         // "%%"
    MACRO_SPACE = 12,           // "%_"
    MACRO_URL_SPACE = 13        // "%-"
};

struct Transformers {
    // How many right-hand parts to keep; 0 keeps all.
    std::uint32_t digits = 0;
    bool reverse = false;
};

struct Macro {
    inline static const std::string DEFAULT_DELIMITER = ".";

    MacroType type = MACRO_SENDER;
    Transformers transformers;
    // The characters at which the value is split.
    std::string delimiters = DEFAULT_DELIMITER;
    // Written with an upper-case letter: the value is URL-escaped.
    bool urlEscape = false;
};

// The macros of one text, keyed by their text as written ("%{d2}", "%%").
typedef std::map<std::string, Macro> MacroMap;

} // namespace spf
} // namespace tamrix
