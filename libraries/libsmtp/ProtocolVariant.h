// The protocol variant of an SMTP session as flag bits (EHLO, TLS, AUTH) and
// its RFC 3848 text: "SMTP" or "ESMTP", then "S" for TLS and "A" for AUTH.
// Nothing fails.
#pragma once

#include "libbase/BitFlags.h"

#include <string>

namespace tamrix {
namespace smtp {

enum ProtocolVariantFlags {
    VARIANT_ESMTP = 0, // greeted with EHLO
    VARIANT_TLS = 1,   // switched to TLS
    VARIANT_AUTH = 2   // authenticated
};

using ProtocolVariant = base::BitFlags<ProtocolVariantFlags, 32>;

std::string toString(const base::BitFlags<ProtocolVariantFlags, 32>& variant);

} // namespace smtp
} // namespace tamrix
