// The memory manager: empty requests served as one byte, resizing to 0
// never frees, and the allocation operator honours an override and
// constructs nothing when the manager gives no memory.
#include "libsdkbase/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

using tamrix::sdkbase::MemoryManager;

namespace {

// Counts what passes through the default manager; can refuse everything.
class CountingManager : public MemoryManager {
public:
    void* allocate(std::size_t size) override
    {
        ++allocations;
        return refuse ? nullptr : MemoryManager::allocate(size);
    }
    void release(void* pointer) override
    {
        ++releases;
        MemoryManager::release(pointer);
    }

    bool refuse = false;
    int allocations = 0;
    int releases = 0;
};

struct Counted {
    explicit Counted(bool fail)
    {
        if (fail)
            throw std::runtime_error("constructor failed");
        ++constructed;
    }
    static int constructed;
    char payload[64];
};
int Counted::constructed = 0;

} // namespace

TEST(MemoryManagerTest, EmptyRequestsAreServedAsOneByte)
{
    MemoryManager manager;
    char* block = static_cast<char*>(manager.allocate(0));
    ASSERT_NE(block, nullptr);
    block[0] = 'a';

    // Resizing to 0 keeps a block of one byte, holding the first byte.
    char* kept = static_cast<char*>(manager.reallocate(block, 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept[0], 'a');

    char* grown = static_cast<char*>(manager.reallocate(kept, 100));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[0], 'a');
    std::memset(grown, 'b', 100);
    manager.release(grown);
    manager.release(nullptr);
}

TEST(MemoryManagerTest, AllocationOperatorGoesThroughTheManager)
{
    CountingManager manager;
    Counted::constructed = 0;
    Counted* object = new (manager) Counted(false);
    EXPECT_EQ(manager.allocations, 1);
    EXPECT_EQ(Counted::constructed, 1);
    object->~Counted();
    manager.release(object);

    // A constructor that throws gives its block back.
    EXPECT_THROW(new (manager) Counted(true), std::runtime_error);
    EXPECT_EQ(manager.allocations, 2);
    EXPECT_EQ(manager.releases, 2);

    // No memory: nothing is constructed.
    manager.refuse = true;
    EXPECT_THROW(new (manager) Counted(false), std::bad_alloc);
    EXPECT_EQ(Counted::constructed, 1);
    EXPECT_EQ(manager.releases, 2);
}
