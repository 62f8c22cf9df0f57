/*
 * Tests the stores that hold the bytes of MIME entities: memory, device-backed and file stores,
 * and the backends that allocate them. writeTo opens a store in a given mode, copies the text and
 * flushes; contentOf reads a store whole. The tests cover the open-mode values, windows over byte
 * ranges, readers that outlive or race with their store, a store over one shared device, missing
 * files, and file backends that create private files and remove them when destroyed.
 */
#include "MimeTestSupport.h"

#include "libdebug/tests/MessageOf.h"
#include "libio/Copy.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/Stat.h"
#include "libio/VectorDevice.h"
#include "libio/posix/DiskFilesystem.h"
#include "libio/tests/ScratchDir.h"
#include "libmime/DeviceStore.h"
#include "libmime/FileBackend.h"
#include "libmime/FileStore.h"
#include "libmime/MemoryBackend.h"
#include "libmime/MemoryStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::mime;
using namespace tamrix::mime_test;
using debug::test::assertionOf;
using debug::test::messageOf;

namespace {

// Each digit equals its offset, so the bytes read back show the positions that were covered.
const std::string DIGITS = "0123456789";

// By default the write mode truncates; the flush pushes the copied bytes out before the device is
// released.
void writeTo(Store& store, const std::string& text, const io::OpenMode& mode = Store::WRITE_MODE)
{
    base::SharedPtr<io::Device> device = store.open(mode);
    io::copy(text.data(), text.size(), *device);
    device->flush();
}

std::string contentOf(Store& store)
{
    return readAll(store.read());
}

class FileStoreTest : public io_test::ScratchDir {
protected:
    std::string create(const std::string& name, const std::string& content)
    {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the path is returned.
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }
};

} // namespace

TEST(StoreTest, OpenModesHaveTheirValues)
{
    // Read mode: OPEN_READ and the advisory bit 2; write mode adds truncation.
    io::OpenMode read(io::OPEN_READ);
    read.set(io::OPEN_SEEK);
    EXPECT_EQ(read, Store::READ_MODE);
    io::OpenMode write(io::OPEN_WRITE);
    write.set(io::OPEN_SEEK);
    write.set(io::OPEN_TRUNCATE);
    EXPECT_EQ(write, Store::WRITE_MODE);
}

TEST(StoreTest, EmptyMemoryStoresHoldNothing)
{
    MemoryStore empty;
    EXPECT_EQ(0, empty.size());
    EXPECT_EQ("", contentOf(empty));
    // A non-null pointer with a length of 0 gives an empty store, like the default one.
    MemoryStore none("x", 0);
    EXPECT_EQ(0, none.size());
    EXPECT_EQ("", contentOf(none));
}

TEST(StoreTest, MemoryStoreWritesReplaceOrOverwrite)
{
    MemoryStore store(DIGITS.data(), DIGITS.size());
    // WRITE_MODE truncates, so "abc" replaces all ten digits.
    writeTo(store, "abc");
    EXPECT_EQ("abc", contentOf(store));

    MemoryStore kept(DIGITS.data(), DIGITS.size());
    // Without truncation the write overwrites the first three bytes; the size stays 10.
    writeTo(kept, "abc", io::OPEN_READ | io::OPEN_WRITE);
    EXPECT_EQ("abc3456789", contentOf(kept));
    EXPECT_EQ(10, kept.size());
}

TEST(StoreTest, WindowsShowAByteRange)
{
    MemoryStore store(DIGITS.data(), DIGITS.size());
    // A window of 3 bytes at offset 2; seek positions are relative to the window.
    base::SharedPtr<io::SeekableDevice> window = store.read(2, 3);
    EXPECT_EQ("234", readAll(window));
    // Seeking to the window's end (3) is allowed; one byte past it fails.
    EXPECT_EQ(3, window->seek(3, io::FROM_BEGIN));
    EXPECT_EQ("seek: illegal seek", messageOf([&] { window->seek(4, io::FROM_BEGIN); }));
    EXPECT_EQ(1, window->seek(1, io::FROM_BEGIN));
    EXPECT_EQ("34", readAll(window));
    EXPECT_EQ("write: not supported", messageOf([&] { window->write("x", 1); }));
}

TEST(StoreTest, MemoryDevicesStaySafeWhileTheStoreChanges)
{
    // A reader that outlives its store, and a reader whose bytes another
    // device truncates, never read freed memory: they see what is there.
    base::SharedPtr<io::SeekableDevice> orphan;
    base::SharedPtr<io::SeekableDevice> reader;
    {
        MemoryStore store(DIGITS.data(), DIGITS.size());
        orphan = store.read(0, 10);
        reader = store.read();
        char first[4];
        // The reader stands at offset 4 when the store is cut down to two bytes, so it reads
        // nothing until it is rewound.
        ASSERT_EQ(4u, reader->read(first, 4));
        writeTo(store, "ab");
        EXPECT_EQ("", readAll(reader));
        reader->seek(0, io::FROM_BEGIN);
        EXPECT_EQ("ab", readAll(reader));
    }
    // The window made for 10 bytes, read after its store is gone, yields only the 2 bytes left.
    EXPECT_EQ("ab", readAll(orphan));
}

