// Content buffers: MIME part bodies decoded as Python's email package
// decodes them, the in-memory copy and its growth, memory buffers and their
// capacities, a memory manager that refuses, and bounded device buffers.
#include "ConverterTestSupport.h"

#include "libconverter/DeviceBuffer.h"
#include "libconverter/MemoryIoBuffer.h"
#include "libconverter/MimeIoBuffer.h"
#include "libbase/StringTools.h"
#include "libdebug/Exception.h"
#include "libio/Device.h"
#include "libio/MemoryDevice.h"
#include "libmime/tests/MimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::converter;
using namespace tamrix::converter_test;

namespace {

// These are the interpreter that runs the corpus script, the number of mails it writes and the
// time limit given to timeout.
const char* const PYTHON = "/usr/bin/python3";
const unsigned int MAILS = 60;
const unsigned int PYTHON_SECONDS = 120;

// The part of __FILE__ before its last slash is this source directory, and the corpus script is
// found relative to it.
std::string converterSourceDirectory()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/'));
}

// The file is read whole in binary mode, so line ends stay as written; a file that cannot be
// opened gives an empty string.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each pair of hex digits becomes one byte, for example "41" gives 'A'; an odd last digit is
// ignored.
std::string unhex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The view uses buffer() and bufferSize(), so it sees only bytes that the buffer holds in memory;
// for a MimeIoBuffer, reading them makes the copy.
std::string bytesOf(const IoBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.buffer()), static_cast<std::size_t>(buffer.bufferSize()));
}

// The decoded bodies of the expectation file, in Message.walk() order,
// "-" for entities without one.
std::vector<std::string> expectedBodies(const std::string& text)
{
    std::vector<std::string> bodies;
    std::istringstream in(text);
    std::string line;
    // The first line is a header, the one that starts with "case", so it is skipped before the
    // rows are read.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        base::splitString(line, fields, "\t", base::BitFlags<base::SplitStringOptions>());
        // Only rows with exactly five tab-separated fields count, and their third field is the hex
        // body or "-".
        if (fields.size() == 5)
            bodies.push_back(fields[2]);
    }
    return bodies;
}

// Each entity comes before its parts, and the parts follow in index order, the same order the
// expectation file lists them in.
void preOrder(const mime::Entity& entity, std::vector<const mime::Entity*>& out)
{
    out.push_back(&entity);
    for (unsigned int i = 0; i < entity.numParts(); ++i)
        preOrder(entity.part(i), out);
}

// An absent header gives the empty string; otherwise the value is stripped and lower-cased, so
// "Base64" and "base64" count as one.
std::string transferEncoding(const mime::Entity& entity)
{
    if (!entity.header().has("Content-Transfer-Encoding"))
        return std::string();
    return base::lowercase(entity.header().first("Content-Transfer-Encoding", mime::STYLE_STRIPPED));
}

} // namespace

