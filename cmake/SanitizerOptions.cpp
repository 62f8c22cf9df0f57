// Linked into every test executable of a sanitizer build.
//
// Tests check that an impossible allocation is refused with an exception, so
// the allocator returns null (operator new then throws) instead of ending the
// process. glibc keeps what newlocale allocates for the life of the process
// (its stack often ends in __argz_add_sep, glibc having no frame pointers);
// that is not a leak of ours.

extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:newlocale\nleak:__argz_add_sep\n";
}
