/*
 * Exercises the configuration file reader through TestGrammar, whose values list collects what was
 * read and whose fragments counter counts fragment parses. The free tests feed text through
 * parseText and check values, line ends, comments and the exact failure text, which carries the
 * file name and the line the reader had reached. IncludeTest writes real files into a temporary
 * directory and parses them through parseFile, covering wildcard and relative includes, error
 * chains through includers, missing files and include loops. The last test shows that a file
 * stream can go back only a bounded distance.
 */
#include "libbase/tests/TempDir.h"
#include "libconfig/tests/TestGrammar.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tamrix;
using config::test::parseError;
using config::test::TestGrammar;

TEST(ConfigFile, ReadsSectionsCommentsAndAnyCase)
{
    TestGrammar grammar;
    // Mixes LF and CRLF ends, a tab-only line, comments after a tag and after a value, a '#'
    // inside quotes that stays part of the value, and keywords and tags in mixed case; </inner>
    // closes <Inner>.
    grammar.parseText("# leading comment\n"
                      "\n"
                      "   <TEST>   # tag comment\r\n"
                      "  NaMe \"a # b\"   # trailing\r\n"
                      "\t\n"
                      "  <Inner>\n"
                      "    VALUE \"x\"\n"
                      "  </inner>\n"
                      "  path \"/etc/./x/../y\"\n"
                      "</Test>\n"
                      "<test>\n"
                      "name \"last\"\n"
                      "</test>");
    // The value inside <Inner> comes back prefixed "inner:", the path value keeps its ./ and ../
    // as written, and the second <test> section appends "last" after the first section's values.
    EXPECT_EQ((std::vector<std::string>{"a # b", "inner:x", "path:/etc/./x/../y", "last"}),
              grammar.values);
}

TEST(ConfigFile, QuotedStringEscapesAndContinuation)
{
    TestGrammar grammar;
    // Each escape yields one character. A backslash before the line end joins the next line: the
    // space before the backslash is kept, the next line's leading blanks are dropped, and the line
    // end may carry extra CRs, as in backslash CR CR LF.
    grammar.parseText("<test>\n"
                      "name \"a\\tb\\n\\r\\\"\\\\c\"\n"
                      "name \"one \\\n"
                      "      two \\\r\r\n"
                      "\tthree\"\n"
                      "</test>\n");
    EXPECT_EQ((std::vector<std::string>{"a\tb\n\r\"\\c", "one two three"}), grammar.values);
}

TEST(ConfigFile, ErrorTexts)
{
    struct Case {
        const char* input;
        const char* message;
    };
    // Each message ends with the file name and the line where the reader stood when it failed. The
    // same text is reported by place: bogus inside a section is an unknown command, at top level a
    // bad directive; <other> inside <test> is an unknown section, <nosuch> at top level a bad
    // directive. A lone CR before the end of input does not end a line.
    const Case cases[] = {
        {"<test>\nname\"x\"\n</test>\n", "Name: whitespace expected, in 'test.conf' line 2"},
        {"<test>\nname \"x\" y\n</test>\n", "Name: newline expected, in 'test.conf' line 2"},
        {"<test>\nname\n</test>\n", "Name: whitespace expected, in 'test.conf' line 2"},
        {"<test>\nname \"x\\q\"\n</test>\n", "Name: Invalid escape sequence, in 'test.conf' line 2"},
        {"<test>\nname \"x\n</test>\n", "Name: String not terminated, in 'test.conf' line 2"},
        {"<test>\nname \"x", "Name: Premature EOF, in 'test.conf' line 2"},
        {"<test>\nname \"x\\\ry\"\n", "Name: Missing EOL, in 'test.conf' line 2"},
        {"<test>\nname x\n</test>\n", "Name: Quote expected, in 'test.conf' line 2"},
        {"<test>\nbogus \"x\"\n</test>\n", "unknown command  `bogus', in 'test.conf' line 2"},
        {"<test>\n</other>\n</test>\n",
         "closing tag `</other>' does not match <test> opened at line 1, in 'test.conf' line 2"},
        {"<test>\n<other>\n</test>\n",
         "unknown section  `other' inside <test> opened at line 1, in 'test.conf' line 2"},
        {"<test>\n<inner >\n</test>\n", "illegal section name, in 'test.conf' line 2"},
        // An unclosed section is a hard failure at its end, not a rewind to
        // the next alternative.
        {"\n<test>\nname \"x\"\n", "<test> opened at line 2 is not closed, in 'test.conf' line 4"},
        {"<test>\n<inner>\nvalue \"v\"\n</test>\n",
         "closing tag `</test>' does not match <inner> opened at line 2, in 'test.conf' line 4"},
        {"<test>\n= x\n</test>\n", "keyword expected, in 'test.conf' line 2"},
        {"\n\nbogus line\n", "bad directive `bogus', in 'test.conf' line 3"},
        {"<nosuch>\n", "bad directive `<nosuch>', in 'test.conf' line 1"},
        {"= x\n", "directive expected, in 'test.conf' line 1"},
        {"<test>\nname \"x\"\r", "Name: newline expected, in 'test.conf' line 2"},
        {"include\"x\"\n", "Include: whitespace expected, in 'test.conf' line 1"},
    };
    // The input is streamed into the failure output so a mismatch names its case.
    for (const Case& c : cases)
        EXPECT_EQ(c.message, parseError(c.input)) << c.input;
}

