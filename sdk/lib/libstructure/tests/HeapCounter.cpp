// This test program bounds the heap that the structure scans take,
// so it counts its heap.
#include "libbase/tests/support/HeapCounterOperators.h"
