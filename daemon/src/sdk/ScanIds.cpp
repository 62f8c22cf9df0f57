#include "sdk/ScanIds.h"

namespace tamrix {
namespace sorvane {
namespace sdk {

std::string freezeIdFromScanId(const std::string& scanId, const std::string& idPrefix)
{
    // A prefix that holds "/" itself would otherwise leave part of it on the
    // freeze id, and the fridge names its files after that id.
    const std::string origin = idPrefix + "/";
    if (scanId.compare(0, origin.size(), origin) == 0)
        return scanId.substr(origin.size());
    const std::string::size_type slash = scanId.find('/');
    if (slash != std::string::npos)
        return scanId.substr(slash + 1);
    const std::string::size_type colons = scanId.find("::");
    if (colons != std::string::npos)
        return scanId.substr(colons + 2);
    return scanId;
}

std::string detailFromId(const std::string& id)
{
    const std::string::size_type last = id.rfind('/');
    if (last == std::string::npos || last == 0)
        return std::string();
    const std::string::size_type before = id.rfind('/', last - 1);
    if (before == std::string::npos)
        return std::string();
    const std::string fields = id.substr(before + 1);
    std::string::size_type start = 0;
    while (start < fields.size()) {
        const std::string::size_type end = fields.find_first_of("-/", start);
        const std::string token = fields.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!token.empty() && token != "0")
            return token;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::string();
}

} // namespace sdk
} // namespace sorvane
} // namespace tamrix
