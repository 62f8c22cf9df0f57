#include "libcodec/BlowfishImpl.h"

#include "libdebug/Assert.h"

// The low-level Blowfish calls are deprecated in OpenSSL 3 but have no
// replacement that works without loading the legacy provider into the
// whole process; this file is their only user.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <cstring>

namespace tamrix {
namespace codec {

struct BlowfishImpl::KeySchedule {
    BF_KEY key;
};

namespace {

// Longer keys are cut to this by OpenSSL anyway; keeps the length an int.
const std::size_t MAX_KEY_LENGTH = 72;

} // namespace

BlowfishImpl::BlowfishImpl(const void* key, std::size_t keyLength) : m_position(0)
{
    // OpenSSL would read a byte of an empty key.
    TAMRIX_ASSERT(keyLength > 0);
    m_schedule.reset(new KeySchedule);
    const int length = static_cast<int>(keyLength < MAX_KEY_LENGTH ? keyLength : MAX_KEY_LENGTH);
    BF_set_key(&m_schedule->key, length, static_cast<const unsigned char*>(key));
    reset();
}

BlowfishImpl::~BlowfishImpl() = default;

void BlowfishImpl::reset()
{
    std::memset(m_feedback, 0, sizeof m_feedback);
    m_position = 0;
}

void BlowfishImpl::encrypt(const unsigned char* input, unsigned char* output, std::size_t length)
{
    BF_cfb64_encrypt(input, output, static_cast<long>(length), &m_schedule->key, m_feedback, &m_position,
                     BF_ENCRYPT);
}

void BlowfishImpl::decrypt(const unsigned char* input, unsigned char* output, std::size_t length)
{
    BF_cfb64_encrypt(input, output, static_cast<long>(length), &m_schedule->key, m_feedback, &m_position,
                     BF_DECRYPT);
}

} // namespace codec
} // namespace tamrix
