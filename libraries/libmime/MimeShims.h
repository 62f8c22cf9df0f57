// The grammar pieces of MIME header text, as input shims.
//
// RFC 2047 encoded words: rfc2047_encoded_word splits "=?charset?enc?text?="
// into its three fields (not decoded) and, when another encoded word follows
// after white space only, consumes that white space; rfc2047_plain_text
// reads up to the next "=".
//
// MIME parameters: a value (mime_value: a quoted string, or an atom up to a
// semicolon or white space) and key=value pairs (mime_kvp); backslash escapes
// are removed.
//
// RFC 2822 addresses (address lists, groups, mailboxes, name-addr and
// addr-spec forms, phrases, words, atoms) read into plain strings, and the
// header line pieces the entity parser uses: field names (strict: letters and
// digits joined by single hyphens; lenient: anything up to a blank, tab, line
// end or colon), values up to the end of one physical line, and blanks.
//
// Given references to the caller's targets, which must outlive the shim.
// Failures: io::MatchFailed naming the expected item ("rfc2047 encoded
// word", "rfc2047 token", "rfc2047 encoded text", "Quoted String", "Key",
// "Value", "rfc 2822 atom", "rfc 2822 phrase", "rfc 2822 mailbox",
// "rfc 2822 address", "Sequence"); io::ParseFailed "Double-Quote expected"
// for an unterminated quoted string; io::SizeExceeded for a field name
// longer than MAX_HEADER_NAME_LENGTH. Targets may hold partial results after
// a failure.
#pragma once

#include "libio/InputShim.h"
#include "libio/InputStream.h"
#include "libmime/ParserFlags.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tamrix {
namespace mime {

// A field name longer than a mail line may be (RFC 5322) is not a name.
const std::size_t MAX_HEADER_NAME_LENGTH = 998;
// The RFC 2821 length of both parts of an address together.
const std::size_t MAX_ADDRESS_LENGTH = 256;

typedef std::vector<std::string> AddressList;

// RFC 2047.

class rfc2047_token : public io::input_shim {
public:
    explicit rfc2047_token(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

class rfc2047_encoded_text : public io::input_shim {
public:
    explicit rfc2047_encoded_text(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

class rfc2047_encoded_word : public io::input_shim {
public:
    rfc2047_encoded_word(std::string& charset, std::string& encoding, std::string& text)
        : m_charset(charset), m_encoding(encoding), m_text(text) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_charset;
    std::string& m_encoding;
    std::string& m_text;
};

// Never fails; may read nothing.
class rfc2047_plain_text : public io::input_shim {
public:
    explicit rfc2047_plain_text(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// MIME parameters.

class mime_quoted_value : public io::input_shim {
public:
    explicit mime_quoted_value(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

class mime_atom_value : public io::input_shim {
public:
    explicit mime_atom_value(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

class mime_key : public io::input_shim {
public:
    explicit mime_key(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// A quoted or atom value, then white space.
class mime_value : public io::input_shim {
public:
    explicit mime_value(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// Key, optional white space, "=", optional white space, value.
class mime_kvp : public io::input_shim {
public:
    mime_kvp(std::string& key, std::string& value) : m_key(key), m_value(value) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_key;
    std::string& m_value;
};

// RFC 2822 addresses.

// Appends atext characters; fails only when the target is still empty.
class rfc2822_atom : public io::input_shim {
public:
    explicit rfc2822_atom(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// A quoted string (replaces the target) or an atom (appended), then white
// space.
class rfc2822_word : public io::input_shim {
public:
    explicit rfc2822_word(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// Words joined by single blanks.
class rfc2822_phrase : public io::input_shim {
public:
    explicit rfc2822_phrase(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// local-part "@" domain, no white space around.
class rfc2822_addr_spec : public io::input_shim {
public:
    explicit rfc2822_addr_spec(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// [phrase] "<" addr-spec ">".
class rfc2822_name_addr : public io::input_shim {
public:
    rfc2822_name_addr(std::string& displayName, std::string& address)
        : m_displayName(displayName), m_address(address) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_displayName;
    std::string& m_address;
};

// addr-spec, else name-addr; the display name is dropped.
class rfc2822_mailbox : public io::input_shim {
public:
    explicit rfc2822_mailbox(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

// phrase ":" [mailbox *("," mailbox)] ";".
class rfc2822_group : public io::input_shim {
public:
    rfc2822_group(std::string& displayName, AddressList& list) : m_displayName(displayName), m_list(list) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_displayName;
    AddressList& m_list;
};

// A mailbox (appended) or a group (its members replace the list).
class rfc2822_address : public io::input_shim {
public:
    explicit rfc2822_address(AddressList& list) : m_list(list) {}
    void parse(io::InputStream& stream) const override;

private:
    AddressList& m_list;
};

// Addresses separated by ","; zero addresses are no error.
class rfc2822_address_list : public io::input_shim {
public:
    explicit rfc2822_address_list(AddressList& list) : m_list(list) {}
    void parse(io::InputStream& stream) const override;

private:
    AddressList& m_list;
};

// Header lines.

// Blanks and tabs; never fails.
class rfc2822_skip_ws_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

extern const rfc2822_skip_ws_shim rfc2822_skip_ws;

class rfc2822_header_name : public io::input_shim {
public:
    rfc2822_header_name(std::string& target, const ParserFlagSet& flags) : m_target(target), m_flags(flags) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
    ParserFlagSet m_flags;
};

// The rest of the physical line; LF or CR LF end it and are not stored, a
// lone CR is kept.
class rfc2822_header_value : public io::input_shim {
public:
    explicit rfc2822_header_value(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace mime
} // namespace tamrix
