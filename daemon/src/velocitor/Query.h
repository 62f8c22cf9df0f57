// The root of the velocitor module's policy queries: each asks the module's
// workers and names the velocitor service as the source of its answers,
// "Velocitor". Holds the worker pool, which outlives every query.
#pragma once

#include "policy/Query.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace velocitor {

class ThreadPool;

class Query : public virtual policy::Query {
public:
    explicit Query(ThreadPool& pool) : m_pool(pool) {}

    // policy::Query
    std::string source() const override;

protected:
    ThreadPool& pool() const { return m_pool; }

private:
    ThreadPool& m_pool;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
