// One parsed SPF record ready to run: its directives in record order, the
// redirect and exp modifiers it has, and the expander of its explanation.
// check() asks the directives in turn; the first that matches decides.
// Only when none matched does the redirect decide (an "all" always
// matches, so a record with one never follows its redirect). On FAIL the
// rule keeps the explanation: the published one of its exp modifier behind
// "The domain '%{o}' explains: ", when it expands to printable US-ASCII of
// at most MAX_EXPLANATION_LENGTH characters, else DEFAULT_EXPLANATION; or,
// after a redirect, the explanation of the redirect target's record.
//
// Given the expander (copied). Failures of check: those of the directives
// and of the redirect (PermanentError, TemporaryError); fetching the
// explanation never fails. One rule serves one evaluation on one thread.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libspf/MacroExpander.h"
#include "libspf/SpfDirective.h"
#include "libspf/SpfModifierExp.h"
#include "libspf/SpfModifierRedirect.h"
#include "libspf/SpfResult.h"

#include <cstddef>
#include <list>
#include <string>

namespace tamrix {
namespace spf {

class SpfRule {
public:
    static const char* const DEFAULT_EXPLANATION;
    // Put before a published explanation.
    static const char* const EXPLANATION_PREFIX;
    // The longest explanation taken (it becomes an SMTP reply line).
    static constexpr std::size_t MAX_EXPLANATION_LENGTH = 400;

    explicit SpfRule(const MacroExpander& expander);
    SpfRule(const SpfRule&) = delete;
    SpfRule& operator=(const SpfRule&) = delete;

    void addDirective(const base::SharedPtr<SpfDirective>& directive);
    void setRedirect(base::UniquePtr<SpfModifierRedirect> redirect);
    void setExp(base::UniquePtr<SpfModifierExp> exp);

    // True when the rule decided; then result is set.
    bool check(const net::IpAddress& client, SpfResult& result);
    std::string getExp() const;
    std::string fetchExp();

private:
    std::list<base::SharedPtr<SpfDirective>> m_directives;
    base::UniquePtr<SpfModifierRedirect> m_redirect;
    base::UniquePtr<SpfModifierExp> m_exp;
    MacroExpander m_expander;
    std::string m_explanation;
};

} // namespace spf
} // namespace tamrix
