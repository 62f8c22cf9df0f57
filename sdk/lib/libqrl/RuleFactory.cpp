/*
 * Converts a rule record into a Rule object, one condition at a time. The condition type picks a
 * builder; the builder walks the parameters against the types it takes and requires, converts
 * their text values and constructs the condition, which is wrapped in a negation when the record
 * says so. Any fault in a condition is thrown as the file-local InvalidQrl, which create(record)
 * rethrows with the rule's number as InvalidQrlRule. create(store) catches that and skips the
 * rule, so a rule set holds only rules whose every condition was built.
 */
#include "libqrl/RuleFactory.h"

#include "libbase/BitFlags.h"
#include "libbase/Convert.h"
#include "libbase/Regex.h"
#include "libqrl/EntityTextRegexMatch.h"
#include "libqrl/HasArchiveMember.h"
#include "libqrl/HasHeader.h"
#include "libqrl/IntComparison.h"
#include "libqrl/InvalidQrlRule.h"
#include "libqrl/IsPlainText.h"
#include "libqrl/NegatedCondition.h"
#include "libqrl/QrlStore.h"
#include "libqrl/RegexMatch.h"
#include "libqrl/RuleSet.h"
#include "libqrl/StringComparison.h"
#include "libsdkbase/QrlVariables.h"
#include "libsvproto/QrlRule.h"

#include <string>
#include <vector>

