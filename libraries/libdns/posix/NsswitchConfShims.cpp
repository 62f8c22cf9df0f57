/*
 * Parses the name-service switch file line by line until parsing reaches the end of input. A
 * hosts: line writes its order letters into the lookup string of the ResolvConf being filled, and
 * every other line is skipped.
 */
#include "libdns/posix/NsswitchConfShims.h"

#include "libdns/Shims.h"
#include "libio/InputShims.h"

#include <vector>

namespace tamrix {
namespace dns {

namespace {

const hws_shim blanks(1);

io::input_shims::sequence_of make_word_shim(std::string& target)
{
    // Brackets, "!" and "=" let a status action such as [NOTFOUND=return] read as one word, which
    // orderLetters then ignores.
    return io::input_shims::sequence_of(target, "A-Za-z[]!=", 1, MAX_RESOLVER_FILE_SIZE);
}

} // namespace

void nsswitch_conf_shim::parse(io::InputStream& stream) const
{
    const nsswitch_conf_hosts_shim hosts(m_target.lookup);
    const io::input_shims::alternate line(hosts, skip_line);
    io::input_shims::kleene(line).parse(stream);
    io::input_shims::eof.parse(stream);
}

void nsswitch_conf_hosts_shim::parse(io::InputStream& stream) const
{
    io::input_shims::literal("hosts:").parse(stream);
    blanks.parse(stream);
    std::vector<std::string> words;
    io::input_shims::list_shim(words, make_word_shim, blanks).parse(stream);
    eol.parse(stream);
    const std::string letters = orderLetters(words, "dns", "files");
    if (!letters.empty())
        m_target = letters;
}

} // namespace dns
} // namespace tamrix
