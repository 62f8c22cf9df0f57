/*
 * Copies every byte a device yields into one string through a write-only string sink.
 */
#include "libstructure/DeviceText.h"

#include "libio/Copy.h"
#include "libio/StringDevice.h"

namespace tamrix {
namespace structure {

std::string readDeviceText(io::Device& device)
{
    std::string text;
    {
        // The inner scope ends the sink before the string is returned.
        io::StringDevice sink(text, io::OpenMode(io::OPEN_WRITE));
        io::copy(device, sink);
    }
    return text;
}

} // namespace structure
} // namespace tamrix
