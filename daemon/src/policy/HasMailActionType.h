// A predicate over mail actions: whether an action is of one kind. Given the
// kind's tag number; answers per action. An action without a value is an
// assertion failure (that of MailAction::type).
#pragma once

#include "policy/MailAction.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class HasMailActionType {
public:
    explicit HasMailActionType(int tag) : m_tag(tag) {}

    bool operator()(const MailAction& action) const { return action.type() == m_tag; }

private:
    int m_tag;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
