// Reads the antivirus daemon's reply lines: a three-digit code at positions
// 0 to 2, one separator, then (for replies to GET, SET and the greeting) the
// expected keyword, optionally followed by ":", then the text. Given a line
// without its line end and the keyword (empty for scan replies); produces
// the code and the text, and the pieces of a scan reply's text (alert,
// termination words), of a selectable-feature list and of a server list.
// Failures are AntivirusException: a code that is no number, the error code
// 350, a line without the keyword, an unknown feature word. Exception texts
// never show a proxy password (ProxySettings::mask).
#pragma once

#include "libantivirus/DetectionFeature.h"
#include "libantivirus/ScanTermCode.h"

#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace antivirus {

class SavapiReply {
public:
    typedef std::map<std::string, std::string> Alerts;

    // The code of the daemon's error reply; also what a line too short to
    // carry a code reads as.
    static constexpr int CODE_ERROR = 350;

    // The code of the line, its text into the cleared text. A line of fewer
    // than three characters is CODE_ERROR with an empty text and raises
    // nothing; a real CODE_ERROR line, and a line in which a non-empty
    // keyword does not occur, raise "getResponse(<keyword>) error: <line>".
    static int parse(const std::string& line, const std::string& keyword, std::string& text);

    // Adds the reason of every blank-separated word of the text that names
    // one; other words are ignored.
    static void termination(const std::string& text, ScanTermSet& codes);

    // "<object> <<< <alert>" names the object; any other text is an alert
    // about the scanned path itself. Overwrites an alert of the same object.
    static void alert(const std::string& text, const std::string& path, Alerts& alerts);

    // The features of the words that a comma ends; text after the last
    // comma is not read. A word that names no feature raises "Feature
    // <word> is unknown".
    static DetectionSet selectable(const std::string& text);

    // Appends every comma-ended piece of the text, and the piece after the
    // last comma when it is not empty.
    static void list(const std::string& text, std::vector<std::string>& items);

    // A text taken out of double quotes: the first and last characters are
    // dropped when the first is a double quote.
    static std::string unquote(const std::string& text);
};

} // namespace antivirus
} // namespace tamrix
