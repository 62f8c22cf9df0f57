// A block record as a grammar element, so that the enclosing block can run
// it behind its context ("<SenderIp>: ..."): parse() hands the stream and
// the block's opening to the record's own parse. Holds a reference to the
// record only.
#pragma once

#include "libconfig/OpenSection.h"
#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

template <class Block>
class block_shim : public io::input_shim {
public:
    block_shim(Block& block, const tamrix::config::input_shims::open_section& open) : m_block(block), m_open(open)
    {
    }
    void parse(io::InputStream& stream) const override { m_block.parse(stream, m_open); }

private:
    Block& m_block;
    tamrix::config::input_shims::open_section m_open;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
