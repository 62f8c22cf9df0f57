// Integers, unsigned values, object ids and lengths on random values
// against an independent BER coder (pyasn1 under /usr/bin/python3): our
// bytes must decode to the value there, and pyasn1's bytes must be ours and
// decode to the value here.
#include "libsnmp/shims/Asn1Shims.h"
#include "libsnmp/shims/SmiShims.h"

#include "SnmpTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace tamrix {
namespace snmp {
namespace shims {
namespace {

// The checker runs under this interpreter by absolute path. SetUp skips the whole test when the
// interpreter is not executable or cannot import pyasn1.
constexpr const char* PYTHON = "/usr/bin/python3";
// Each loop round adds one case of each of five kinds, so 400 rounds give 2000 cases, all checked
// in one run of the checker.
constexpr int VALUES_PER_KIND = 400;

// Used on __FILE__ to find pyasn1_ber.py beside this source. With no slash in the path, rfind
// gives npos and substr returns the whole path.
std::string directoryOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// A lower-case hex text without blanks.
std::string plain(const std::string& spaced)
{
    std::string out;
    for (char c : spaced)
        if (c != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One line of the checker's input file: the kind tag, the value as decimal or dotted text, and our
// encoding.
struct Case {
    std::string kind;
    std::string value;
    std::string bytes; // ours, plain hex, identifier included
};

class PyAsn1RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access(PYTHON, X_OK) != 0 || std::system("/usr/bin/python3 -c 'import pyasn1' 2>/dev/null") != 0)
            GTEST_SKIP() << "python3-pyasn1 is not installed";
    }

    // Runs the checker over the cases; one output line per case.
    std::vector<std::string> check(const std::vector<Case>& cases)
    {
        // mkstemp fills in the X's and creates the file. The descriptor is closed at once and the
        // file is reopened by name with ofstream, which truncates it.
        char path[] = "/tmp/snmp-pyasn1-XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        close(fd);
        {
            std::ofstream file(path);
            for (const Case& c : cases)
                file << c.kind << ' ' << c.value << ' ' << c.bytes << '\n';
        }
        // timeout stops a hung checker after 120 seconds. Its nonzero exit status then fails the
        // pclose expectation.
        const std::string command = std::string("timeout 120 ") + PYTHON + " " + directoryOf(__FILE__) +
                                    "/pyasn1_ber.py " + path;
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (pipe) {
            char buffer[4096];
            std::size_t count = 0;
            // All standard output is read before pclose, which waits for the process and returns
            // its exit status.
            while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                output.append(buffer, count);
            EXPECT_EQ(pclose(pipe), 0);
        }
        std::vector<std::string> lines;
        std::istringstream text(output);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // The file is removed even when popen failed and no lines were read.
        unlink(path);
        return lines;
    }

    // The fixed seed makes the values, and so any failure, the same on every run.
    std::mt19937_64 random{20240519};

