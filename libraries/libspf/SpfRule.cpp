/*
 * Runs the directives in the order they were added, and the first one that authorizes decides the
 * result. When a directive gives FAIL, fetchExp supplies the explanation; a FAIL through redirect
 * takes the nested record's explanation instead. The redirect is consulted only when no directive
 * matched. The exp modifier is queried only on a directive's FAIL.
 */
#include "libspf/SpfRule.h"

#include "libdebug/Exception.h"

#include <utility>

namespace tamrix {
namespace spf {

// Both texts pass through the expander; %{o} stands for the record's domain in the RFC 4408
// macros.
const char* const SpfRule::DEFAULT_EXPLANATION = "The SPF check fails for domain '%{o}'";
const char* const SpfRule::EXPLANATION_PREFIX = "The domain '%{o}' explains: ";

namespace {

// Printable US-ASCII only: no line end or control byte of another party's
// record reaches the reply.
bool isPrintable(const std::string& text)
{
    for (const char c : text) {
        // With signed char, a byte above 0x7F is negative and fails the first test; with unsigned
        // char, it fails the second.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace

SpfRule::SpfRule(const MacroExpander& expander) : m_expander(expander)
{
}

void SpfRule::addDirective(const base::SharedPtr<SpfDirective>& directive)
{
    m_directives.push_back(directive);
}

void SpfRule::setRedirect(base::UniquePtr<SpfModifierRedirect> redirect)
{
    m_redirect = std::move(redirect);
}

void SpfRule::setExp(base::UniquePtr<SpfModifierExp> exp)
{
    m_exp = std::move(exp);
}

bool SpfRule::check(const net::IpAddress& client, SpfResult& result)
{
    for (const base::SharedPtr<SpfDirective>& directive : m_directives) {
        // Directives after the first match are not evaluated and make no DNS queries.
        if (directive->authorize(client, result)) {
            if (result == FAIL)
                m_explanation = fetchExp();
            return true;
        }
    }
    // The result is left untouched and false is returned.
    if (m_redirect.get() == nullptr)
        return false;
    // Errors of the redirect leave check unchanged.
    result = m_redirect->process(client);
    if (result == FAIL)
        m_explanation = m_redirect->getExp();
    return true;
}

std::string SpfRule::getExp() const
{
    return m_explanation;
}

std::string SpfRule::fetchExp()
{
    try {
        const std::string published = m_exp.get() != nullptr ? m_exp->process() : std::string();
        if (!published.empty()) {
            // The prefix is added before expansion, so its %{o} is expanded too.
            const std::string text = m_expander.expand(EXPLANATION_PREFIX + published, true);
            // Text that is too long or has a control byte is dropped whole in favour of the
            // default, never shortened.
            if (text.size() <= MAX_EXPLANATION_LENGTH && isPrintable(text))
                return text;
        }
    } catch (const debug::Exception&) {
        // The default explanation stands in.
    }
    // This expansion lies outside the try block, so its failure leaves fetchExp and check.
    return m_expander.expand(DEFAULT_EXPLANATION, true);
}

} // namespace spf
} // namespace tamrix