TEST(ContentBufferTest, MimeBodiesReadAsPythonDecodesThem)
{
    // Without an executable python3 the test is skipped rather than failed.
    if (::access(PYTHON, X_OK) != 0)
        GTEST_SKIP() << PYTHON << " is not installed";
    // mkdtemp swaps the XXXXXX for a unique name in place, which is why the template is a writable
    // array.
    char name[] = "/tmp/libconverter-corpus-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    const std::string dir = name;
    const std::string script = converterSourceDirectory() + "/../../../../libraries/libmime/tests/mime_corpus.py";
    const std::string command = "timeout " + std::to_string(PYTHON_SECONDS) + " " + PYTHON + " " + script + " " +
                                dir + " " + std::to_string(MAILS);
    // The script writes an .eml and an .expect file for each of the MAILS mails into dir; timeout
    // bounds its run, and a nonzero exit fails the test.
    ASSERT_EQ(0, std::system(command.c_str())) << command;

    sdkbase::MemoryManager manager;
    std::map<std::string, int> encodings;
    for (unsigned int number = 0; number < MAILS; ++number) {
        char stem[32];
        // The stems run from "/mail-000" to "/mail-059".
        std::snprintf(stem, sizeof stem, "/mail-%03u", number);
        const std::string expectation = fileText(dir + stem + ".expect");
        // Without its closing delimiter a multipart's last body keeps its
        // last line end here, unlike in Python (the MIME parser's tests name
        // that difference).
        if (expectation.compare(0, 18, "case missing-close") == 0)
            continue;
        const mime::Email email = mime_test::parsed(fileText(dir + stem + ".eml"));
        const std::vector<std::string> expected = expectedBodies(expectation);
        std::vector<const mime::Entity*> entities;
        preOrder(email, entities);
        // The counts must match before the rows are paired with entities by index; otherwise every
        // later comparison would be off by one.
        ASSERT_EQ(expected.size(), entities.size()) << stem;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            if (expected[i] == "-")
                continue;
            // Two separate buffers are checked: one read through its in-memory copy and one read
            // only through device(), so both paths must match Python's bytes.
            const MimeIoBuffer copied(manager, *entities[i]);
            EXPECT_EQ(unhex(expected[i]), bytesOf(copied)) << stem << " entity " << i;
            const MimeIoBuffer streamed(manager, *entities[i]);
            EXPECT_EQ(unhex(expected[i]), mime_test::readAll(streamed.device())) << stem << " entity " << i;
            // Only the entities that were compared are counted, under their lower-cased encoding.
            ++encodings[transferEncoding(*entities[i])];
        }
    }
    // These checks make sure the corpus covered base64 and quoted-printable, so the test cannot
    // pass without decoding either one.
    EXPECT_GT(encodings["base64"], 0);
    EXPECT_GT(encodings["quoted-printable"], 0);
    ::nftw(dir.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
           FTW_DEPTH | FTW_PHYS);
}

TEST(ContentBufferTest, MimeCopyGrowsInSteps)
{
    // Each case pairs a body size with the exact requests the copy makes; every sequence starts at
    // 1024 and ends by resizing to the body's own size, for example 1500 goes 1024, 2048, 2524 and
    // then 1500.
    const std::pair<std::size_t, std::vector<std::string>> cases[] = {
        // One read of 0: the copy is shrunk to nothing (served as 1 byte).
        {0, {"allocate 1024", "reallocate 0"}},
        {1024, {"allocate 1024", "reallocate 2048", "reallocate 1024"}},
        {1500, {"allocate 1024", "reallocate 2048", "reallocate 2524", "reallocate 1500"}},
    };
    for (const auto& c : cases) {
        const std::string body(c.first, 'x');
        const mime::Email email = mime_test::parsed("Subject: s\r\n\r\n" + body);
        CountingManager manager;
        {
            // The buffer sits in its own scope so that it is destroyed before the release count is
            // checked.
            MimeIoBuffer buffer(manager, email);
            EXPECT_EQ(c.first, buffer.bufferSize());
            // The pointer is expected to be non-null even for an empty body.
            EXPECT_NE(nullptr, buffer.buffer());
            EXPECT_EQ(body, bytesOf(buffer));
            EXPECT_EQ(c.second, manager.requests) << c.first;
        }
        // Exactly one release of a non-null block means the copy is freed once, when the buffer is
        // destroyed.
        EXPECT_EQ(1, manager.releases);
    }
}

TEST(ContentBufferTest, MimeDeviceMakesNoCopy)
{
    const mime::Email email = mime_test::parsed("Content-Transfer-Encoding: base64\r\n\r\naGVsbG8=\r\n");
    CountingManager manager;
    MimeIoBuffer buffer(manager, email);
    EXPECT_EQ("hello", mime_test::readAll(buffer.device()));
    // A second device reads the same bytes from the start, and the empty request list shows that
    // neither read made a copy.
    EXPECT_EQ("hello", mime_test::readAll(buffer.device()));
    EXPECT_TRUE(manager.requests.empty());
}