TEST(StoreTest, DeviceStoreSharesOneDevice)
{
    std::vector<unsigned char> bytes(100, 'x');
    io::VectorDevice device(bytes, io::OPEN_READ | io::OPEN_WRITE);
    DeviceStore store(device);
    device.seek(37, io::FROM_BEGIN);
    EXPECT_EQ(100, store.size());
    base::SharedPtr<io::SeekableDevice> opened = store.read();
    // The store hands out the wrapped device itself, rewound to 0 even though it had been moved to
    // 37.
    EXPECT_EQ(&device, opened.get());
    EXPECT_EQ(0, device.tell());

    writeTo(store, "new");
    // Writing through the store truncates the underlying vector to the 3 written bytes.
    EXPECT_EQ(3u, bytes.size());
    EXPECT_EQ("new", contentOf(store));

    // Building a DeviceStore over a null device must trigger an assertion.
    EXPECT_NE("no assertion",
              assertionOf([] { DeviceStore invalid{base::SharedPtr<io::SeekableDevice>()}; }));
}

TEST_F(FileStoreTest, ReadsAndRewritesAnExistingFile)
{
    FileStore store(io::Path(create("mail", DIGITS)));
    EXPECT_EQ(10, store.size());
    EXPECT_EQ("345", readAll(store.read(3, 3)));
    writeTo(store, "xy");
    EXPECT_EQ(2, store.size());
    EXPECT_EQ("xy", contentOf(store));
}

TEST_F(FileStoreTest, MissingFilesFail)
{
    FileStore store(io::Path(path("missing")));
    // size() on a missing file asserts, while read() and write() throw io::IoException.
    EXPECT_NE("no assertion", assertionOf([&] { store.size(); }));
    EXPECT_THROW(store.read(), io::IoException);
    // The write mode does not create the file.
    EXPECT_THROW(store.write(), io::IoException);
    EXPECT_FALSE(io::DiskFilesystem::instance().exists(io::Path(path("missing"))));
}

TEST_F(FileStoreTest, FileBackendCreatesPrivateFilesAndRemovesThem)
{
    std::vector<io::Path> files;
    {
        FileBackend backend{io::Path(dir())};
        base::SharedPtr<Store> first = backend.allocate();
        base::SharedPtr<Store> second = backend.allocate();
        files = backend.files();
        ASSERT_EQ(2u, files.size());
        EXPECT_FALSE(files[0] == files[1]);
        for (const io::Path& file : files) {
            // Each backing file is named with the "mime-entity-" prefix, is readable and writable
            // by its owner only, and starts empty.
            EXPECT_EQ(0u, file.getFilename().find("mime-entity-")) << file.toString();
            struct stat status;
            ASSERT_EQ(0, ::stat(file.toString().c_str(), &status));
            EXPECT_EQ(0600u, status.st_mode & 0777) << file.toString();
            EXPECT_EQ(0, status.st_size);
        }
        EXPECT_EQ(0, first->size());
        writeTo(*first, "body");
        EXPECT_EQ("body", contentOf(*first));
        // Someone else removed one already: the other is removed all the same.
        io::DiskFilesystem::instance().unlink(files[0]);
    }
    // Destroying the backend removed every file it allocated, including the one already unlinked.
    for (const io::Path& file : files)
        EXPECT_FALSE(io::DiskFilesystem::instance().exists(file)) << file.toString();
}

TEST_F(FileStoreTest, FileBackendInAnUnusableDirectoryFails)
{
    // The directory sits under a regular file, so it cannot exist and allocation must fail; a
    // failed allocation leaves no file on the list.
    FileBackend backend{io::Path(create("plain-file", "")).down("sub")};
    EXPECT_THROW(backend.allocate(), io::IoException);
    EXPECT_TRUE(backend.files().empty());
}

TEST(StoreTest, MemoryBackendGivesFreshStores)
{
    MemoryBackend backend;
    base::SharedPtr<Store> a = backend.allocate();
    base::SharedPtr<Store> b = backend.allocate();
    EXPECT_NE(a.get(), b.get());
    // A use count of 1 means the backend keeps no reference to the stores it hands out.
    EXPECT_EQ(1, a.useCount());
    EXPECT_EQ(0, a->size());
}
