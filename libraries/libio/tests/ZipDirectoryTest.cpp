/*
 * Tests ZipDirectory listings against unzip. Archives are built with the zip command in the
 * scratch directory, zipinfo parses unzip -Z output into Rows, and list reads the same bytes
 * through a CheckedDevice with a chosen ScanMethod while checking that the scan never reads or
 * seeks past the end. The cases cover the central directory, fallback to local headers on cut
 * archives, data descriptors, trailing comments, tiny archives and the name-length cut. Names
 * longer than MAX_NAME_LENGTH are cut on both sides before comparing.
 */
#include "ScratchDir.h"

#include "libbase/DateTime.h"
#include "libbase/Timezone.h"
#include "libio/MemoryDevice.h"
#include "libio/ZipDirectory.h"
#include "libio/ZipNoCentralDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

// A view of the archive bytes that notes any read or seek past their end.
class CheckedDevice : public MemoryDevice {
public:
    explicit CheckedDevice(const std::string& bytes) : MemoryDevice(bytes) {}

    std::size_t read(void* buffer, std::size_t size) override
    {
        // A read is flagged when it asks for more bytes than remain, even though MemoryDevice
        // would return fewer.
        if (position() + size > this->size())
            overreach = true;
        return MemoryDevice::read(buffer, size);
    }

    std::int64_t seek(std::int64_t offset, SeekReference origin) override
    {
        const std::int64_t result = MemoryDevice::seek(offset, origin);
        // Seeking exactly to the end is allowed; only a position beyond it counts.
        if (result > static_cast<std::int64_t>(size()))
            overreach = true;
        return result;
    }

    bool overreach = false;
};

// One member as zipinfo shows it, or as the directory lists it.
struct Row {
    std::uint64_t size;
    std::uint64_t compressedSize;
    std::string time;
    std::string name;

    bool operator==(const Row& other) const
    {
        return size == other.size && compressedSize == other.compressedSize && time == other.time &&
               name == other.name;
    }
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name.substr(0, 40) << " (" << row.name.size() << ") " << row.size << "/"
               << row.compressedSize << " " << row.time;
}

// Truncates a name to the length ZipDirectory reports, so the full names from unzip compare equal
// to the directory's.
Row cut(Row row)
{
    if (row.name.size() > ZipDirectory::MAX_NAME_LENGTH)
        row.name.resize(ZipDirectory::MAX_NAME_LENGTH);
    return row;
}

// What local headers show of members whose sizes went to data descriptors:
// no compressed size, and no size either when the input was streamed.
std::vector<Row> localView(std::vector<Row> rows, bool streamed)
{
    for (Row& row : rows) {
        // Local headers of these members hold zeros where the sizes would be, so the expected rows
        // carry zeros too.
        row.compressedSize = 0;
        if (streamed)
            row.size = 0;
    }
    return rows;
}

class ZipDirectoryTest : public io_test::ScratchDir {
protected:
    void run(const std::string& command)
    {
        // Runs the command with the scratch directory as the working directory, so archives hold
        // relative member names.
        ASSERT_EQ(std::system(("cd " + dir() + " && " + command).c_str()), 0) << command;
    }

