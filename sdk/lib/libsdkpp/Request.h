// One scan request on an engine, reused mail after mail: clear(), the
// optional scan id, the recipients with their scan features, the source
// address and the sender, one scan, then the classification (per recipient
// through the forms that take features), the ids and the result list.
//
// Every refused call throws the SdkError subclass of the request's code
// with its text. A negative offset or length of a file scan throws
// debug::OutOfRangeException "numeric underflow" before anything is asked
// of the engine. Only IPv4 source addresses reach the engine; an IPv6 one
// is left out without a failure. A failed scan keeps the previous result
// list, so results() is read only after a scan that succeeded.
//
// The request keeps its engine alive. One thread at a time.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libbase/UniquePtr.h"
#include "libsdkbase/Types.h"
#include "libsdkpp/CounterValue.h"
#include "libsdkpp/Result.h"
#include "libsdkpp/VirusScanner.h"

#include <list>
#include <string>
#include <vector>

namespace tamrix {
namespace io {
class DiskFile;
class Path;
}
namespace net {
class EmailAddress;
class SocketAddress;
}
namespace sdkpp {

class Engine;

class Request {
public:
    typedef base::BitFlags<sdkbase::types::ScanFeature, 32> Features;

    explicit Request(Engine& engine);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    void setMailfrom(const net::EmailAddress& address);
    net::EmailAddress mailfrom() const;
    void addRcptto(const net::EmailAddress& address);
    void addRcptto(const net::EmailAddress& address, const Features& features);
    std::vector<net::EmailAddress> rcpttos() const;
    void setSourceAddress(const net::SocketAddress& address);
    net::SocketAddress sourceAddress() const;
    void setScanId(const std::string& scanId);
    void setFeatures(const Features& features);
    Features features() const;
    void setVirusScanner(const VirusScanner& scanner);
    VirusScanner virusScanner() const;
    void clear();

    void scan(const void* buffer, unsigned long size);
    // Offset and length 0 and 0: the whole file.
    void scan(const io::Path& path, long offset, long length);
    void scan(io::DiskFile& file, long offset, long length);
    const std::list<Result>& results() const;

    base::MailType type() const;
    base::MailType type(const Features& features) const;
    // The major type alone: the minor type is always none.
    base::MailType fallback() const;
    base::MailType fallback(const Features& features) const;
    CounterValue suspectCounter() const;
    std::string sorvaneId() const;
    std::string sorvaneId(const Features& features) const;
    std::string scanId() const;
    std::string mailingId() const;
    std::string virusName() const;

    // Noc reports of the scanned mail to the classification database, a
    // frozen mail announced or withdrawn. Best effort: a failure the C
    // interface reports is left in its request and throws nothing.
    void nocInsert(sdkbase::types::FreezingReason reason, const std::string& text) const;
    void nocRemove() const;

private:
    struct Implementation;

    void reloadResults();
    [[noreturn]] void failed(const char* file, unsigned int line) const;
    // The engine's text, or its failure when it gave none.
    std::string checkedText(const char* text, unsigned int line) const;

    base::UniquePtr<Implementation> m_implementation;
};

} // namespace sdkpp
} // namespace tamrix
