/*
 * Converts svproto sender-rule records into Rule objects. The mail type is converted first. Then,
 * in record order, each condition record becomes a HasHeader, HeaderEqual or HeaderRegexMatch
 * added to the rule, or is skipped. Every failure is thrown as InvalidSenderRule, which the list
 * form catches for each record on its own.
 */
#include "libsender/RuleFactory.h"

#include "libbase/Regex.h"
#include "libsender/HasHeader.h"
#include "libsender/HeaderEqual.h"
#include "libsender/HeaderRegexMatch.h"
#include "libsender/InvalidSenderRule.h"
#include "libsvproto/MailType.h"
#include "libsvproto/SenderRule.h"

#include <string>

namespace tamrix {
namespace sender {

namespace {

const std::string INVALID_SENDER_CONDITION = "invalid sender condition";

// Name before the first colon, value after it; false without a colon.
bool splitSenderParameter(const std::string& parameter, std::string& name, std::string& value)
{
    // The split is at the first colon, so "X-Tag:a:b" gives the name "X-Tag" and the value "a:b".
    const std::string::size_type colon = parameter.find(':');
    if (colon == std::string::npos)
        return false;
    name = parameter.substr(0, colon);
    value = parameter.substr(colon + 1);
    return true;
}

[[noreturn]] void throwMissingColon(const std::string& parameter)
{
    throw InvalidSenderRule(INVALID_SENDER_CONDITION + ": missing colon in parameter: " + parameter, __FILE__,
                            __LINE__);
}

} // namespace

base::SharedPtr<Rule> RuleFactory::create(const svproto::SenderRule& record)
{
    // The unknown type is only a starting value; a successful conversion overwrites it.
    base::MailType type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
    try {
        type = svproto::fromSvproto(record.mailType);
    } catch (const debug::Exception& e) {
        // The file and line of the conversion failure are kept in the new exception.
        throw InvalidSenderRule(INVALID_SENDER_CONDITION + ": " + e.message(), e.file(), e.line());
    }
    const base::SharedPtr<Rule> rule = base::make_shared<Rule>(type);
    for (const svproto::SenderCondition& condition : record.conditions) {
        std::string name;
        std::string value;
        switch (condition.type) {
        case svproto::SENDER_CONDITION_HAS_FIELD:
            // When there is no colon, find returns npos and substr keeps the whole parameter, so
            // "X-TAG" is accepted as it is, unlike types 1 and 2.
            rule->add(base::make_shared<HasHeader>(condition.parameter.substr(0, condition.parameter.find(':'))));
            break;
        case svproto::SENDER_CONDITION_FIELD_EQUALS:
            if (!splitSenderParameter(condition.parameter, name, value))
                throwMissingColon(condition.parameter);
            rule->add(base::make_shared<HeaderEqual>(name, value));
            break;
        case svproto::SENDER_CONDITION_FIELD_MATCHES: {
            if (!splitSenderParameter(condition.parameter, name, value))
                throwMissingColon(condition.parameter);
            base::Regex regex;
            try {
                // The pattern is compiled into a temporary and swapped into regex. This way a
                // compile failure is caught here, while regex lives on past the try.
                base::Regex(value, base::BitFlags<base::RegexFlags, 32>(base::REGEX_CASELESS)).swap(regex);
            } catch (const debug::Exception& e) {
                // Unlike the other messages, this one starts with the whole parameter, as in
                // "Subject:(unclosed: invalid sender condition: ...".
                throw InvalidSenderRule(condition.parameter + ": " + INVALID_SENDER_CONDITION + ": " + e.message(),
                                        __FILE__, __LINE__);
            }
            rule->add(base::make_shared<HeaderRegexMatch>(name, regex));
            break;
        }
        case svproto::SENDER_CONDITION_IGNORED:
            break;
        default:
            // The type is cast to an unsigned number so it prints as digits, such as "unknown
            // condition: 9".
            throw InvalidSenderRule(INVALID_SENDER_CONDITION + ": unknown condition: " +
                                        std::to_string(static_cast<std::uint32_t>(condition.type)),
                                    __FILE__, __LINE__);
        }
    }
    return rule;
}

base::SharedPtr<RuleSet> RuleFactory::create(const std::list<svproto::SenderRule>& records)
{
    const base::SharedPtr<RuleSet> rules = base::make_shared<RuleSet>();
    for (const svproto::SenderRule& record : records) {
        try {
            // Only InvalidSenderRule is dropped here; any other exception still leaves the
            // function.
            rules->add(create(record));
        } catch (const InvalidSenderRule&) {
        }
    }
    return rules;
}

} // namespace sender
} // namespace tamrix
