// A waitable around a bare descriptor that somebody else owns (destroying it
// closes nothing), waited on through a given wait, another waitable's wait,
// or the process-wide thread-blocking one. Built without a descriptor it
// holds -1.
#pragma once

#include "libnet/Waitable.h"

namespace tamrix {
namespace net {

class DefaultWaitable : public Waitable {
public:
    DefaultWaitable();
    explicit DefaultWaitable(int fd);
    DefaultWaitable(int fd, Wait& wait);
    DefaultWaitable(int fd, Waitable& other);
    ~DefaultWaitable() override;

    int handle() const override { return m_fd; }

private:
    int m_fd;
};

} // namespace net
} // namespace tamrix