    // A number of a random bit width, so that every encoded length occurs.
    uint64_t number(unsigned int maxBits)
    {
        // The width is uniform in 0..maxBits, so short values are as common as long ones. For
        // example, with a width of 5, masking keeps the low 5 bits, giving 0..31, and a width of 0
        // gives 0. Width 64 is taken whole because shifting a 64-bit 1 by 64 is undefined.
        const unsigned int bits = static_cast<unsigned int>(random() % (maxBits + 1));
        const uint64_t value = random();
        return bits == 64 ? value : value & ((uint64_t(1) << bits) - 1);
    }
};

TEST_F(PyAsn1RoundTripTest, NumbersObjectIdsAndLengths)
{
    std::vector<Case> cases;
    for (int i = 0; i < VALUES_PER_KIND; ++i) {
        // Values of full 32-bit width with bit 31 set become negative here, so both signs are
        // covered.
        const int32_t i32 = static_cast<int32_t>(number(32));
        const uint32_t u32 = static_cast<uint32_t>(number(32));
        const uint64_t u64 = number(64);
        // Each case's bytes are the identifier from smi_type followed by what the value writer
        // prints.
        cases.push_back({"int", std::to_string(i32),
                         plain(test::printed(out::smi_type(data::SMI_INTEGER32)) + test::printed(out::smi_integer32(i32)))});
        cases.push_back({"uns", std::to_string(u32),
                         plain(test::printed(out::smi_type(data::SMI_UNSIGNED32)) + test::printed(out::smi_unsigned32(u32)))});
        cases.push_back({"c64", std::to_string(u64),
                         plain(test::printed(out::smi_type(data::SMI_COUNTER64)) + test::printed(out::smi_unsigned64(u64)))});

        data::ObjectId id;
        // The first arc is 0..2. The second is below 40 under roots 0 and 1, and up to 31 bits
        // wide under root 2, as BER's folding of the first two arcs into one subidentifier allows.
        id.push_back(static_cast<unsigned int>(random() % 3));
        id.push_back(static_cast<unsigned int>(id[0] == 2 ? number(31) : random() % 40));
        const std::size_t arcs = random() % 20;
        for (std::size_t a = 0; a < arcs; ++a)
            id.push_back(static_cast<unsigned int>(number(32)));
        cases.push_back({"oid", data::toString(id),
                         plain(test::printed(out::smi_type(data::SMI_OBJECT_ID)) + test::printed(out::smi_object_id(id)))});

        // Lengths around every change of form, and random ones.
        static const uint32_t EDGES[] = {0, 1, 127, 128, 255, 256, 65535};
        // The first seven rounds take the edge lengths; the rest are random up to 16 bits. 127/128
        // and 255/256 straddle BER's change from short to long form and from one to two length
        // octets.
        const uint32_t length = i < 7 ? EDGES[i] : static_cast<uint32_t>(number(16));
        std::string content;
        for (uint32_t k = 0; k < length; ++k)
            content += static_cast<char>((k * 7 + 3) & 0xFF);
        cases.push_back({"len", std::to_string(length),
                         plain(test::printed(out::smi_type(data::SMI_OCTET_STRING)) +
                               test::printed(out::smi_octet_string(content.data(), content.size())))});
    }

    const std::vector<std::string> answers = check(cases);
    // A missing or extra line would misalign every later case, so the test stops here.
    ASSERT_EQ(answers.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Each checker line is "ok " followed by pyasn1's own hex encoding. Any other line is
        // reported with the case it belongs to.
        ASSERT_EQ(answers[i].substr(0, 3), "ok ") << c.kind << " " << c.value << ": " << answers[i];
        const std::string theirs = answers[i].substr(3);
        EXPECT_EQ(theirs, c.bytes) << c.kind << " " << c.value;

        // Their bytes read back here.
        std::string spaced;
        // Starting at 2 skips the identifier, one octet for every kind here. The rest is rebuilt
        // in the spaced form that printed produces, for reading with the in:: parsers.
        for (std::size_t k = 2; k < theirs.size(); k += 2)
            spaced += theirs.substr(k, 2) + " ";
        if (c.kind == "int") {
            int32_t v = 0;
            test::parsed(spaced, in::smi_integer32(v));
            EXPECT_EQ(std::to_string(v), c.value);
        } else if (c.kind == "uns") {
            uint32_t v = 0;
            test::parsed(spaced, in::smi_unsigned32(v));
            EXPECT_EQ(std::to_string(v), c.value);
        } else if (c.kind == "c64") {
            uint64_t v = 0;
            test::parsed(spaced, in::smi_unsigned64(v));
            EXPECT_EQ(std::to_string(v), c.value);
        } else if (c.kind == "oid") {
            data::ObjectId v;
            test::parsed(spaced, in::smi_object_id(v));
            EXPECT_EQ(data::toString(v), c.value);
        } else {
            data::OctetString v;
            test::parsed(spaced, in::smi_octet_string(v));
            // For octet strings, only the decoded length is compared, since the case's value is
            // the length.
            EXPECT_EQ(std::to_string(v.size()), c.value);
        }
    }
}

} // namespace
} // namespace shims
} // namespace snmp
} // namespace tamrix
