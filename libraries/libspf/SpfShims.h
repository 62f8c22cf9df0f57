// The grammars of SPF (RFC 4408): the record grammar, which turns the text
// of one record ("v=spf1" and its terms) into a list of terms, and the
// macro-string grammar, which collects the macros of a term argument
// (domain_spec) or of an explanation text (explain_string). Each element is
// a shim over the caller's target.
//
// Records: terms are separated by white space; an unknown modifier (a name
// of letters, digits, "-", "_" and ".", then "=") is read and dropped; a
// second redirect or exp fails; the exp modifier moves to the front of the
// list, and every term after the first "all" is dropped. The a and mx
// mechanisms take a dual prefix length ("/24", "//64", "/24//64").
//
// Failures: io::MatchFailed "<element> expected" for a mismatch an
// enclosing choice may answer; io::ParseFailed with the texts "spf_record",
// "term - multiple modifiers", "Premature EOF", "args_include_exists",
// "args_ip4", "args_ip6", "args_redirect_exp", "mechanism", "domain_spec",
// "macro_letter", "macro_expand", "macro_expand - missing '}'" and the
// three "toplabel - …" texts for input no alternative can take;
// io::SizeExceeded past MAX_TEXT_LENGTH. The shims keep no state: several
// texts may be parsed at once.
#pragma once

#include "libio/InputShim.h"
#include "libspf/SyntaxTree.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace spf {

// The longest argument, value or digit run read in one piece: more than a
// DNS message can carry.
const std::size_t MAX_TEXT_LENGTH = 65535;

namespace shims {

// "v=spf1" (any letter case), the terms, optional trailing white space and
// nothing else.
class spf_record : public io::input_shim {
public:
    explicit spf_record(TermList& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    TermList& m_target;
};

// Terms, each after one or more white-space characters.
class terms : public io::input_shim {
public:
    explicit terms(TermList& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    TermList& m_target;
};

// An optional qualifier and a mechanism.
class directive : public io::input_shim {
public:
    explicit directive(Directive& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Directive& m_target;
};

// A mechanism name and its arguments; sets mechanism, argument, prefix and
// prefix6 of the directive.
class mechanism : public io::input_shim {
public:
    explicit mechanism(Directive& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Directive& m_target;
};

// ":" and a domain-spec.
class args_include_exists : public io::input_shim {
public:
    explicit args_include_exists(Directive& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Directive& m_target;
};

// An optional ":" and domain-spec, then an optional dual prefix length.
class args_a_mx : public io::input_shim {
public:
    explicit args_a_mx(Directive& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Directive& m_target;
};

// An optional ":" and domain-spec.
class args_ptr : public io::input_shim {
public:
    explicit args_ptr(Directive& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Directive& m_target;
};

// ":", an IPv4 address and an optional "/" prefix length.
class args_ip4 : public io::input_shim {
public:
    explicit args_ip4(Directive& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Directive& m_target;
};

// ":", an IPv6 address and an optional "/" prefix length.
class args_ip6 : public io::input_shim {
public:
    explicit args_ip6(Directive& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Directive& m_target;
};

// redirect=…, exp=…, or an unknown modifier (name "=" value), which sets
// the flag and leaves the target alone.
class modifier : public io::input_shim {
public:
    modifier(Modifier& target, bool& unknownModifier) : m_target(target), m_unknownModifier(unknownModifier) {}
    void parse(io::InputStream& stream) const override;

private:
    Modifier& m_target;
    bool& m_unknownModifier;
};

// "=" and the value of redirect or exp.
class args_redirect_exp : public io::input_shim {
public:
    explicit args_redirect_exp(Modifier& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    Modifier& m_target;
};

// Letters and digits, lower-cased into the cleared target; possibly none.
class keyword : public io::input_shim {
public:
    explicit keyword(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// One white-space character: blank, tab, line feed, vertical tab, form
// feed or carriage return.
class whitespace : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

extern const whitespace ws;

// A macro-string that fills the whole text (the letters c, r and t
// refused); the target gets its macros only when the parse succeeds.
class domain_spec : public io::input_shim {
public:
    explicit domain_spec(MacroMap& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    MacroMap& m_target;
};

// Macros, visible characters and white space, up to the first other
// character; the target gets the macros read.
class explain_string : public io::input_shim {
public:
    explicit explain_string(MacroMap& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    MacroMap& m_target;
};

// One macro ("%{" letter transformers delimiters "}", "%%", "%_" or "%-"),
// added to the map under its text unless that text is there already.
class macro_expand : public io::input_shim {
public:
    macro_expand(MacroMap& target, bool explanation) : m_target(target), m_explanation(explanation) {}
    void parse(io::InputStream& stream) const override;

private:
    MacroMap& m_target;
    bool m_explanation;
};

// One visible character other than "%".
class macro_literal : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// "." toplabel ["."].
class domain_end : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// Letters and digits holding a letter, or letters and digits joined by
// "-" and not ending in one.
class toplabel : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

} // namespace shims
} // namespace spf
} // namespace tamrix
