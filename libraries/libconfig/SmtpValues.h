// Value grammars of the SMTP sections. smtp_helohostname reads a domain of
// two or more labels (stored as read) or the word "localhost" in any case
// (stored as "localhost"); anything else is MatchFailed expecting "domain
// name or 'localhost'". smtp_extension reads an extension word, blanks and a
// boolean into the extension and the flag given; a word other than the seven
// switchable ones is ParseFailed with their list. smtp_messages_section reads
// the <messages> block of an SMTP server section: it first registers the
// server's replies in the catalogue given (an entry already there keeps its
// text), then sets one quoted reply text per line; a text that is no valid
// template is "Syntax error in SMTP message: <reason>", an unregistered key
// "Undefined variable: <key>", the end of input before "</messages>"
// "Premature EOF".
#pragma once

#include "libio/InputShim.h"
#include "libsmtp/SmtpMessageInfo.h"
#include "libsmtp/SmtpProtocolConfig.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class smtp_helohostname : public io::input_shim {
public:
    explicit smtp_helohostname(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

class smtp_extension : public io::input_shim {
public:
    smtp_extension(smtp::SmtpExtension& extension, bool& enabled)
        : m_extension(extension), m_enabled(enabled) {}
    void parse(io::InputStream& stream) const override;

private:
    smtp::SmtpExtension& m_extension;
    bool& m_enabled;
};

class smtp_messages_section : public io::input_shim {
public:
    explicit smtp_messages_section(smtp::SmtpMessageCatalogue& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    smtp::SmtpMessageCatalogue& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
