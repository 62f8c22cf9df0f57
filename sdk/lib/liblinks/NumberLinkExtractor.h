// Finds telephone numbers in text of one code page: digit runs that may be
// broken by blanks and cheap separators ("-", ".", "/", ")" and so on) and
// written with look-alike letters (Latin l, I, o, O after a first digit,
// Cyrillic letters by the code page's classifier). The link text is the
// digit string alone, of type telephone number. A number ends after too
// many costly characters in a row (the gap), at a strong separator once it
// has enough digits, or at any non-digit once it is a long run without
// costly characters; only numbers of minDigits to maxDigits digits that do
// not contain the current year (taken when the extractor is built) are
// reported. Linear in the buffer, no regex; search fails only with
// debug::AssertionFailed "unknown charset" for a code page outside the
// enumeration.
#pragma once

#include "liblinks/LinkExtractor.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace links {

class NumberLinkExtractor : public LinkExtractor {
public:
    enum Codepage : std::int32_t {
        KOI8R = 0,
        UTF8 = 1,
        WIN1251 = 2,
    };

    // The four limits from DYNAMIC_NUMBER_NEW_MIN_DIGITS,
    // DYNAMIC_NUMBER_MAX_DIGITS, DYNAMIC_NUMBER_AVG_DIGITS and
    // DYNAMIC_NUMBER_MAX_NON_DIGITS.
    NumberLinkExtractor(const sdkbase::DynamicVariableContainer& variables, Codepage codepage);
    ~NumberLinkExtractor() override;

    Codepage codepage() const { return m_codepage; }
    // The four-digit year that a number must not contain.
    const std::string& year() const { return m_year; }

    void search(const void* data, unsigned long size, LinkSet& links) const override;

private:
    template <class Classifier>
    void searchWith(Classifier& classifier, const unsigned char* data, unsigned long size, LinkSet& links) const;

    const Codepage m_codepage;
    const std::int32_t m_minDigits;
    const std::int32_t m_maxDigits;
    const std::int32_t m_avgDigits;
    const std::int32_t m_maxNonDigits;
    const std::string m_year;
};

// True when year occurs anywhere in number.
bool looksLikeADate(const std::string& number, const std::string& year);

} // namespace links
} // namespace tamrix