TEST(ContentBufferTest, MimeCopyRefusedByTheManager)
{
    const mime::Email email = mime_test::parsed("Subject: s\r\n\r\n" + std::string(3000, 'y'));
    // With 0 the first allocation is refused; with 1 and 3 some requests are served before the
    // refusal.
    for (int served : {0, 1, 3}) {
        CountingManager manager;
        manager.failAfter = served;
        {
            MimeIoBuffer buffer(manager, email);
            // Asking for the size starts the copy, and a refusal from the manager surfaces as
            // std::bad_alloc.
            EXPECT_THROW(buffer.bufferSize(), std::bad_alloc) << served;
            // Nothing half-made is kept: the next call tries again.
            manager.failAfter = -1;
            // The retry starts afresh and succeeds once the manager stops refusing.
            EXPECT_EQ(3000u, buffer.bufferSize());
        }
        // The block of the refused attempt was given back too.
        EXPECT_EQ(served > 0 ? 2 : 1, manager.releases) << served;
    }
}

TEST(ContentBufferTest, MemoryBufferCapacities)
{
    sdkbase::MemoryManager manager;
    MemoryIoBuffer buffer(manager);
    // The capacity starts at 32 and doubles until the need fits: 33 bytes gives 64, and
    // reserve(100) gives 128.
    EXPECT_EQ(32u, buffer.capacity());
    EXPECT_EQ(0u, buffer.bufferSize());
    const std::string text(33, 'a');
    buffer.append(text.data(), text.size());
    EXPECT_EQ(64u, buffer.capacity());
    buffer.reserve(100);
    EXPECT_EQ(128u, buffer.capacity());
    // A reserve below the capacity leaves it as it is.
    buffer.reserve(10);
    EXPECT_EQ(128u, buffer.capacity());
    buffer.push('b');
    EXPECT_EQ(34u, buffer.bufferSize());
    // trim cuts the capacity to the 34 bytes held.
    buffer.trim();
    EXPECT_EQ(34u, buffer.capacity());
    buffer.resize(40);
    // After trim, growing to 40 doubles 34 to 68.
    EXPECT_EQ(68u, buffer.capacity());
    EXPECT_EQ(40u, buffer.bufferSize());
    // Only the first 34 bytes are compared, since the test sets no expectation for the 6 bytes
    // that resize(40) added.
    EXPECT_EQ(text + "b", bytesOf(buffer).substr(0, 34));
}

TEST(ContentBufferTest, AppendOfItsOwnBytesWhileGrowing)
{
    // The moving manager spoils each old block before freeing it, so a source read after the move
    // would give wrong bytes.
    MovingManager manager;
    MemoryIoBuffer buffer(manager);
    const std::string start = "0123456789abcdefghijklmnopqrstuv";
    buffer.append(start.data(), start.size());
    ASSERT_EQ(32u, buffer.capacity());
    // The source lies in the block that the growth moves away.
    buffer.append(buffer.buffer() + 4, 28);
    EXPECT_EQ(64u, buffer.capacity());
    EXPECT_EQ(start + start.substr(4), bytesOf(buffer));
    // Appending all 60 bytes to themselves needs 120 bytes, which grows the capacity from 64 to
    // 128 and moves the block while it is the source.
    buffer.append(buffer.buffer(), buffer.bufferSize());
    EXPECT_EQ(start + start.substr(4) + start + start.substr(4), bytesOf(buffer));

    MemoryIoBuffer assigned(manager);
    assigned.append(start.data(), start.size());
    // assign reads from inside the buffer's own block and leaves bytes 2 to 31, that is 30 bytes.
    assigned.assign(assigned.buffer() + 2, 30);
    EXPECT_EQ(start.substr(2), bytesOf(assigned));
}

TEST(ContentBufferTest, RefusedGrowthKeepsTheBytes)
{
    CountingManager manager;
    MemoryIoBuffer buffer(manager);
    buffer.append("abc", 3);
    // Setting failAfter to the number of requests so far makes the very next request fail.
    manager.failAfter = static_cast<int>(manager.requests.size());
    const std::string more(100, 'z');
    // A failed append and a failed trim both throw and leave the 3 bytes and the capacity of 32 as
    // they were.
    EXPECT_THROW(buffer.append(more.data(), more.size()), std::bad_alloc);
    EXPECT_THROW(buffer.trim(), std::bad_alloc);
    EXPECT_EQ("abc", bytesOf(buffer));
    EXPECT_EQ(32u, buffer.capacity());
    manager.failAfter = -1;
    // Once requests are allowed again, the same append succeeds on the kept bytes.
    buffer.append(more.data(), more.size());
    EXPECT_EQ("abc" + more, bytesOf(buffer));
}

