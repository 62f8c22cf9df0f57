// A block record as a grammar element, so that the enclosing block can run
// it behind its context ("<SenderIp>: ..."): parse() hands the stream to
// the record's own parse. Holds a reference to the record only.
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

template <class Block>
class block_shim : public io::input_shim {
public:
    explicit block_shim(Block& block) : m_block(block) {}
    void parse(io::InputStream& stream) const override { m_block.parse(stream); }

private:
    Block& m_block;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