TEST(ConfigFile, LastLineWithoutLineFeedAndEmptyInput)
{
    TestGrammar grammar;
    // The final closing tag has no line feed after it and still closes the section.
    grammar.parseText("<test>\nname \"x\"\n</test>");
    EXPECT_EQ(std::vector<std::string>{"x"}, grammar.values);

    TestGrammar empty;
    empty.parseText("");
    // Empty input runs no fragment parse, while input of only comments and blank lines runs one,
    // so the counter tells the two apart.
    EXPECT_EQ(0, empty.fragments);
    TestGrammar comments;
    comments.parseText("# only\n\n   # comments\n\n");
    EXPECT_EQ(1, comments.fragments);
    // filename() is empty again once parseText has returned.
    EXPECT_TRUE(comments.filename().empty());
}

TEST(ConfigFile, HundredThousandBlankLines)
{
    std::string text = "<test>\n";
    for (int i = 0; i < 100000; ++i)
        text += (i % 3 == 0) ? "  # c\r\n" : "\n";
    text += "name \"x\"\n</test>\n";
    for (int i = 0; i < 100000; ++i)
        text += "\n";
    text += "bogus\n";
    EXPECT_EQ("bad directive `bogus', in 'test.conf' line 200004", parseError(text));
}

// Fixture that parses files under a temporary directory; expected messages build their paths with
// dir.path so they match the paths the reader reports.
class IncludeTest : public ::testing::Test {
protected:
    // Returns "" on success, after copying the collected values out when values is given, or the
    // ParseFailed message; after a failure too, the grammar's filename() must be empty.
    std::string parse(const std::string& file, std::vector<std::string>* values = nullptr)
    {
        TestGrammar grammar;
        try {
            grammar.parseFile(io::Path(dir.path(file)));
        } catch (const io::ParseFailed& e) {
            EXPECT_TRUE(grammar.filename().empty());
            return e.message();
        }
        if (values != nullptr)
            *values = grammar.values;
        return std::string();
    }

    base::test::TempDir dir{"libconfig"};
};

// *.conf expands in byte order, so B (0x42) comes before a and b, and skip.txt is left out;
// INCLUDE matches in any case. sub/one.conf names two.conf relative to its own directory, and
// including it twice reads two.conf twice, since a repeat that is not a loop is allowed.
TEST_F(IncludeTest, RelativeAndWildcardIncludesInByteOrder)
{
    dir.run("mkdir -p conf.d sub");
    dir.write("main.conf", "<test>\nname \"main\"\n</test>\n"
                           "INCLUDE \"conf.d/*.conf\"\n"
                           "include \"sub/one.conf\"\n"
                           "include \"sub/one.conf\"\n");
    dir.write("conf.d/b.conf", "<test>\nname \"b\"\n</test>\n");
    dir.write("conf.d/a.conf", "<test>\nname \"a\"\n</test>\n");
    dir.write("conf.d/B.conf", "<test>\nname \"B\"\n</test>\n");
    dir.write("conf.d/skip.txt", "junk\n");
    dir.write("sub/one.conf", "include \"two.conf\"\n");
    dir.write("sub/two.conf", "<test>\nname \"two\"\n</test>");
    std::vector<std::string> values;
    EXPECT_EQ("", parse("main.conf", &values));
    EXPECT_EQ((std::vector<std::string>{"main", "B", "a", "b", "two", "two"}), values);
}

