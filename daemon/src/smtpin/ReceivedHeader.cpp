#include "smtpin/ReceivedHeader.h"

#include "libbase/Format.h"
#include "libdebug/Exception.h"
#include "libio/MailOutputShims.h"
#include "libio/StringStream.h"
#include "libnet/EmailAddress.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpVariables.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

// The address as it stood in the SMTP command, without the angle
// brackets: the null sender empty, the bare postmaster as it is.
std::string smtpForm(const net::EmailAddress& address)
{
    if (address.domain().empty())
        return address.localpart();
    try {
        io::StringStream text;
        text.stream() << io::output_shims::rfc2821_path(address.localpart(), address.domain());
        const std::string& path = text.str();
        return path.substr(1, path.size() - 2);
    } catch (const debug::Exception&) {
        // Nothing the server took is unprintable; the text form would still
        // be escaped inside a comment.
        return address.toString();
    }
}

// The text of a value inside an RFC 5322 comment.
struct comment_text {
    std::string operator()(const std::string& value) const
    {
        std::string escaped;
        for (const char c : value) {
            if (c == '(' || c == ')' || c == '\\')
                escaped.push_back('\\');
            escaped.push_back(c);
        }
        return escaped;
    }
};

// One piece of the template, which holds at most one placeholder, at its
// end. Inside a comment only a bound value is escaped: an unbound
// placeholder stays as written.
std::string expandPiece(const std::string& piece, const base::Bindings& bindings, const std::string& name,
                        bool inComment)
{
    // Whether a value is bound: no value equals two different defaults.
    const bool bound = bindings.get(name, "0") != "0" || bindings.get(name, "1") != "1";
    if (inComment && bound) {
        base::basic_format<comment_text> format(piece);
        format.bindings() = bindings;
        return format.expand();
    }
    auto format = base::format(piece);
    format.bindings() = bindings;
    return format.expand();
}

} // namespace

ReceivedHeader::ReceivedHeader(const std::string& text) : m_text(text) {}

base::Bindings ReceivedHeader::bindings(const smtp::SmtpEnvelope& envelope)
{
    base::Bindings bindings = envelope.bindings();
    bindings.set(smtp::variables::VAR_SMTP_MAILFROM, smtpForm(envelope.mailfrom));
    if (envelope.recipients.size() == 1)
        bindings.set(smtp::variables::VAR_SMTP_RCPTTO, smtpForm(*envelope.recipients.begin()));
    std::string all;
    for (const net::EmailAddress& recipient : envelope.recipients) {
        if (!all.empty())
            all += ';';
        all += smtpForm(recipient);
    }
    bindings.set(smtp::variables::VAR_SMTP_ALL_RCPTTOS, all);
    return bindings;
}

std::string ReceivedHeader::expand(const base::Bindings& bindings) const
{
    std::string result;
    std::string::size_type start = 0;
    // Comment nesting (RFC 5322 3.2.2) as the template's own text sets it;
    // a quoted string outside comments holds no comment.
    int depth = 0;
    bool quoted = false;
    for (std::string::size_type i = 0; i < m_text.size(); ++i) {
        const char c = m_text[i];
        const char next = i + 1 < m_text.size() ? m_text[i + 1] : '\0';
        if (c == '%' && next == '%') {
            ++i;
        } else if (c == '%' && next == '(') {
            const std::string::size_type close = m_text.find(')', i + 2);
            if (close == std::string::npos)
                break; // left to base::format to refuse
            const std::string name = m_text.substr(i + 2, close - i - 2);
            result += expandPiece(m_text.substr(start, close + 1 - start), bindings, name, depth > 0);
            start = close + 1;
            i = close;
        } else if (c == '\\' && next != '%') {
            ++i; // a quoted-pair: the next character counts for nothing
        } else if (quoted) {
            quoted = c != '"';
        } else if (c == '"' && depth == 0) {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    return result + expandPiece(m_text.substr(start), bindings, std::string(), false);
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
