// The failure of a header lookup by name: "Header <name> not found". Holds
// the name that was looked up.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace mime {

class HeaderNotFound : public debug::Exception {
public:
    HeaderNotFound(const std::string& name, const char* file, unsigned int line);
    ~HeaderNotFound() override;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

} // namespace mime
} // namespace tamrix
