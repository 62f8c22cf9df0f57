#include "FakeClock.h"

namespace tamrix {
namespace mgmt {
namespace test {

double fakeNow = 1000.0;

base::Timestamp fakeClock()
{
    return base::Timestamp(fakeNow);
}

} // namespace test
} // namespace mgmt
} // namespace tamrix
