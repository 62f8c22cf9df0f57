// This test program bounds the heap that tokenising and the leaf step take,
// so it counts its heap.
#include "libbase/tests/support/HeapCounterOperators.h"
