// The HTML converter's words against html5lib's: generated documents that
// both tree builders read alike (html, head, body and tbody written, only
// accepted nestings, no styles or scripts); the words of the converter's
// text must be html5lib's text words outside TITLE and STYLE, in order.
#include "ConverterKit.h"

#include "libbase/Ascii.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libconverter/HtmlConverter.h"
#include "libhtml/tests/DocumentGenerator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::converter;
using namespace tamrix::converter_test;

namespace {

constexpr int PEER_DOCUMENTS = 300;
// html5lib over a few hundred documents on a loaded machine.
constexpr double PEER_SECONDS = 120.0;

std::string wordsOfText(const std::string& text)
{
    std::string words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && base::ascii::isSpace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !base::ascii::isSpace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            words += (words.empty() ? "" : " ") + text.substr(start, i - start);
    }
    return words;
}

} // namespace

TEST(HtmlConverterPeersTest, WordsAgreeWithHtml5lib)
{
    html::test::DocumentGenerator generator(2718);
    std::vector<std::string> docs;
    for (int i = 0; i < PEER_DOCUMENTS; ++i)
        docs.push_back(generator.acceptedDocument());

    test::PythonPeer peer("html5lib-words");
    const std::string inputPath = peer.dir().path("docs");
    const std::string outputPath = peer.dir().path("words");
    {
        std::ofstream input(inputPath, std::ios::binary);
        for (std::size_t i = 0; i < docs.size(); ++i)
            input << (i ? std::string(1, '\0') : std::string()) << docs[i];
    }
    test::PythonPeer::Options options;
    options.name = "html5lib";
    options.modules = "python3-html5lib";
    options.readyPrefix = "DONE ";
    options.readyPort = false;
    options.startSeconds = PEER_SECONDS;
    if (!peer.start(test::PythonPeer::besideSource(__FILE__, "html5lib_words.py"), {inputPath, outputPath},
                    options))
        GTEST_SKIP() << peer.failure();
    peer.stop();

    std::ifstream output(outputPath, std::ios::binary);
    std::vector<std::string> expected;
    for (std::string line; std::getline(output, line);)
        expected.push_back(line);
    ASSERT_EQ(docs.size(), expected.size());

    ConverterKit kit;
    HtmlConverter converter(false);
    kit.equip(converter);
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const base::UniquePtr<ConverterResult> result = kit.convert(converter, docs[i]);
        ASSERT_EQ(expected[i], wordsOfText(bufferText(*result->ioBuffers().front()))) << "document: " << docs[i];
    }
}