TEST_F(IncludeTest, NestedErrorPositions)
{
    dir.write("a.conf", "# a\n\ninclude \"b.conf\"\n");
    dir.write("b.conf", "<test>\n\n\nbogus \"x\"\n</test>\n");
    // The error names b.conf at the failing line, then the file and line of the include that
    // reached it.
    EXPECT_EQ("unknown command  `bogus', in '" + dir.path("b.conf") + "' line 4, included from '" +
                  dir.path("a.conf") + "' line 3",
              parse("a.conf"));
}

TEST_F(IncludeTest, MissingFilesAndPatterns)
{
    // A file that cannot be opened reports the system error text after the path.
    EXPECT_EQ("Could not open '" + dir.path("none.conf") + "': open: No such file or directory",
              parse("none.conf"));
    dir.write("a.conf", "\ninclude \"nothing/*.conf\"\n");
    // A pattern that matches nothing gives no system error text but does add the including file
    // and line.
    EXPECT_EQ("Could not open '" + dir.path("nothing/*.conf") + "', included from '" +
                  dir.path("a.conf") + "' line 2",
              parse("a.conf"));

    // A directory opens but cannot be read: refused where it is named.
    dir.run("mkdir -p sub");
    // The message gives the directory's path and "Is a directory"; when it is included, the
    // includer's line follows.
    EXPECT_EQ("Could not open '" + dir.path("sub") + "': Is a directory", parse("sub"));
    dir.write("d.conf", "include \"sub\"\n");
    EXPECT_EQ("Could not open '" + dir.path("sub") + "': Is a directory, included from '" + dir.path("d.conf") +
                  "' line 1",
              parse("d.conf"));
}

TEST_F(IncludeTest, IncludeLoops)
{
    dir.write("self.conf", "include \"self.conf\"\n\n<test>\n</test>\n");
    // The loop is reported in the file holding the looping include, at the line the reader had
    // reached past that include and the blank line after it, and no includer is named since
    // self.conf is the outermost file.
    EXPECT_EQ("Include loop detected, in '" + dir.path("self.conf") + "' line 3", parse("self.conf"));

    dir.write("x.conf", "include \"y.conf\"\n");
    dir.write("y.conf", "include \"x.conf\"\n");
    EXPECT_EQ("Include loop detected, in '" + dir.path("y.conf") + "' line 2, included from '" +
                  dir.path("x.conf") + "' line 1",
              parse("x.conf"));

    // The same file under another name: found by device and inode.
    ASSERT_EQ(0, ::symlink(dir.path("link.conf").c_str(), dir.path("alias.conf").c_str()));
    dir.write("link.conf", "include \"alias.conf\"\n");
    EXPECT_EQ("Include loop detected, in '" + dir.path("link.conf") + "' line 2", parse("link.conf"));
}

TEST_F(IncludeTest, IncludeInsideSectionIsAKeyword)
{
    dir.write("a.conf", "<test>\ninclude \"b.conf\"\n</test>\n");
    // Inside a section, include is looked up as a keyword of that section and is unknown there; it
    // works as a directive at top level.
    EXPECT_EQ("unknown command  `include', in '" + dir.path("a.conf") + "' line 2", parse("a.conf"));
}

TEST(ConfigFile, LongLookBackIsAPositionedFailure)
{
    // The blanks after a closing tag are more than a file stream keeps for
    // rewinding once the tag turns out to be followed by other text.
    base::test::TempDir dir("libconfig");
    // Twice REWIND_LIMIT blanks keep the run well past the limit; the text after x is never
    // reached.
    const std::string file = dir.write(
        "long.conf", "<test>\n</test>" + std::string(2 * TestGrammar::REWIND_LIMIT, ' ') + "x\n</test>\n");
    TestGrammar grammar;
    try {
        grammar.parseFile(io::Path(file));
        // Reaching here means the file parsed, which the test counts as a failure.
        FAIL() << "parsed";
    } catch (const io::ParseFailed& e) {
        EXPECT_EQ("Rewind limit exceeded, in '" + file + "' line 2", e.message());
    }
}
