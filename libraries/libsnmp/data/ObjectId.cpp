/*
 * Builds object identifiers from dotted decimal text or by appending arcs to a parent, and writes
 * them back as dotted text.
 */
#include "libsnmp/data/ObjectId.h"

#include "libbase/Convert.h"

namespace tamrix {
namespace snmp {
namespace data {

ObjectId toObjectId(const ObjectId& id, unsigned int arc)
{
    ObjectId result(id);
    result.push_back(arc);
    return result;
}

ObjectId toObjectId(const std::string& text)
{
    ObjectId result;
    std::string::size_type start = 0;
    for (;;) {
        // Each piece runs from start to the next dot, or to the end for the last piece, so "1.3.6"
        // gives 1, 3 and 6; failures of base::strtoi propagate.
        const std::string::size_type dot = text.find('.', start);
        const std::string piece = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        result.push_back(base::strtoi<unsigned int>(piece, 10));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return result;
}

ObjectId toObjectId(const ObjectId& prefix, const std::string& text)
{
    ObjectId result(prefix);
    const ObjectId tail = toObjectId(text);
    // A prefix of 1.3 with the text "6.1" gives 1.3.6.1.
    result.insert(result.end(), tail.begin(), tail.end());
    return result;
}

std::string toString(const ObjectId& id)
{
    std::string text;
    // Dots go only between arcs, so the empty id gives "" and {1, 3} gives "1.3".
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i)
            text += '.';
        text += std::to_string(id[i]);
    }
    return text;
}

} // namespace data
} // namespace snmp
} // namespace tamrix
