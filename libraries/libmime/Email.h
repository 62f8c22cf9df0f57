// A whole mail: an Entity with the operations of the message level. A new
// mail starts with the fields MIME-Version, Message-Id and X-Mailer; a mail
// is parsed from a device (copied into a store of its backend) or from a
// file (read in place); its raw bytes are the store as parsed or as last
// re-serialised; the common fields are read as stored and set by replacing
// them; Message-Ids and boundaries are generated from the process-wide
// random source; fixHeader completes a header before delivery and attach
// wraps the mail into a multipart/related container for an added part.
//
// Failures: parsing fails as Entity::parse; setters and fixHeader as the
// header edits (InvalidArgumentException for a value that would break the
// header); store and device errors pass through. A missing field reads as
// the empty string. Not synchronised; the generators may be used from any
// thread.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libio/Device.h"
#include "libio/Path.h"
#include "libio/SeekableDevice.h"
#include "libmime/Entity.h"

#include <string>

namespace tamrix {
namespace mime {

class Email : public Entity {
public:
    static const std::string MAILER;

    Email();
    explicit Email(base::SharedPtr<Backend> backend);
    ~Email() override;

    // Copies the device's bytes into a new store of the backend and parses it.
    void parse(io::Device& source, const ParserFlagSet& flags, unsigned int depth);
    // Parses the file where it is.
    void parse(const io::Path& path, const ParserFlagSet& flags, unsigned int depth);
    using Entity::parse;

    // The whole store, made valid first: the mail's bytes.
    base::SharedPtr<io::SeekableDevice> rawDevice() const;

    const std::string& from() const;
    const std::string& to() const;
    const std::string& subject() const;
    const std::string& sender() const;
    const std::string& messageId() const;
    const std::string& date() const;

    void setFrom(const std::string& value);
    void setTo(const std::string& value);
    void setSubject(const std::string& value);
    void setSender(const std::string& value);
    void setMessageId(const std::string& value);
    // In UTC, "%a, %d %b %Y %H:%M:%S %z".
    void setDate(const base::Timestamp& time);

    // "<" 16 upper-case hex digits "@localhost>".
    static std::string generateMessageId();
    // "tamrix-mime-boundary-" level "-" 8 lower-case hex digits.
    static std::string generateBoundary(unsigned int level);

    // Adds From, Message-Id ("<id@domain>"), Date and Subject (" ") where
    // missing, and sets or removes Sender so that it names the envelope
    // sender when From does not. Returns true.
    bool fixHeader(const std::string& sender, const std::string& id, const std::string& domain);
    // Appends the part, first turning the mail into multipart/related with
    // its former content as the first part.
    void attach(const Entity& part);

private:
    void addBaseHeader();
    const std::string& field(const std::string& name) const;
};

} // namespace mime
} // namespace tamrix
