// The answer to an update request (type 18): the downloaded data of the spam
// engine, that is QRL rules, tuning variables, link patterns and revision
// records, each with the revision it brings its store to.
#pragma once

#include "libsvproto/LinkPattern.h"
#include "libsvproto/QrlRevision.h"
#include "libsvproto/QrlRule.h"
#include "libsvproto/Response.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace tamrix {
namespace svproto {

class UpdateResponse : public Response {
public:
    UpdateResponse();
    ~UpdateResponse() override;

    // 1112: the rule store drops every rule first
    bool fullUpdate = false;
    // 1100: revision of the QRL rule set
    std::uint32_t qrlRevision = 0;
    // 1118: revision of the tuning variables
    std::uint32_t variableRevision = 0;
    // 1129: revision of the link patterns
    std::uint32_t linkRevision = 0;
    // 1109: rules to add, replace or delete
    std::list<QrlRule> rules;
    // 1116: the integer tuning variables by name
    std::map<std::string, std::uint32_t> integerVariables;
    // 1117: the string tuning variables by name
    std::map<std::string, std::string> stringVariables;
    // 1119: the complete set of link patterns
    std::list<LinkPattern> linkPatterns;
    // 1113: carried only
    std::list<QrlRevision> revisions;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
