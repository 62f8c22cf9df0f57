/*
 * Parses the host configuration file as a repetition of lines up to the end of input. Each line is
 * either an order line or a skipped line, and an order line writes its letters into the lookup
 * string of the ResolvConf being filled.
 */
#include "libdns/posix/HostConfShims.h"

#include "libdns/Shims.h"
#include "libio/InputShims.h"

#include <vector>

namespace tamrix {
namespace dns {

namespace {

// At least one blank must follow "order", so a line such as "orderbind" is not an order line and
// is skipped.
const hws_shim blanks(1);

io::input_shims::sequence_of make_word_shim(std::string& target)
{
    return io::input_shims::sequence_of(target, "A-Za-z", 1, MAX_RESOLVER_FILE_SIZE);
}

// Optional blanks, a comma, optional blanks.
class comma_shim : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override
    {
        hws.parse(stream);
        io::input_shims::literal(",").parse(stream);
        hws.parse(stream);
    }
};

const comma_shim comma;

} // namespace

void host_conf_shim::parse(io::InputStream& stream) const
{
    const host_conf_order_shim order(m_target.lookup);
    const io::input_shims::alternate line(order, skip_line);
    io::input_shims::kleene(line).parse(stream);
    io::input_shims::eof.parse(stream);
}

void host_conf_order_shim::parse(io::InputStream& stream) const
{
    io::input_shims::caseliteral("order").parse(stream);
    blanks.parse(stream);
    std::vector<std::string> words;
    io::input_shims::list_shim(words, make_word_shim, comma).parse(stream);
    eol.parse(stream);
    const std::string letters = orderLetters(words, "bind", "hosts");
    // A line without bind or hosts keeps the earlier order, and a later order line replaces an
    // earlier one.
    if (!letters.empty())
        m_target = letters;
}

} // namespace dns
} // namespace tamrix
