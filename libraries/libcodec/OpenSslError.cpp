/*
 * Reads the calling thread's OpenSSL error queue as text and then clears it, even when no memory
 * BIO can be made.
 */
#include "libcodec/OpenSslError.h"

#include <openssl/bio.h>
#include <openssl/err.h>

namespace tamrix {
namespace codec {

std::string openSslReason()
{
    // Peeking takes the most recent error without removing it; ERR_clear_error then drops the
    // whole queue.
    const unsigned long code = ERR_peek_last_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    return reason ? reason : "";
}

std::string openSslErrorQueue()
{
    std::string text;
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) {
        ERR_clear_error();
        return text;
    }
    ERR_print_errors(bio);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    if (length > 0)
        text.assign(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    ERR_clear_error();
    return text;
}

} // namespace codec
} // namespace tamrix
