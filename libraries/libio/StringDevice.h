// A writable memory device over a string: the caller's string (not owned;
// the caller keeps it alive) or a shared one. Writes grow the string.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/WritableMemoryDevice.h"

#include <string>

namespace tamrix {
namespace io {

class StringDevice : public WritableMemoryDevice {
public:
    StringDevice(std::string& text, const OpenMode& mode);
    StringDevice(const base::SharedPtr<std::string>& text, const OpenMode& mode);
    ~StringDevice() override;

    void* resize(std::size_t size) override;

private:
    base::SharedPtr<std::string> m_string;
};

} // namespace io
} // namespace tamrix
