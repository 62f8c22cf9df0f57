/*
 * Builds the RFC 3848 protocol name from the variant bits. For example, EHLO plus TLS plus AUTH
 * gives "ESMTPSA", and HELO alone gives "SMTP".
 */
#include "libsmtp/ProtocolVariant.h"

namespace tamrix {
namespace smtp {

std::string toString(const base::BitFlags<ProtocolVariantFlags, 32>& variant)
{
    std::string text = variant.isSet(VARIANT_ESMTP) ? "ESMTP" : "SMTP";
    if (variant.isSet(VARIANT_TLS))
        text += 'S';
    if (variant.isSet(VARIANT_AUTH))
        text += 'A';
    return text;
}

} // namespace smtp
} // namespace tamrix
