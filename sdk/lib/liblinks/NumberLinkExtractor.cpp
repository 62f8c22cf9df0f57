/*
 * Scans a buffer once for telephone numbers, keeping the digits seen, their count, a gap score of
 * non-digit cost and a count of costly characters. search makes a fresh classifier for the code
 * page and searchWith feeds it every byte. When the gap passes the maximum, the collected number
 * is reported if the count and year tests allow, and all state resets.
 */
#include "liblinks/NumberLinkExtractor.h"

#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "liblinks/Koi8rCharacterClassifier.h"
#include "liblinks/Utf8CharacterClassifier.h"
#include "liblinks/Win1251CharacterClassifier.h"
#include "libsdkbase/DynamicVariables.h"

#include <cstring>

namespace tamrix {
namespace links {

namespace {

bool isNumberDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Characters that may stand between the digits of a number without making
// it costlier.
bool isCheapSeparator(unsigned char c)
{
    // The zero test is needed because strchr would also find the terminating null.
    return c != 0 && std::strchr("-_+*=~])>}|/.", c) != nullptr;
}

bool isStrongSeparatorByte(unsigned char c)
{
    return c == '&' || c == '(' || c == '<' || c == '[' || c == '\n' || c == '\r';
}

} // namespace

// The year is fixed at construction, so an extractor kept across a new year still tests the old
// one.
NumberLinkExtractor::NumberLinkExtractor(const sdkbase::DynamicVariableContainer& variables, Codepage codepage)
    : LinkExtractor(svproto::URI_TYPE_PHONE, variables),
      m_codepage(codepage),
      m_minDigits(variables.get(sdkbase::DYNAMIC_NUMBER_NEW_MIN_DIGITS)),
      m_maxDigits(variables.get(sdkbase::DYNAMIC_NUMBER_MAX_DIGITS)),
      m_avgDigits(variables.get(sdkbase::DYNAMIC_NUMBER_AVG_DIGITS)),
      m_maxNonDigits(variables.get(sdkbase::DYNAMIC_NUMBER_MAX_NON_DIGITS)),
      m_year(base::Timestamp::now().format("%Y"))
{
}

NumberLinkExtractor::~NumberLinkExtractor() = default;

void NumberLinkExtractor::search(const void* data, unsigned long size, LinkSet& links) const
{
    const unsigned char* const bytes = static_cast<const unsigned char*>(data);
    switch (m_codepage) {
    case KOI8R: {
        Koi8rCharacterClassifier classifier;
        searchWith(classifier, bytes, size, links);
        return;
    }
    case UTF8: {
        Utf8CharacterClassifier classifier;
        searchWith(classifier, bytes, size, links);
        return;
    }
    case WIN1251: {
        Win1251CharacterClassifier classifier;
        searchWith(classifier, bytes, size, links);
        return;
    }
    }
    // Reached only for a value outside the enumeration, since each case returns.
    debug::fail(__FILE__, __LINE__, "unknown charset");
}

template <class Classifier>
void NumberLinkExtractor::searchWith(Classifier& classifier, const unsigned char* data, unsigned long size,
                                     LinkSet& links) const
{
    std::string number;
    std::int32_t count = 0;
    float gap = 0;
    std::int32_t costly = 0;
    std::uint32_t added = 0;
    const auto reportable = [&]() {
        // A number without digits is no number, whatever a downloaded
        // minimum says.
        return count > 0 && count >= m_minDigits && count <= m_maxDigits && !looksLikeADate(number, m_year);
    };

    for (unsigned long i = 0; i < size; ++i) {
        if (added >= limit())
            break;
        unsigned char c = data[i];
        // Every byte is fed, digits included, so the classifier's view of multibyte characters
        // stays in step.
        classifier.feed(c);
        if (isNumberDigit(c)) {
            number.push_back(static_cast<char>(c));
            ++count;
            // A digit clears the gap, so cost only builds up between digits, never across them.
            gap = 0;
            continue;
        }
        // Substitution is applied only to non-digits and may turn a Cyrillic look-alike into a
        // digit handled below.
        classifier.substitute(c);

        bool strong = false;
        bool free = false;
        bool lookAlike = false;
        // Latin look-alikes count only after a first digit, so a word like "OK" never starts a
        // number.
        if (count > 0 && (c == 'l' || c == 'I' || c == 'o' || c == 'O')) {
            c = (c == 'l' || c == 'I') ? '1' : '0';
            lookAlike = true;
        }
        // A comma or semicolon followed by a blank ends a number; glued to the next byte it costs
        // nothing.
        if (!lookAlike && (c == ';' || c == ',')) {
            if (i + 1 < size && data[i + 1] == ' ')
                strong = true;
            else
                free = true;
        } else if (!lookAlike && isStrongSeparatorByte(c)) {
            strong = true;
        }
        if (!strong && !free) {
            if (classifier.isEnumeration()) {
                strong = true;
            } else if (isNumberDigit(c)) {
                number.push_back(static_cast<char>(c));
                ++count;
                gap = 0;
                continue;
            }
        }

        // Puts the gap at the maximum so that any cost added below ends the number.
        if (strong && count >= m_minDigits)
            gap = static_cast<float>(m_maxNonDigits);
        // A run of at least m_avgDigits with no costly character ends at any non-digit, by pushing
        // the gap over the maximum.
        if (costly == 0 && count >= m_avgDigits)
            gap = static_cast<float>(m_maxNonDigits + 1);

        if (c == ' ') {
            // A blank costs half: with a maximum of 2, four blanks between digits (2.0) keep the
            // number and five (2.5) end it.
            gap += 0.5f;
        } else if (free || isCheapSeparator(c) || classifier.isObfuscation()) {
            // Costs nothing.
        } else {
            gap += 1.0f;
            if (count > 0)
                ++costly;
        }

        if (gap > static_cast<float>(m_maxNonDigits)) {
            // added counts only new texts; an existing one keeps its type and is not counted
            // against the limit.
            if (reportable() && links.insert(svproto::Uri(type(), number)).second)
                ++added;
            number.clear();
            count = 0;
            gap = 0;
            costly = 0;
        }
    }
    // The number in progress; the loop above only stops for the limit right
    // after a number ended, so this never adds past it.
    if (reportable())
        links.insert(svproto::Uri(type(), number));
}

bool looksLikeADate(const std::string& number, const std::string& year)
{
    // A plain substring test: a number is refused wherever the year's four digits appear in it.
    return number.find(year) != std::string::npos;
}

} // namespace links
} // namespace tamrix
