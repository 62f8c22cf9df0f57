/*
 * Tests the POSIX dynamic loader wrapper: loading a library by path, resolving typed symbols, and
 * the lifetime link between a resolved function and its library. Symbols are described by small
 * trait structs that give a function pointer type and a symbol name. The loader's own state is
 * inspected directly with RTLD_NOLOAD to prove when the library is really unmapped.
 */
#include "libbase/posix/Dynloader.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

using namespace tamrix;
using base::DynamicLibrary;
using base::SharedPtr;

namespace {

// Trait passed to get<>: ptr_type is the type the symbol is cast to, and name() is the symbol that
// is looked up.
struct add_symbol {
    typedef int (*ptr_type)(int, int);
    static const char* name() { return "tamrix_test_plugin_add"; }
};

struct missing_symbol {
    typedef void (*ptr_type)();
    static const char* name() { return "tamrix_test_plugin_missing"; }
};

// Whether the loader still has the library mapped.
bool isLoaded(const char* path)
{
    // RTLD_NOLOAD returns a handle only if the library is already mapped, and it adds a reference,
    // so the handle is closed at once to leave the count unchanged.
    void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

} // namespace

TEST(DynloaderTest, MissingLibraryGivesLoaderReason)
{
    const std::string path = "/nonexistent/libtamrix-missing.so";
    try {
        base::dynamic::load(path);
        FAIL() << "loaded a missing library";
    } catch (const debug::Exception& e) {
        // The message quotes the path and then the loader's own reason, and ends with a closing
        // quote.
        const std::string prefix = "could not load dynamic library '" + path + "': '";
        EXPECT_EQ(e.message().substr(0, prefix.size()), prefix) << e.message();
        EXPECT_NE(e.message().find("No such file or directory"), std::string::npos) << e.message();
        EXPECT_EQ(e.message().back(), '\'');
    }
}

TEST(DynloaderTest, MissingSymbolNamesSymbolAndLibrary)
{
    SharedPtr<DynamicLibrary> library = base::dynamic::load(TAMRIX_TEST_PLUGIN);
    try {
        base::dynamic::get<missing_symbol>(library);
        FAIL() << "resolved a missing symbol";
    } catch (const debug::Exception& e) {
        EXPECT_EQ(e.message(),
                  std::string("could not resolve symbol 'tamrix_test_plugin_missing' in ") +
                      TAMRIX_TEST_PLUGIN);
    }
    // Still usable after the failed lookup.
    EXPECT_EQ(base::dynamic::get<add_symbol>(library)(2, 3), 5);
}

// Starts with the plugin unloaded, so earlier tests must have released every reference they held.
// The function reference outlives the SharedPtr and keeps the library mapped; assigning an empty
// reference drops the last hold and unmaps it.
TEST(DynloaderTest, FunctionReferenceKeepsLibraryLoaded)
{
    ASSERT_FALSE(isLoaded(TAMRIX_TEST_PLUGIN));
    base::DynamicFunctionRef<add_symbol> add;
    {
        SharedPtr<DynamicLibrary> library = base::dynamic::load(TAMRIX_TEST_PLUGIN);
        EXPECT_EQ(library->path(), TAMRIX_TEST_PLUGIN);
        add = base::dynamic::get<add_symbol>(library);
    }
    EXPECT_TRUE(isLoaded(TAMRIX_TEST_PLUGIN));
    EXPECT_EQ(add(40, 2), 42);

    add = base::DynamicFunctionRef<add_symbol>();
    EXPECT_FALSE(isLoaded(TAMRIX_TEST_PLUGIN));
}