    std::string read(const std::string& name)
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }

    // The members of the archive in unzip's view, names cut as ours are.
    std::vector<Row> zipinfo(const std::string& name)
    {
        std::vector<Row> rows;
        FILE* pipe = ::popen(("unzip -Z -l -T " + path(name)).c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "popen";
            return rows;
        }
        std::string output;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << output;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string permissions, version, os, flags, method, time;
            Row row;
            // Header and total lines fail the field parse or lack the 15-character YYYYMMDD.HHMMSS
            // time, and are skipped.
            if (!(fields >> permissions >> version >> os >> row.size >> flags >>
                  row.compressedSize >> method >> time) ||
                time.size() != 15 || time[8] != '.')
                continue;
            row.time = time;
            // Skips the single space after the time, so a name keeps any spaces it contains.
            fields.get();
            std::getline(fields, row.name);
            rows.push_back(cut(row));
        }
        return rows;
    }

    std::vector<Row> list(const std::string& bytes, ZipDirectory::ScanMethod method)
    {
        base::SharedPtr<CheckedDevice> device = base::make_shared<CheckedDevice>(bytes);
        base::SharedPtr<ZipDirectory> directory = ZipDirectory::open(device, method);
        std::vector<Row> rows;
        ZipDirectory::Entry entry;
        while (directory->next(entry)) {
            // Directory entries are exactly those whose names end in a slash.
            EXPECT_EQ(entry.type == ZipDirectory::DIRECTORY_ENTRY, entry.name.back() == '/')
                << entry.name;
            // The entry time is formatted in the local zone with unzip's layout, so the strings
            // compare directly.
            rows.push_back(Row{entry.size, entry.compressedSize,
                               entry.time.toDateTime(base::Timezone(base::Timezone::LOCAL))
                                   .format("%Y%m%d.%H%M%S"),
                               entry.name});
        }
        // Once the listing has ended, next keeps returning false.
        EXPECT_FALSE(directory->next(entry));
        EXPECT_FALSE(device->overreach);
        return rows;
    }

    // An archive with directories, stored and deflated members and two
    // names longer than the cut.
    void makeArchive()
    {
        // Ten 199-byte segments build a path of about 2000 bytes, beyond MAX_NAME_LENGTH, while
        // each segment stays under the usual 255-byte name limit.
        const std::string segment(199, 'n');
        std::string deep = "d";
        for (int i = 0; i < 10; ++i)
            deep += "/" + segment;
        run("mkdir -p d/sub " + deep +
            " && echo hello > d/a.txt && seq 1 3000 > d/c.txt"
            " && head -c 5000 /dev/urandom > d/sub/b.bin && echo deep > " +
            deep +
            "/leaf.txt"
            " && touch -d '2012-07-05 09:03:08' d/a.txt && zip -X -q -r t.zip d");
    }

    void expectNoCentralDirectory(const std::string& bytes)
    {
        try {
            list(bytes, ZipDirectory::CENTRAL_DIRECTORY);
            ADD_FAILURE() << "central directory found";
        } catch (const ZipNoCentralDirectory& e) {
            EXPECT_EQ(e.message(), "Failed to locate central directory in zip file");
        }
    }
};

} // namespace

TEST_F(ZipDirectoryTest, CentralDirectoryAgreesWithUnzip)
{
    makeArchive();
    const std::vector<Row> expected = zipinfo("t.zip");
    // At least 16 members: d, d/sub, the three files, the ten nested directories and the leaf.
    ASSERT_GE(expected.size(), 16u);
    const std::vector<Row> rows = list(read("t.zip"), ZipDirectory::AUTOMATIC);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(list(read("t.zip"), ZipDirectory::CENTRAL_DIRECTORY), expected);

    // The stored month is the calendar month.
    bool found = false;
    for (const Row& row : rows)
        if (row.name == "d/a.txt") {
            EXPECT_EQ(row.time, "20120705.090308");
            found = true;
        }
    EXPECT_TRUE(found);
    // Names of about 2000 bytes come out cut, and the listing goes on.
    std::size_t firstCut = rows.size();
    // firstCut is the index of the first name of exactly the cut length, and at least one row must
    // follow it.
    for (std::size_t i = 0; i < rows.size() && firstCut == rows.size(); ++i)
        if (rows[i].name.size() == ZipDirectory::MAX_NAME_LENGTH)
            firstCut = i;
    EXPECT_LT(firstCut + 1, rows.size());

    // Rewinding starts again with the first member.
    const std::string bytes = read("t.zip");
    base::SharedPtr<ZipDirectory> directory =
        ZipDirectory::open(base::make_shared<MemoryDevice>(bytes), ZipDirectory::AUTOMATIC);
    ZipDirectory::Entry entry;
    while (directory->next(entry)) {
    }
    // After the listing is exhausted, rewind restarts at the first member, the directory d.
    directory->rewind();
    ASSERT_TRUE(directory->next(entry));
    EXPECT_EQ(entry.name, expected[0].name);
    EXPECT_EQ(entry.type, ZipDirectory::DIRECTORY_ENTRY);
}

