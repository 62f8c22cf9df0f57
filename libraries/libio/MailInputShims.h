// Parsers of the Internet mail syntax that several protocols share: SMTP
// paths, mailboxes, local parts, domains and address literals, IPv4 and IPv6
// address texts, RFC 3461 xtext and Base64 text. They check the syntax and
// fill the caller's strings (escapes removed, xtext decoded); they build no
// address values. Each shim clears its target(s) first and stores at most
// its limit of characters (0 is no exception).
// Failures: MatchFailed naming the expected item, SizeExceeded past a
// limit, ParseFailed "invalid RFC 3461 hexchar".
//
// Quoted pairs take only the printable bytes 32 to 126, and quoted-string
// and literal text no control bytes, so a CR, LF or NUL never reaches a
// target through an escape.
#pragma once

#include "libio/InputShim.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace io {
namespace input_shims {

// Character classes; false for anything outside 0 to 127 (also for -1).
bool rfc2821_isatext(int c);
// 32 to 126 except the double quote and the backslash.
bool rfc2821_isqtext(int c);
// 33 to 126 except both square brackets and the backslash.
bool rfc2821_isdtext(int c);

// The default limits are RFC 2821's sizes.
const std::size_t RFC2821_PATH_LIMIT = 256;
const std::size_t RFC2821_DOMAIN_LIMIT = 255;

// The common form of the shims below: one target string and the most
// characters it may take.
class bounded_text_shim : public input_shim {
protected:
    bounded_text_shim(std::string& target, std::size_t limit) : m_target(target), m_limit(limit) {}

    std::string& m_target;
    std::size_t m_limit;
};

// "<", an optional source route ("@" domain, more after ",", then ":";
// validated, dropped), a mailbox, ">". The empty path "<>" is not accepted.
// On any failure both targets are cleared.
class rfc2821_path : public input_shim {
public:
    rfc2821_path(std::string& localpart, std::string& domain,
                 std::size_t limit = RFC2821_PATH_LIMIT)
        : m_localpart(localpart), m_domain(domain), m_limit(limit) {}
    void parse(InputStream& stream) const override;

private:
    std::string& m_localpart;
    std::string& m_domain;
    std::size_t m_limit;
};

// Local part "@" domain, or the local part postmaster (any case) alone,
// which leaves the domain target unchanged. An address literal must hold a
// valid address (IPv4 parts 0 to 255, an IPv6 address after the tag IPv6),
// else MatchFailed "RFC 2821 Domain"; literals with other tags are kept.
class rfc2821_mailbox : public input_shim {
public:
    rfc2821_mailbox(std::string& localpart, std::string& domain,
                    std::size_t limit = RFC2821_PATH_LIMIT)
        : m_localpart(localpart), m_domain(domain), m_limit(limit) {}
    void parse(InputStream& stream) const override;

private:
    std::string& m_localpart;
    std::string& m_domain;
    std::size_t m_limit;
};

// A quoted string, else a dot-string; never more than 256 characters.
class rfc2821_localpart : public bounded_text_shim {
public:
    explicit rfc2821_localpart(std::string& target, std::size_t limit = RFC2821_PATH_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// Atoms separated by single dots.
class rfc2821_dot_string : public bounded_text_shim {
public:
    explicit rfc2821_dot_string(std::string& target, std::size_t limit = RFC2821_PATH_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// atext characters and quoted pairs, at least one.
class rfc2821_atom : public bounded_text_shim {
public:
    explicit rfc2821_atom(std::string& target, std::size_t limit = RFC2821_PATH_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// A double quote, the content, a double quote; the target holds the content.
class rfc2821_quoted_string : public bounded_text_shim {
public:
    explicit rfc2821_quoted_string(std::string& target, std::size_t limit = RFC2821_PATH_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// qtext characters and quoted pairs, possibly none.
class rfc2821_quoted_string_content : public bounded_text_shim {
public:
    explicit rfc2821_quoted_string_content(std::string& target,
                                           std::size_t limit = RFC2821_PATH_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// An address literal in square brackets (stored with its brackets), else a
// domain name.
class rfc2821_domain : public bounded_text_shim {
public:
    explicit rfc2821_domain(std::string& target, std::size_t limit = RFC2821_DOMAIN_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// Labels separated by single dots; no trailing dot.
class rfc2821_domain_name : public bounded_text_shim {
public:
    explicit rfc2821_domain_name(std::string& target, std::size_t limit = RFC2821_DOMAIN_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// One label: letters, digits, hyphens and underscores, not starting with a
// hyphen; trailing hyphens are left in the stream (more of them than the
// stream's rewind limit: MatchFailed). Every character counts against the
// limit, the first included. Keywords derive from it.
class rfc2821_ldh_string : public bounded_text_shim {
public:
    explicit rfc2821_ldh_string(std::string& target, std::size_t limit = RFC2821_DOMAIN_LIMIT)
        : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// Four groups of one to three digits separated by dots (values unchecked).
class ipv4_address_literal : public input_shim {
public:
    explicit ipv4_address_literal(std::string& target) : m_target(target) {}
    void parse(InputStream& stream) const override;

private:
    std::string& m_target;
};

// The textual IPv6 forms, with "::" (one group or more, anywhere) and an
// embedded IPv4 text (values unchecked); stored as read.
class ipv6_address_literal : public input_shim {
public:
    explicit ipv6_address_literal(std::string& target) : m_target(target) {}
    void parse(InputStream& stream) const override;

private:
    std::string& m_target;
};

// A tag (a label), ":", dtext characters and quoted pairs; the content is
// not validated further (an IPv6 address after the tag IPv6 included).
class general_address_literal : public input_shim {
public:
    general_address_literal(std::string& tag, std::string& content,
                            std::size_t limit = RFC2821_DOMAIN_LIMIT)
        : m_tag(tag), m_content(content), m_limit(limit) {}
    void parse(InputStream& stream) const override;

private:
    std::string& m_tag;
    std::string& m_content;
    std::size_t m_limit;
};

// RFC 3461 xtext, decoded ("+41" stores "A"); at least one character.
class rfc3461_xtext : public bounded_text_shim {
public:
    rfc3461_xtext(std::string& target, std::size_t limit) : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

// Base64 alphabet characters, then "=" padding; not decoded, possibly
// empty. io::UNBOUNDED means no limit: for local input only.
class base64_string : public bounded_text_shim {
public:
    base64_string(std::string& target, std::size_t limit) : bounded_text_shim(target, limit) {}
    void parse(InputStream& stream) const override;
};

} // namespace input_shims
} // namespace io
} // namespace tamrix
