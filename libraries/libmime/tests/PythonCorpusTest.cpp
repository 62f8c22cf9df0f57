// Compares the parser with Python's email package over a corpus of mails
// that Python builds at test time (mime_corpus.py beside this file): part
// count, content types, file names, decoded bodies, preambles and epilogues.
// Where the two parsers follow different rules on malformed input, the case
// is named below with the rule of each side.
#include "MimeTestSupport.h"

#include "libbase/StringTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tamrix;
using namespace tamrix::mime_test;

namespace {

const char* const PYTHON = "/usr/bin/python3";
const unsigned int CORPUS_SIZE = 300;
// The mails of rare forms or that break a rule, written after the random
// ones.
const unsigned int SPECIAL_CASES = 8;
// Generating the corpus takes about two seconds.
const unsigned int PYTHON_TIME_LIMIT = 120;

std::string sourceDirectory()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/'));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string hexOf(const std::string& bytes)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 15]);
    }
    return out;
}

// One entity as both sides describe it; values in hex, "-" for none.
struct Row {
    std::string contentType;
    std::string filename;
    std::string body;
    std::string preamble;
    std::string epilogue;

    std::string text() const
    {
        return contentType + " name=" + filename + " body=" + body.substr(0, 80) +
               " preamble=" + preamble + " epilogue=" + epilogue;
    }
};

void describe(const mime::Entity& entity, std::vector<Row>& rows)
{
    Row row;
    row.contentType = entity.contentType();
    const std::string name = entity.filename();
    row.filename = name.empty() ? "-" : hexOf(name);
    row.body = "-";
    row.preamble = "-";
    row.epilogue = "-";
    const bool container = entity.numParts() > 0 || row.contentType.compare(0, 10, "multipart/") == 0;
    if (container) {
        row.preamble = hexOf(entity.preamble());
        row.epilogue = hexOf(entity.postamble());
    } else if (row.contentType.compare(0, 8, "message/") != 0) {
        row.body = hexOf(decodedBody(entity));
    }
    rows.push_back(row);
    for (unsigned int i = 0; i < entity.numParts(); ++i)
        describe(entity.part(i), rows);
}

std::vector<Row> expected(const std::string& text, std::string& caseName)
{
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    caseName = line.substr(5);
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        base::splitString(line, fields, "\t", base::BitFlags<base::SplitStringOptions>());
        EXPECT_EQ(5u, fields.size()) << line;
        if (fields.size() != 5)
            continue;
        rows.push_back(Row{fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return rows;
}

class PythonCorpusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/libmime-corpus-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_dir = name;
    }

    void TearDown() override
    {
        ::nftw(m_dir.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); },
               16, FTW_DEPTH | FTW_PHYS);
    }

    std::string m_dir;
};

// A multipart whose closing delimiter is missing ends with the data. Python
// takes the last line end of the data for the line break of a delimiter
// that never comes and drops it from the last part's body (or from the
// epilogue of a nested multipart that ends the data); this parser keeps it,
// because only a delimiter that follows takes a line break away.
bool onlyLastLineEndKept(const std::string& mine, const std::string& python)
{
    return mine == python + "0d0a" || mine == python + "0a";
}

// The cases in which the two parsers follow different rules on purpose; each
// checks that the difference is exactly the one named.
bool namedDifference(const std::string& caseName, const std::vector<Row>& python, const std::vector<Row>& mine)
{
    if (caseName == "close-with-blanks") {
        // "--frontier--" and blanks: Python reads the blanks as transport
        // padding and closes the multipart, the rest being the epilogue.
        // This parser takes only "--" right after the boundary as the close,
        // so the line is an ordinary delimiter and the rest a further part
        // (without a header: text/plain).
        return mine.size() == python.size() + 1 && mine[0].epilogue.empty() &&
               mine.back().contentType == "text/plain" && mine.back().body == python[0].epilogue;
    }
    if (caseName == "boundary-prefix-line") {
        // A body line that begins with "--" and the whole boundary followed by
        // other text: Python wants nothing but blanks after the boundary; this
        // parser compares the boundary with the beginning of the line only
        // (as RFC 2046 tells implementors to), so the line is a delimiter and
        // the first part is split in two.
        return mine.size() == python.size() + 1 && mine[1].body == hexOf("first") &&
               mine[2].body == hexOf("more\r\n") && mine[3].body == python[2].body;
    }
    return false;
}

} // namespace

TEST_F(PythonCorpusTest, ParsesLikePythonsEmailPackage)
{
    if (::access(PYTHON, X_OK) != 0)
        GTEST_SKIP() << PYTHON << " is not installed";
    const std::string script = sourceDirectory() + "/mime_corpus.py";
    ASSERT_EQ(0, ::access(script.c_str(), R_OK)) << script;
    const std::string command = "timeout " + std::to_string(PYTHON_TIME_LIMIT) + " " + PYTHON + " " + script +
                                " " + m_dir + " " + std::to_string(CORPUS_SIZE);
    ASSERT_EQ(0, std::system(command.c_str())) << command;

    unsigned int compared = 0;
    unsigned int keptLineEnds = 0;
    unsigned int differences = 0;
    for (unsigned int number = 0; number < CORPUS_SIZE + SPECIAL_CASES; ++number) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "/mail-%03u", number);
        const std::string data = readFile(m_dir + stem + ".eml");
        std::string caseName;
        const std::vector<Row> python = expected(readFile(m_dir + stem + ".expect"), caseName);
        ASSERT_FALSE(data.empty()) << stem;

        mime::Email email = parsed(data);
        unsigned int keptLineEnd = 0;
        std::vector<Row> mine;
        describe(email, mine);
        EXPECT_EQ(data, readAll(email.rawDevice())) << stem;
        ++compared;
        if (namedDifference(caseName, python, mine)) {
            ++differences;
            continue;
        }
        ASSERT_EQ(python.size(), mine.size()) << stem << " (" << caseName << ")";
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const std::string where = std::string(stem) + " (" + caseName + ") entity " + std::to_string(i);
            EXPECT_EQ(python[i].contentType, mine[i].contentType) << where;
            EXPECT_EQ(python[i].filename, mine[i].filename) << where;
            EXPECT_EQ(python[i].preamble, mine[i].preamble) << where;
            const bool missingClose = caseName.compare(0, 13, "missing-close") == 0;
            for (auto field : {&Row::body, &Row::epilogue}) {
                if (python[i].*field == mine[i].*field)
                    continue;
                if (missingClose && keptLineEnd == 0 && onlyLastLineEndKept(mine[i].*field, python[i].*field)) {
                    ++keptLineEnd;
                    continue;
                }
                ADD_FAILURE() << where << "\n python: " << python[i].text() << "\n mine:   " << mine[i].text();
            }
        }
        keptLineEnds += keptLineEnd;
    }
    EXPECT_EQ(CORPUS_SIZE + SPECIAL_CASES, compared);
    EXPECT_EQ(2u, differences);
    std::printf("compared %u mails; %u with the last line end kept before a missing closing delimiter, "
                "%u with a named difference of rules\n",
                compared, keptLineEnds, differences);
}