namespace tamrix {
namespace qrl {

namespace {

// A fault in one condition; the whole rule is left out.
class InvalidQrl : public debug::Exception {
public:
    // Local to this file so that create(record) rewraps only faults raised while building
    // conditions; any other exception passes through unchanged.
    InvalidQrl(const std::string& message, const char* file, unsigned int line) : Exception(message, file, line) {}
};

using ParameterTypes = base::BitFlags<svproto::QrlParameterType, 32>;

// The values of one condition's parameters, converted.
struct QrlParameters {
    // One bit per parameter type met so far; used to refuse repeats and to check the required
    // types.
    ParameterTypes seen;
    // Points into sdkbase::QRL_INT_VARIABLES and stays null until an integer-variable parameter is
    // converted; builders dereference it only when walkParameters has already confirmed that the
    // type was required and seen.
    const sdkbase::QrlVariable<int>* intVariable = nullptr;
    std::int32_t intValue = 0;
    const sdkbase::QrlVariable<std::string>* stringVariable = nullptr;
    std::string stringValue;
    std::string pattern;
    bool ignoreCase = false;
    std::string headerName;
    // The entity number and size window of an entity regex condition; the window is widened to 64
    // bits by its builder.
    std::int32_t entity = 0;
    std::int32_t window = 0;
    bool textMode = false;
    std::vector<std::string> suffixes;
};

// Parses base 10 into a signed 32-bit value; any debug::Exception from strtoi becomes InvalidQrl,
// keeping the original file and line.
std::int32_t toInt(const std::string& value)
{
    try {
        return base::strtoi<std::int32_t>(value, 10);
    } catch (const debug::Exception& e) {
        throw InvalidQrl("cannot parse number: " + e.message(), e.file(), e.line());
    }
}

// Any parsed value other than 0 is true, e.g. "2" gives true and "0" false; text such as "true"
// fails as a number.
bool toBool(const std::string& value)
{
    return toInt(value) != 0;
}

const sdkbase::QrlVariable<int>& toIntVariable(svproto::QrlVariable code)
{
    const auto found = sdkbase::QRL_INT_VARIABLES.find(static_cast<std::int32_t>(code));
    // A negative code is refused even when the table holds it.
    if (found == sdkbase::QRL_INT_VARIABLES.end() || static_cast<std::int32_t>(code) < 0)
        throw InvalidQrl("unknown int variable", __FILE__, __LINE__);
    return *found->second;
}

const sdkbase::QrlVariable<std::string>& toStringVariable(svproto::QrlVariable code)
{
    const auto found = sdkbase::QRL_STRING_VARIABLES.find(static_cast<std::int32_t>(code));
    // A code present only in the integer table fails here, which is how a variable of the wrong
    // kind is refused.
    if (found == sdkbase::QRL_STRING_VARIABLES.end() || static_cast<std::int32_t>(code) < 0)
        throw InvalidQrl("unknown string variable", __FILE__, __LINE__);
    return *found->second;
}

// Split at every blank; empty pieces are empty suffixes.
std::vector<std::string> toSuffixes(const std::string& value)
{
    // Only the space character separates; e.g. "zip  exe" gives "zip", "", "exe", an empty value
    // gives one empty suffix, and a trailing blank adds an empty last piece.
    std::vector<std::string> suffixes;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type blank = value.find(' ', start);
        if (blank == std::string::npos) {
            suffixes.push_back(value.substr(start));
            return suffixes;
        }
        suffixes.push_back(value.substr(start, blank - start));
        start = blank + 1;
    }
}

void convertParameter(const svproto::QrlParameter& parameter, QrlParameters& values)
{
    // Each type fills its own field, and an alias fills the same field as the type it stands for.
    // The value is converted before walkParameters checks for a repeat, so a bad value is reported
    // ahead of a duplicate.
    switch (parameter.type) {
    case svproto::QRL_PARAMETER_INTEGER_VARIABLE:
        values.intVariable = &toIntVariable(parameter.variable);
        break;
    case svproto::QRL_PARAMETER_INTEGER_VALUE:
        values.intValue = toInt(parameter.value);
        break;
    case svproto::QRL_PARAMETER_STRING_VARIABLE:
    case svproto::QRL_PARAMETER_STRING_VARIABLE_ALIAS:
        values.stringVariable = &toStringVariable(parameter.variable);
        break;
    case svproto::QRL_PARAMETER_STRING_VALUE:
    case svproto::QRL_PARAMETER_STRING_VALUE_ALIAS:
        values.stringValue = parameter.value;
        break;
    case svproto::QRL_PARAMETER_REGEX:
        values.pattern = parameter.value;
        break;
    case svproto::QRL_PARAMETER_IGNORE_CASE:
        values.ignoreCase = toBool(parameter.value);
        break;
    case svproto::QRL_PARAMETER_HEADER_NAME:
        values.headerName = parameter.value;
        break;
    // The entity-text parameter has no value to convert; only its presence is recorded in seen.
    case svproto::QRL_PARAMETER_ENTITY_TEXT:
        break;
    case svproto::QRL_PARAMETER_ENTITY_FIRST_NUMBER:
        values.entity = toInt(parameter.value);
        break;
    case svproto::QRL_PARAMETER_ENTITY_SECOND_NUMBER:
        values.window = toInt(parameter.value);
        break;
    case svproto::QRL_PARAMETER_ENTITY_FLAG:
        values.textMode = toBool(parameter.value);
        break;
    case svproto::QRL_PARAMETER_ARCHIVE_MEMBERS:
        values.suffixes = toSuffixes(parameter.value);
        break;
    // NONE converts nothing; it is accepted only if a builder lists it as taken.
    case svproto::QRL_PARAMETER_NONE:
        break;
    }
}

// Walks the parameters: each of a type the condition takes, converted, and
// none twice; then every required type must have been seen. The aliases of
// the string variable and value count as the types they stand for.
QrlParameters walkParameters(const svproto::QrlCondition& condition,
                             std::initializer_list<svproto::QrlParameterType> taken,
                             std::initializer_list<svproto::QrlParameterType> required)
{
    QrlParameters values;
    for (const svproto::QrlParameter& parameter : condition.parameters) {
        bool known = false;
        // This is a linear scan of the taken list, which holds at most five types in the builders
        // below.
        for (const svproto::QrlParameterType type : taken)
            known = known || type == parameter.type;
        if (!known)
            throw InvalidQrl("unknown parameter", __FILE__, __LINE__);
        convertParameter(parameter, values);
        // A type given twice is refused. An alias and its main type are distinct bits, so both may
        // appear, and the later one's value wins.
        if (values.seen.isSet(parameter.type))
            throw InvalidQrl("multiple definition of parameter", __FILE__, __LINE__);
        values.seen.set(parameter.type);
    }
    // Alias bits are folded into the main types only after the loop, so the required check accepts
    // either spelling.
    if (values.seen.isSet(svproto::QRL_PARAMETER_STRING_VARIABLE_ALIAS))
        values.seen.set(svproto::QRL_PARAMETER_STRING_VARIABLE);
    if (values.seen.isSet(svproto::QRL_PARAMETER_STRING_VALUE_ALIAS))
        values.seen.set(svproto::QRL_PARAMETER_STRING_VALUE);
    for (const svproto::QrlParameterType type : required) {
        if (!values.seen.isSet(type))
            throw InvalidQrl("missing parameter", __FILE__, __LINE__);
    }
    return values;
}

base::Regex compileRegex(const std::string& pattern, bool ignoreCase)
{
    // Every pattern compiles as multiline, and caseless only when asked. Only InvalidRegexPattern
    // is turned into InvalidQrl; other exceptions from the constructor pass through.
    base::BitFlags<base::RegexFlags, 32> flags(base::REGEX_MULTILINE);
    if (ignoreCase)
        flags.set(base::REGEX_CASELESS);
    try {
        return base::Regex(pattern, flags);
    } catch (const base::InvalidRegexPattern& e) {
        throw InvalidQrl("cannot parse regex '" + pattern + "': " + e.message(), e.file(), e.line());
    }
}

base::SharedPtr<Condition> createIntComparison(const svproto::QrlCondition& condition)
{
    const QrlParameters p =
        walkParameters(condition, {svproto::QRL_PARAMETER_INTEGER_VARIABLE, svproto::QRL_PARAMETER_INTEGER_VALUE},
                       {svproto::QRL_PARAMETER_INTEGER_VARIABLE, svproto::QRL_PARAMETER_INTEGER_VALUE});
    // Both parameters are required, so intVariable is non-null here.
    const sdkbase::QrlVariable<int>& variable = *p.intVariable;
    switch (condition.type) {
    case svproto::QRL_CONDITION_EQUAL:
        return base::make_shared<Equal>(variable, p.intValue);
    case svproto::QRL_CONDITION_LESS:
        return base::make_shared<Less>(variable, p.intValue);
    case svproto::QRL_CONDITION_LESS_EQUAL:
        return base::make_shared<LessEqual>(variable, p.intValue);
    case svproto::QRL_CONDITION_GREATER:
        return base::make_shared<Greater>(variable, p.intValue);
    case svproto::QRL_CONDITION_GREATER_EQUAL:
        return base::make_shared<GreaterEqual>(variable, p.intValue);
    default:
        break;
    }
    // createPlainCondition sends only the six integer types here, so the only type that falls past
    // the switch is QRL_CONDITION_NOT_EQUAL.
    return base::make_shared<NotEqual>(variable, p.intValue);
}

base::SharedPtr<Condition> createStringComparison(const svproto::QrlCondition& condition)
{
    const QrlParameters p = walkParameters(
        condition,
        {svproto::QRL_PARAMETER_STRING_VARIABLE, svproto::QRL_PARAMETER_STRING_VALUE,
         svproto::QRL_PARAMETER_STRING_VARIABLE_ALIAS, svproto::QRL_PARAMETER_STRING_VALUE_ALIAS},
        {svproto::QRL_PARAMETER_STRING_VARIABLE, svproto::QRL_PARAMETER_STRING_VALUE});
    const sdkbase::QrlVariable<std::string>& variable = *p.stringVariable;
    switch (condition.type) {
    case svproto::QRL_CONDITION_COMPARE:
        return base::make_shared<Compare>(variable, p.stringValue);
    case svproto::QRL_CONDITION_NO_CASE_COMPARE:
        return base::make_shared<NoCaseCompare>(variable, p.stringValue);
    case svproto::QRL_CONDITION_NO_CASE_SEARCH:
        return base::make_shared<NoCaseSearch>(variable, p.stringValue);
    default:
        break;
    }
    // Likewise, only QRL_CONDITION_NO_CASE_STARTS_WITH falls past the switch.
    return base::make_shared<NoCaseStartsWith>(variable, p.stringValue);
}

base::SharedPtr<Condition> createRegexMatch(const svproto::QrlCondition& condition)
{
    // Ignore-case is required as well, so a record without it is refused.
    const QrlParameters p = walkParameters(
        condition,
        {svproto::QRL_PARAMETER_STRING_VARIABLE, svproto::QRL_PARAMETER_STRING_VARIABLE_ALIAS,
         svproto::QRL_PARAMETER_REGEX, svproto::QRL_PARAMETER_IGNORE_CASE},
        {svproto::QRL_PARAMETER_STRING_VARIABLE, svproto::QRL_PARAMETER_REGEX, svproto::QRL_PARAMETER_IGNORE_CASE});
    return base::make_shared<RegexMatch>(*p.stringVariable, compileRegex(p.pattern, p.ignoreCase));
}

base::SharedPtr<Condition> createEntityRegexMatch(const svproto::QrlCondition& condition)
{
    const std::initializer_list<svproto::QrlParameterType> types = {
        svproto::QRL_PARAMETER_REGEX, svproto::QRL_PARAMETER_ENTITY_TEXT, svproto::QRL_PARAMETER_ENTITY_FIRST_NUMBER,
        svproto::QRL_PARAMETER_ENTITY_SECOND_NUMBER, svproto::QRL_PARAMETER_ENTITY_FLAG};
    const QrlParameters p = walkParameters(condition, types, types);
    // Entity patterns always compile caseless; an ignore-case parameter is not taken here and
    // would refuse the rule.
    const base::Regex regex = compileRegex(p.pattern, true);
    // The window is a signed number widened as the record defines it.
    const std::uint64_t maxSize = static_cast<std::uint64_t>(static_cast<std::int64_t>(p.window));
    // A non-zero entity flag picks the text variant; both variants get the same pattern, entity
    // and limit.
    if (p.textMode)
        return base::make_shared<EntityTextRegexMatch>(regex, p.entity, maxSize);
    return base::make_shared<EntityRegexMatch>(regex, p.entity, maxSize);
}

base::SharedPtr<Condition> createHasHeader(const svproto::QrlCondition& condition)
{
    const QrlParameters p =
        walkParameters(condition, {svproto::QRL_PARAMETER_HEADER_NAME}, {svproto::QRL_PARAMETER_HEADER_NAME});
    // The header name is passed on as given; an empty name is not refused here.
    return base::make_shared<HasHeader>(p.headerName);
}

base::SharedPtr<Condition> createHasArchiveMember(const svproto::QrlCondition& condition)
{
    const QrlParameters p = walkParameters(condition, {svproto::QRL_PARAMETER_ARCHIVE_MEMBERS},
                                           {svproto::QRL_PARAMETER_ARCHIVE_MEMBERS});
    return base::make_shared<HasArchiveMember>(p.suffixes);
}

base::SharedPtr<Condition> createPlainCondition(const svproto::QrlCondition& condition)
{
    switch (condition.type) {
    case svproto::QRL_CONDITION_EQUAL:
    case svproto::QRL_CONDITION_LESS:
    case svproto::QRL_CONDITION_LESS_EQUAL:
    case svproto::QRL_CONDITION_GREATER:
    case svproto::QRL_CONDITION_GREATER_EQUAL:
    case svproto::QRL_CONDITION_NOT_EQUAL:
        return createIntComparison(condition);
    case svproto::QRL_CONDITION_COMPARE:
    case svproto::QRL_CONDITION_NO_CASE_COMPARE:
    case svproto::QRL_CONDITION_NO_CASE_SEARCH:
    case svproto::QRL_CONDITION_NO_CASE_STARTS_WITH:
        return createStringComparison(condition);
    case svproto::QRL_CONDITION_REGEX_MATCH:
        return createRegexMatch(condition);
    case svproto::QRL_CONDITION_ENTITY_REGEX_MATCH:
        return createEntityRegexMatch(condition);
    case svproto::QRL_CONDITION_HAS_HEADER:
        return createHasHeader(condition);
    case svproto::QRL_CONDITION_IS_PLAIN_TEXT:
        // This condition takes no parameters, so any parameter at all, even one of type NONE,
        // refuses the rule.
        if (!condition.parameters.empty())
            throw InvalidQrl("unknown parameter", __FILE__, __LINE__);
        return base::make_shared<IsPlainText>();
    case svproto::QRL_CONDITION_HAS_ARCHIVE_MEMBER:
        return createHasArchiveMember(condition);
    case svproto::QRL_CONDITION_NONE:
        break;
    }
    // NONE and any value outside the listed types end here.
    throw InvalidQrl("unknown condition", __FILE__, __LINE__);
}

base::SharedPtr<Condition> createCondition(const svproto::QrlCondition& condition)
{
    // The plain condition is built before the negation wraps it, so a fault inside it fails the
    // rule either way.
    const base::SharedPtr<Condition> plain = createPlainCondition(condition);
    if (condition.negated)
        return base::make_shared<NegatedCondition>(plain);
    return plain;
}

} // namespace

base::SharedPtr<Rule> RuleFactory::create(const svproto::QrlRule& record)
{
    // Conditions are added one by one; the first that fails aborts the rule, and the partly built
    // rule is dropped.
    const base::SharedPtr<Rule> rule = base::make_shared<Rule>(record.id);
    for (const svproto::QrlCondition& condition : record.conditions) {
        try {
            rule->add(createCondition(condition));
        } catch (const InvalidQrl& e) {
            // The rule's number is added here because the condition builders do not receive it;
            // the file and line stay those of the original fault.
            throw InvalidQrlRule(e.message(), record.id, e.file(), e.line());
        }
    }
    return rule;
}

base::SharedPtr<RuleSet> RuleFactory::create(const QrlStore& store)
{
    // The set carries the store's revision even when some rules are left out.
    const base::SharedPtr<RuleSet> rules = base::make_shared<RuleSet>(store.revision());
    // The store iterates in ascending number, so when several rules match, the lowest number is
    // the one RuleSet::compute returns.
    for (const svproto::QrlRule& record : store) {
        try {
            rules->add(create(record));
        } catch (const InvalidQrlRule&) {
        }
    }
    return rules;
}

} // namespace qrl
} // namespace tamrix
