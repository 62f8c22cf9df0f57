// One descriptor the process keeps in reserve, so that an accept loop that
// finds every other one taken can give this one up for a moment: it then
// accepts the connection waiting in the backlog and refuses it at once,
// instead of leaving the client waiting there with no answer. The reserve
// is a socket that is never used. Not locked: one accept loop owns it.
#pragma once

namespace tamrix {
namespace server {

class SpareDescriptor {
public:
    // Holds none.
    SpareDescriptor();
    ~SpareDescriptor();
    SpareDescriptor(const SpareDescriptor&) = delete;
    SpareDescriptor& operator=(const SpareDescriptor&) = delete;

    bool held() const { return m_fd >= 0; }
    // Closes the one held, if any.
    void release();
    // Takes one when none is held; keeps none, quietly, while the process
    // has none left.
    void take();

private:
    int m_fd;
};

} // namespace server
} // namespace tamrix
