/*
 * Serves the database client's calls from memory: each report, update fetch and NOC report is
 * recorded, then answered with a copy of the answer set for its kind, or a debug::Exception
 * carrying the set failure message is thrown instead. One mutex guards every member, so another
 * thread may set answers and failures and read the recorded requests while the engine calls it.
 * Answers and failures affect only calls made after they are set; flush only counts.
 */
#include "libengine/MemoryDatabaseClient.h"

#include "libdebug/Exception.h"

#include <mutex>

namespace tamrix {
namespace engine {

// Until set, every answer is default-constructed and no flush is counted.
MemoryDatabaseClient::MemoryDatabaseClient() : m_flushes(0) {}

MemoryDatabaseClient::~MemoryDatabaseClient() = default;

// Called with m_mutex held; throws while a failure message is set, so every call in that time
// fails.
void MemoryDatabaseClient::failIfSet() const
{
    if (!m_failure.empty())
        throw debug::Exception(m_failure, __FILE__, __LINE__);
}

void MemoryDatabaseClient::report(const svproto::ReportRequest& request, svproto::ReportResponse& response)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_reports.push_back(request);
    // The request is recorded before the failure check, so a failed call still appears in
    // reportRequests.
    failIfSet();
    response = m_reportAnswer;
}

void MemoryDatabaseClient::fetchUpdate(const svproto::UpdateRequest& request, svproto::UpdateResponse& response)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_updates.push_back(request);
    failIfSet();
    response = m_updateAnswer;
}

void MemoryDatabaseClient::nocReport(const svproto::NocRequest& request, svproto::NocResponse& response)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_nocReports.push_back(request);
    failIfSet();
    response = m_nocAnswer;
}

void MemoryDatabaseClient::flush()
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    ++m_flushes;
}

void MemoryDatabaseClient::setReportAnswer(const svproto::ReportResponse& response)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_reportAnswer = response;
}

void MemoryDatabaseClient::setUpdateAnswer(const svproto::UpdateResponse& response)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_updateAnswer = response;
}

void MemoryDatabaseClient::setNocAnswer(const svproto::NocResponse& response)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_nocAnswer = response;
}

void MemoryDatabaseClient::setFailure(const std::string& message)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_failure = message;
}

// Returns a copy, so the caller can read it while further calls record more requests.
std::vector<svproto::ReportRequest> MemoryDatabaseClient::reportRequests() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_reports;
}

std::vector<svproto::UpdateRequest> MemoryDatabaseClient::updateRequests() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_updates;
}

std::vector<svproto::NocRequest> MemoryDatabaseClient::nocRequests() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_nocReports;
}

std::size_t MemoryDatabaseClient::flushes() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_flushes;
}

} // namespace engine
} // namespace tamrix
