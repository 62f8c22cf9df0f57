// A name that could not be resolved: it does not exist, or the name service
// failed for it. Given the name; its message is "name <name> not found".
#pragma once

#include "libnet/ResolverException.h"

#include <string>

namespace tamrix {
namespace net {

class NameNotFound : public ResolverException {
public:
    NameNotFound(const std::string& name, const char* file, unsigned int line);
    ~NameNotFound() override;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

} // namespace net
} // namespace tamrix
