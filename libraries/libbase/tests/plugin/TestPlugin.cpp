// A tiny shared library for the dynamic-loading tests.
extern "C" int tamrix_test_plugin_add(int a, int b)
{
    return a + b;
}
