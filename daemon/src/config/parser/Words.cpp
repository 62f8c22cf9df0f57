#include "config/parser/Words.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string readLetters(io::InputStream& stream)
{
    std::string word;
    stream >> io::input_shims::sequence_of(word, "A-Za-z", 0, io::UNBOUNDED);
    return lowerCase(word);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
