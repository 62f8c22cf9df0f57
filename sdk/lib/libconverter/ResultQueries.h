// Queries over converter results and their tree shared by the engine and
// the rules: the content types of a result, bounded copies of a part's
// bytes into a DeviceBuffer, the text of a part as the rules see it, and
// the first similarity code of a subtree that is not an image code. Walks
// use an explicit stack, so no depth of tree exhausts the thread's stack.
// Read failures of the buffers pass through; a node without a result is the
// assertion failure "p != 0".
#pragma once

#include "libconverter/ConverterResult.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace converter {

class DeviceBuffer;

// The content type of the result's first buffer; "" when it has none.
std::string getContentType(const ConverterResult& result);
// The content type of the result's entity (which it must have).
std::string getEntityContentType(const ConverterResult& result);

// Reads the buffer's device into the device buffer; the number of bytes
// taken in.
std::uint64_t copyToBuffer(DeviceBuffer& deviceBuffer, const IoBuffer& ioBuffer);
// The same for the result's first buffer; 0, the device buffer untouched,
// when there is none.
std::uint64_t copyToBuffer(DeviceBuffer& deviceBuffer, const ConverterResult& result);

// The text of a part as the rules see it: for an HTML part the visible text
// that its HTML converter made (the converter node's first "text/plain"
// buffer), else the part's own first buffer (the raw HTML when no HTML
// converter ran). The number of bytes taken in.
std::uint64_t extractHtml(DeviceBuffer& deviceBuffer, const ResultNode& node);

// The first similarity code, in pre-order and set order, that is not an
// extended image code, with the REPORTED_SIZE of its node when the node has
// one (size is left alone otherwise). False, both left alone, when there is
// none.
bool findFirstNonExtSimcode(const ResultNode& node, sdkbase::Fingerprint& code, std::uint64_t& size);

} // namespace converter
} // namespace tamrix
