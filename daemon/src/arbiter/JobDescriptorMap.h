// Groups the recipients of one mail by the job that serves them. Given each
// recipient's processed action list (CopyMail actions, CopyTo actions, at
// most one SetServer, one final action; or one exclusive action alone) and
// the recipient's mail object, it files the recipient's deliveries under
// their descriptors, so that equal descriptors share one target map and
// later one job. A recipient with CopyMail actions gets a composite
// descriptor of its own whose parts run copies first and the main delivery
// last. A list of another form is an assertion failure.
#pragma once

#include "arbiter/JobDescriptor.h"
#include "arbiter/JobReport.h"
#include "libbase/SharedPtr.h"
#include "policy/MailAction.h"

#include <list>
#include <map>

namespace tamrix {
namespace sorvane {
namespace arbiter {

class JobDescriptorMap {
public:
    typedef std::map<JobDescriptor, TargetMap> Map;
    typedef Map::const_iterator const_iterator;

    // Leaves the list empty.
    void insert(const net::EmailAddress& recipient, base::SharedPtr<mime::Email> mail,
                std::list<policy::MailAction>& actions);

    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

private:
    Map m_map;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
