// The common loop of the blacklist blocks: given a stream just after a
// block's opening tag line, reads a keyword (letters, digits, "-", "/", "<",
// ">", lower-cased) at the start of each line and hands it to the block,
// until the block reports its closing tag. The end of input and another
// block's closing tag fail as in open_section; a line without a keyword is
// MatchFailed "keyword expected"; the enclosing block makes it hard and puts
// its description in front. Also the shared pieces of the blocks: a nested
// block read behind its tag line, and the failure "invalid keyword
// `<keyword>'" (a tag " inside <name> opened at line <n>").
#pragma once

#include "libconfig/OpenSection.h"
#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class keyword_block : public io::input_shim {
public:
    ~keyword_block() override;
    void parse(io::InputStream& stream) const override;

    // Handles one lower-case keyword with the stream just after it; true
    // when it was the block's closing tag and the block is complete.
    virtual bool parseKeyword(const std::string& keyword, io::InputStream& stream) const = 0;

    // The rest of a tag line, then the body, all hard and described.
    static void parseNested(io::InputStream& stream, const io::input_shim& body, const std::string& description);
    // The rest of a line that ends the block or holds a lone word, hard and
    // described ("</SenderIps>", "Default").
    static void parseLineEnd(io::InputStream& stream, const std::string& description);

protected:
    // As open_section::refuseWord, for this block.
    [[noreturn]] void invalidKeyword(const std::string& keyword) const;

    // name: the tag's name ("senderips"); openedAt: the line of its opening
    // tag.
    keyword_block(const std::string& name, unsigned int openedAt);

private:
    tamrix::config::input_shims::open_section m_open;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
