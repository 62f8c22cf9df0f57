// A failure that c-ares reported for a query. Given the queried name, the
// c-ares operation that failed and its status; the text is
// "cannot resolve `<name>': <operation>: <c-ares text for the status>".
#pragma once

#include "libnet/ResolverException.h"

#include <string>

namespace tamrix {
namespace dns {

class AresError : public net::ResolverException {
public:
    AresError(const std::string& name, const std::string& operation, int status, const char* file,
              unsigned int line);
    ~AresError() override;

    int status() const { return m_status; }

    // The text of such a failure, for callers that raise another class.
    static std::string text(const std::string& name, const std::string& operation, int status);

private:
    int m_status;
};

} // namespace dns
} // namespace tamrix