TEST(ContentBufferTest, FinishedMemoryBuffer)
{
    sdkbase::MemoryManager manager;
    MemoryIoBuffer buffer(manager);
    buffer.append("hello world", 11);
    const base::SharedPtr<io::Device> first = buffer.device();
    char head[5];
    ASSERT_EQ(5u, first->read(head, 5));
    // Later calls return the same device object, and the test expects all 11 bytes from it even
    // though five were already read through it.
    const base::SharedPtr<io::Device> second = buffer.device();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ("hello world", mime_test::readAll(second));

    // The unary plus turns each capture-less lambda into a function pointer, so all six share one
    // type in the initializer list.
    const auto writes = {
        +[](MemoryIoBuffer& b) { b.append("x", 1); },  +[](MemoryIoBuffer& b) { b.push('x'); },
        +[](MemoryIoBuffer& b) { b.reserve(1000); },   +[](MemoryIoBuffer& b) { b.resize(3); },
        +[](MemoryIoBuffer& b) { b.assign("x", 1); },  +[](MemoryIoBuffer& b) { b.trim(); },
    };
    for (auto write : writes) {
        try {
            write(buffer);
            ADD_FAILURE() << "no exception";
        } catch (const debug::AssertionFailed& e) {
            // Once a device exists, every kind of write fails the same assertion on m_device.
            EXPECT_STREQ("Assertion 'm_device.empty()' failed", e.what());
        }
    }
    // The failed writes leave the bytes unchanged.
    EXPECT_EQ("hello world", bytesOf(buffer));

    MemoryIoBuffer assigned(manager);
    assigned.assign("abc", 3);
    // assign already finishes the buffer: a later push fails the assertion, while device() still
    // serves the assigned bytes.
    EXPECT_THROW(assigned.push('d'), debug::AssertionFailed);
    EXPECT_EQ("abc", mime_test::readAll(assigned.device()));
}

TEST(ContentBufferTest, DeviceBufferBounds)
{
    const std::string hundred(100, 'q');
    io::MemoryDevice device(hundred);

    // With a maximum of 0 nothing is read, the device position stays 0 and data() is null.
    DeviceBuffer none(0);
    EXPECT_EQ(0u, none.read(device));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(nullptr, none.data());
    EXPECT_EQ(0, device.tell());

    DeviceBuffer eight(8);
    // Only the maximum of 8 bytes is taken, and the device is left at position 8.
    EXPECT_EQ(8u, eight.read(device));
    EXPECT_EQ(std::string(8, 'q'), std::string(reinterpret_cast<const char*>(eight.data()), 8));
    // The rest is left unread.
    EXPECT_EQ(8, device.tell());

    const std::string big(10000, 'r');
    io::MemoryDevice bigDevice(big);
    // A maximum above what the device holds reads all 10000 bytes, and size() reports the amount
    // actually read.
    DeviceBuffer all(20000);
    EXPECT_EQ(10000u, all.read(bigDevice));
    EXPECT_EQ(10000u, all.size());

    std::vector<unsigned char> swapped(8, 's');
    // swapBuffer exchanges contents; 8 elements are accepted because 8 is not more than the
    // maximum of 8, while 9 fails the assertion.
    eight.swapBuffer(swapped);
    EXPECT_EQ(std::vector<unsigned char>(8, 'q'), swapped);
    std::vector<unsigned char> tooBig(9, 't');
    try {
        eight.swapBuffer(tooBig);
        ADD_FAILURE() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_STREQ("Assertion 'buffer.size() <= maxsize()' failed", e.what());
    }
}
