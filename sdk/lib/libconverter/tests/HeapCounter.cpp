// This test program bounds the heap a parse takes, so it counts its heap.
#include "libbase/tests/support/HeapCounterOperators.h"
