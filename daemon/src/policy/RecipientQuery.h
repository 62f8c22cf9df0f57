// The policy question whether mail to a recipient is accepted. Given the
// recipient's address; answers true for a valid recipient. Throws a
// debug::Exception when the answering service fails.
#pragma once

#include "libnet/EmailAddress.h"
#include "policy/Query.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class RecipientQuery : public virtual Query {
public:
    ~RecipientQuery() override;

    virtual bool isValidRecipient(const net::EmailAddress& recipient) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
