/*
 * Splits the daemon's reply lines and the texts inside them. parse() checks the three-digit code
 * and the expected keyword and cuts out the text. The other functions split such a text by blanks
 * or commas into termination reasons, alerts, detection features or plain items. All functions are
 * static and keep no state, and parse() is the only one that reads a whole line.
 */
#include "libantivirus/SavapiReply.h"

#include "libantivirus/AntivirusException.h"
#include "libantivirus/ProxySettings.h"

namespace tamrix {
namespace antivirus {

namespace {

// Digits of a reply code.
constexpr std::string::size_type CODE_LENGTH = 3;
// Where the keyword, or the text of a reply without keyword, begins.
constexpr std::string::size_type KEYWORD_START = 4;

const char* const ALERT_SEPARATOR = " <<< ";

} // namespace

int SavapiReply::parse(const std::string& line, const std::string& keyword, std::string& text)
{
    text.clear();
    // A line of 0 to 2 characters returns CODE_ERROR without throwing, unlike a full 350 line
    // below.
    if (line.size() < CODE_LENGTH)
        return CODE_ERROR;
    int code = 0;
    for (std::string::size_type i = 0; i < CODE_LENGTH; ++i) {
        if (line[i] < '0' || line[i] > '9')
            throw AntivirusException("not a number", __FILE__, __LINE__);
        code = code * 10 + (line[i] - '0');
    }
    // The keyword is searched for anywhere in the line, not only at KEYWORD_START. The exception
    // text masks the line, treating it as an option reply when the keyword equals
    // ProxySettings::OPTION.
    if (code == CODE_ERROR || (!keyword.empty() && line.find(keyword) == std::string::npos))
        throw AntivirusException("getResponse(" + keyword + ") error: " +
                                     ProxySettings::mask(line, keyword == ProxySettings::OPTION),
                                 __FILE__, __LINE__);
    // Example: "200 PRODUCT:4000" with keyword "PRODUCT" gives start 11, and line[11] is ':', so
    // the text is "4000". With an empty keyword, start is 4 and "200 OK" yields "OK". A line no
    // longer than start leaves the text empty.
    const std::string::size_type start = KEYWORD_START + keyword.size();
    if (line.size() > start)
        text = line.substr(line[start] == ':' ? start + 1 : start);
    return code;
}

void SavapiReply::termination(const std::string& text, ScanTermSet& codes)
{
    std::string::size_type begin = 0;
    for (;;) {
        // Example: "OK PARTIAL x" sets OK and PARTIAL and ignores x. An empty text looks up one
        // empty word and sets nothing.
        const std::string::size_type end = text.find(' ', begin);
        ScanTermCode code;
        if (findScanTermCode(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin), code))
            codes.set(code);
        if (end == std::string::npos)
            return;
        begin = end + 1;
    }
}

void SavapiReply::alert(const std::string& text, const std::string& path, Alerts& alerts)
{
    // Example: "a <<< Virus.A" stores "Virus.A" under object "a". Only the first separator splits,
    // so any later " <<< " stays in the alert.
    const std::string::size_type separator = text.find(ALERT_SEPARATOR);
    if (separator == std::string::npos)
        alerts[path] = text;
    else
        alerts[text.substr(0, separator)] = text.substr(separator + std::string(ALERT_SEPARATOR).size());
}

DetectionSet SavapiReply::selectable(const std::string& text)
{
    DetectionSet features;
    std::string::size_type begin = 0;
    for (;;) {
        // Example: "A,B,C" yields A and B. A text with no comma at all returns an empty set
        // without checking any word.
        const std::string::size_type comma = text.find(',', begin);
        if (comma == std::string::npos)
            return features;
        const std::string word = text.substr(begin, comma - begin);
        DetectionFeature feature;
        if (!findDetectionFeature(word, feature))
            throw AntivirusException("Feature " + word + " is unknown", __FILE__, __LINE__);
        features.set(feature);
        begin = comma + 1;
    }
}

void SavapiReply::list(const std::string& text, std::vector<std::string>& items)
{
    std::string::size_type begin = 0;
    for (;;) {
        const std::string::size_type comma = text.find(',', begin);
        if (comma == std::string::npos) {
            // Example: "a,,b," appends "a", "" and "b", then nothing, because begin has reached
            // the end. An empty text appends nothing.
            if (begin < text.size())
                items.push_back(text.substr(begin));
            return;
        }
        items.push_back(text.substr(begin, comma - begin));
        begin = comma + 1;
    }
}

std::string SavapiReply::unquote(const std::string& text)
{
    // A text of just one double quote becomes empty rather than being indexed past its end.
    if (text.empty() || text[0] != '"')
        return text;
    if (text.size() < 2)
        return std::string();
    return text.substr(1, text.size() - 2);
}

} // namespace antivirus
} // namespace tamrix
