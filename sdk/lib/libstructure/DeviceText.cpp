#include "libstructure/DeviceText.h"

#include "libio/VectorDevice.h"
#include "libio/Copy.h"

#include <vector>

namespace tamrix {
namespace structure {

std::string readDeviceText(io::Device& device)
{
    std::vector<unsigned char> bytes;
    {
        io::VectorDevice sink(bytes, io::OpenMode(io::OPEN_WRITE));
        io::copy(device, sink);
    }
    return std::string(bytes.begin(), bytes.end());
}

} // namespace structure
} // namespace tamrix
