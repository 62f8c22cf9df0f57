/*
 * Keeps one handle's last failure behind a mutex. record stores the text before the code, so a
 * copy that throws leaves both as they were, and returns whatever code is held afterwards.
 * recordActive turns the exception in flight into a code and a text through activeFailure, which
 * rethrows it and sorts it by type: an allocation failure becomes out of memory, anything else the
 * generic code with the exception's own text or "Unknown error".
 */
#include "libsdk/ErrorState.h"

#include "libdebug/Exception.h"

#include <exception>
#include <mutex>
#include <new>

namespace tamrix {
namespace sdk {

ErrorState::ErrorState() : m_code(SV_OK) {}

SvErrorCode ErrorState::record(SvErrorCode code, const char* text) noexcept
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    try {
        // Text first: if the copy throws, m_code has not been touched yet, so the code and text
        // still belong together.
        m_text.assign(text);
        m_code = code;
    } catch (...) {
        // The earlier state stays: there is no room to say more.
    }
    // The code held now, which is the earlier one when the assignment threw.
    return m_code;
}

SvErrorCode ErrorState::record(SvErrorCode code, const std::string& text) noexcept
{
    return record(code, text.c_str());
}

SvErrorCode ErrorState::recordActive() noexcept
{
    std::string text;
    const SvErrorCode code = activeFailure(text);
    return record(code, text);
}

void ErrorState::clear() noexcept
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_code = SV_OK;
    m_text.clear();
}

SvErrorCode ErrorState::code() const noexcept
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_code;
}

const char* ErrorState::text() const noexcept
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_text.c_str();
}

SvErrorCode activeFailure(std::string& text) noexcept
{
    try {
        try {
            // Rethrows the exception being handled so the handlers below can sort it by type; with
            // no exception active the program terminates, hence the rule that this runs only
            // inside a handler.
            throw;
        } catch (const std::bad_alloc&) {
            text = "Out of memory";
            return SV_ERROR_OUT_OF_MEMORY;
        } catch (const debug::Exception& e) {
            text = e.what();
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "Unknown error";
        }
    } catch (...) {
        // Copying the text failed: the allocation is what went wrong (a
        // text this short needs none).
        text = "Out of memory";
        return SV_ERROR_OUT_OF_MEMORY;
    }
    return SV_ERROR_GENERIC;
}

} // namespace sdk
} // namespace tamrix
