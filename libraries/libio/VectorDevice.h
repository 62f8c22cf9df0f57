// A writable memory device over a byte vector: the caller's vector (not
// owned; the caller keeps it alive) or a shared one. Writes grow the vector.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/WritableMemoryDevice.h"

#include <vector>

namespace tamrix {
namespace io {

class VectorDevice : public WritableMemoryDevice {
public:
    VectorDevice(std::vector<unsigned char>& bytes, const OpenMode& mode);
    VectorDevice(const base::SharedPtr<std::vector<unsigned char>>& bytes, const OpenMode& mode);
    ~VectorDevice() override;

    void* resize(std::size_t size) override;

private:
    base::SharedPtr<std::vector<unsigned char>> m_vector;
};

} // namespace io
} // namespace tamrix