TEST_F(ZipDirectoryTest, CutArchiveFallsBackToLocalHeaders)
{
    makeArchive();
    const std::vector<Row> expected = zipinfo("t.zip");
    const std::string whole = read("t.zip");
    // Dropping the last 100 bytes removes the end record. AUTOMATIC then falls back to local
    // headers and still gets every row, while CENTRAL_DIRECTORY refuses.
    const std::string bytes = whole.substr(0, whole.size() - 100);
    EXPECT_EQ(list(bytes, ZipDirectory::AUTOMATIC), expected);
    EXPECT_EQ(list(bytes, ZipDirectory::LOCAL_HEADERS), expected);
    EXPECT_EQ(list(whole, ZipDirectory::LOCAL_HEADERS), expected);
    expectNoCentralDirectory(bytes);

    // Cut inside the members: those with intact headers are listed.
    const std::vector<Row> part = list(whole.substr(0, whole.size() / 2), ZipDirectory::AUTOMATIC);
    ASSERT_FALSE(part.empty());
    ASSERT_LT(part.size(), expected.size());
    EXPECT_EQ(part, std::vector<Row>(expected.begin(), expected.begin() + part.size()));
}

TEST_F(ZipDirectoryTest, DataDescriptorsAndComments)
{
    // dd.zip records sizes in data descriptors, and streamed.zip is built from standard input and
    // written through a pipe.
    run("echo hello > a.txt && seq 1 3000 > c.txt && zip -X -q -fd dd.zip a.txt c.txt"
        " && echo x | zip -X -q -fz- - - | cat > streamed.zip");
    for (const std::string name : {"dd.zip", "streamed.zip"}) {
        const std::vector<Row> expected = zipinfo(name);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(list(read(name), ZipDirectory::AUTOMATIC), expected) << name;
        // A local-header scan sees only what precedes the data, so it is compared against
        // localView, with the size also zero for the streamed input.
        EXPECT_EQ(list(read(name), ZipDirectory::LOCAL_HEADERS),
                  localView(expected, name == "streamed.zip"))
            << name;
    }

    // Comments up to the longest one are searched through; an end record
    // further from the end is not found.
    const std::string plain = read("dd.zip");
    // The last two bytes, zero here, are overwritten little-endian with the comment length, and a
    // comment of that length is appended.
    ASSERT_EQ(plain.substr(plain.size() - 2), std::string(2, '\0'));
    for (std::size_t length : {30000u, 65535u}) {
        std::string bytes = plain;
        bytes[bytes.size() - 2] = static_cast<char>(length & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(length >> 8);
        bytes += std::string(length, 'c');
        write("commented.zip", bytes);
        EXPECT_EQ(list(bytes, ZipDirectory::AUTOMATIC), zipinfo("commented.zip")) << length;
        // With 65535 the comment has the longest length two bytes can hold. One more byte moves
        // the end record out of the search range, so only local headers list the members.
        if (length == 65535) {
            bytes += 'x';
            EXPECT_EQ(list(bytes, ZipDirectory::AUTOMATIC),
                      localView(zipinfo("commented.zip"), false));
            expectNoCentralDirectory(bytes);
        }
    }
}

TEST_F(ZipDirectoryTest, SmallArchiveIsNotSearched)
{
    run("touch a && zip -X -q -0 small.zip a");
    std::string bytes = read("small.zip");
    // The exact size is asserted so that the patched offset stays where the comment below says.
    ASSERT_EQ(bytes.size(), 100u);
    const std::vector<Row> expected = zipinfo("small.zip");
    ASSERT_EQ(expected.size(), 1u);
    // A size in the central header that the listing must not see.
    bytes[31 + 24] = 7;
    // The listing still matches unzip despite the patch, so this small archive is listed from
    // local headers without searching for a central directory.
    EXPECT_EQ(list(bytes, ZipDirectory::AUTOMATIC), expected);
    expectNoCentralDirectory(bytes);

    // Empty input and 500 bytes with no valid record give an empty listing rather than an error.
    EXPECT_TRUE(list(std::string(), ZipDirectory::AUTOMATIC).empty());
    EXPECT_TRUE(list(std::string(500, 'P'), ZipDirectory::AUTOMATIC).empty());
}

TEST(ZipDirectoryLimitsTest, UsableByReference)
{
    // Binding the limit to a reference needs its definition at any
    // optimisation level.
    const std::size_t& limit = ZipDirectory::MAX_NAME_LENGTH;
    EXPECT_EQ(limit, 1023u);
    // std::min takes its arguments by reference, so this is a second binding of the limit to a
    // reference.
    EXPECT_EQ(std::min(std::size_t(5000), ZipDirectory::MAX_NAME_LENGTH), 1023u);
}
