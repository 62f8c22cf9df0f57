// The content of one MIME part: its body with the transfer encoding undone
// (base64 and quoted-printable, read tolerantly). device() streams it
// straight from the mail, a new device per call, and never copies it; the
// first buffer() or bufferSize() copies it once into memory of the manager,
// growing by COPY_STEP bytes and shrunk to fit, and the buffer keeps that
// copy until it goes. The entity is not owned: the mail outlives the
// buffer. Read failures of the body pass through; an exhausted manager
// throws std::bad_alloc and leaves no copy.
#pragma once

#include "libconverter/IoBuffer.h"

#include <cstddef>

namespace tamrix {
namespace mime {
class Entity;
} // namespace mime

namespace converter {

class MimeIoBuffer : public IoBuffer {
public:
    // Each read of the copy asks for this many bytes, and the copy always
    // has them free.
    static constexpr std::size_t COPY_STEP = 1024;

    MimeIoBuffer(sdkbase::MemoryManager& memoryManager, const mime::Entity& entity);
    ~MimeIoBuffer() override;

    unsigned char* buffer() override;
    const unsigned char* buffer() const override;
    std::uint64_t bufferSize() const override;
    base::SharedPtr<io::Device> device() const override;

    // Makes the in-memory copy unless it exists.
    void createBuffer() const;

private:
    const mime::Entity& m_entity;
    // The copy, null until made.
    mutable unsigned char* m_data;
    mutable std::uint64_t m_size;
};

} // namespace converter
} // namespace tamrix
