// The catalogue of the spam engine's tuning variables: size limits,
// thresholds of the classification rules, parameters of the similarity
// codes and of link extraction. Each is one global entry with a built-in
// default; the classification database overrides values through the
// downloaded data, which names them by identifier ("DYNAMIC_MAX_MAIL_SIZE"),
// so that the engine can be tuned without a new release. The entries and
// both maps are built at static initialisation and only read afterwards, so
// any thread may read them.
//
// An entry's name is its identifier without the prefix "DYNAMIC_" (or
// "VORLAPIN_"), lower-cased, "-" for "_": max-mail-size.
#pragma once

#include "libbase/VariableContainer.h"
#include "libbase/VariableName.h"

#include <cstdint>
#include <map>
#include <string>

namespace tamrix {
namespace sdkbase {

struct DynamicVariableInfo {
    DynamicVariableInfo(const std::string& name, const std::string& description)
        : name(name), description(description)
    {
    }

    std::string name;
    std::string description;
};

template <class T>
using DynamicVariable = base::VariableName<T, DynamicVariableInfo>;

extern const DynamicVariable<int> DYNAMIC_MAX_MAIL_SIZE;
extern const DynamicVariable<int> DYNAMIC_UPDATE_INTERVAL;
extern const DynamicVariable<int> DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE;
extern const DynamicVariable<int> DYNAMIC_SIMCODE_MIN_LINES;
extern const DynamicVariable<int> DYNAMIC_SIMCODE_MAX_EMPTY_LINES;
extern const DynamicVariable<int> DYNAMIC_SIMCODE_MAX_WORD_LENGTH;
extern const DynamicVariable<int> DYNAMIC_MIN_COLORS_TO_TRUST_SIMCODE;
extern const DynamicVariable<int> DYNAMIC_CLEAN_ALMOST_EMPTY_SIZE;
extern const DynamicVariable<int> DYNAMIC_MIN_IMAGE_WIDTH;
extern const DynamicVariable<int> DYNAMIC_MIN_IMAGE_HEIGHT;
extern const DynamicVariable<int> DYNAMIC_MAX_IMAGE_HEIGHT;
extern const DynamicVariable<int> DYNAMIC_MAX_IMAGE_WIDTH;
extern const DynamicVariable<int> DYNAMIC_MAX_SCAN_RECURSION_DEPTH;
extern const DynamicVariable<int> DYNAMIC_MAX_SCAN_ATTACHMENTS;
extern const DynamicVariable<int> DYNAMIC_MIN_SUSPECT_URL_COUNT;
extern const DynamicVariable<int> DYNAMIC_MIN_SUSPECT_MAIL_COUNT;
extern const DynamicVariable<int> DYNAMIC_MAX_OUTBREAK_AGE;
extern const DynamicVariable<int> DYNAMIC_MIN_OUTBREAK_COUNT;
extern const DynamicVariable<int> DYNAMIC_MAX_LINKS_PER_EXTRACTOR;
extern const DynamicVariable<int> DYNAMIC_NUMBER_NEW_MIN_DIGITS;
extern const DynamicVariable<int> DYNAMIC_NUMBER_MIN_DIGITS;
extern const DynamicVariable<int> DYNAMIC_NUMBER_MAX_DIGITS;
extern const DynamicVariable<int> DYNAMIC_NUMBER_AVG_DIGITS;
extern const DynamicVariable<int> DYNAMIC_NUMBER_MAX_NON_DIGITS;
extern const DynamicVariable<int> VORLAPIN_EMAIL_DOMAIN_CHECK;
extern const DynamicVariable<std::string> DYNAMIC_LINKS_TLD_REGEX;

// The entries by their full identifiers, compared exactly (letter case
// included): the names under which downloaded values arrive. Each map holds
// the entries of its type only.
extern const std::map<std::string, const DynamicVariable<int>*> DYNAMIC_INT_VARIABLES;
extern const std::map<std::string, const DynamicVariable<std::string>*> DYNAMIC_STRING_VARIABLES;

// The current values of one engine, keyed by the entries: a variable that
// was not set reads as its default. Remembers the revision of the
// downloaded data it was filled from; a copy copies every value.
class DynamicVariableContainer : public base::VariableContainer<DynamicVariableInfo> {
public:
    explicit DynamicVariableContainer(std::uint32_t revision = 0) : m_revision(revision) {}

    std::uint32_t revision() const { return m_revision; }

private:
    std::uint32_t m_revision;
};

} // namespace sdkbase
} // namespace tamrix
