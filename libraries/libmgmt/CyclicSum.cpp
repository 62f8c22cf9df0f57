#include "libmgmt/CyclicSum.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace mgmt {

CyclicSum::CyclicSum(uint64_t n) : m_period(0), m_slot(0)
{
    if (n == 0)
        TAMRIX_FAIL("ring size must not be zero");
    m_values.assign(n, 0);
}

void CyclicSum::insert(uint64_t value)
{
    m_values[m_slot] = value;
    m_slot = (m_slot + 1) % m_values.size();
    if (m_slot == 0)
        ++m_period;
}

void CyclicSum::insert(uint64_t value, uint64_t count)
{
    const uint64_t size = m_values.size();
    // The slots written are the same whichever whole cycles are left out.
    const uint64_t written = count < size ? count : size;
    for (uint64_t i = 0; i < written; ++i)
        m_values[(m_slot + (count - written) % size + i) % size] = value;
    // Wraps to slot 0 within the count writes: the k-th write wraps when
    // m_slot + k is a multiple of the size.
    const uint64_t toWrap = size - m_slot;
    if (count >= toWrap)
        m_period += (count - toWrap) / size + 1;
    m_slot = (m_slot + count % size) % size;
}

uint64_t CyclicSum::result(uint64_t n) const
{
    const uint64_t size = m_values.size();
    uint64_t sum = 0;
    if (n >= size) {
        for (uint64_t value : m_values)
            sum += value;
        return sum;
    }
    for (uint64_t i = 1; i <= n; ++i)
        sum += m_values[(m_slot + size - i) % size];
    return sum;
}

} // namespace mgmt
} // namespace tamrix
