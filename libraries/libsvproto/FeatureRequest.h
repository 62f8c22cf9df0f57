// The feature request (type 7): asks for the features of one address. Only
// relayed by the engine's local proxy.
#pragma once

#include "libsvproto/MailAddress.h"
#include "libsvproto/Request.h"

namespace tamrix {
namespace svproto {

class FeatureRequest : public Request {
public:
    FeatureRequest();
    ~FeatureRequest() override;

    // 407: the address whose features are asked for
    MailAddress address;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
