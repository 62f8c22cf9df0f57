// The hostile documents that the tree builder must end quickly and in
// bounded memory, each with the outcome of its parse ("ok" or the limit's
// text); the HTML converter's tests run them too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tamrix {
namespace html {
namespace test {

// Reserves the full size first, so a 300 KB run of "<b>" is built without repeated reallocation.
inline std::string repeat(const std::string& piece, std::size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Rounds the copy count up so the result is at least bytes long: "&#1" with 10 bytes gives 4
// copies, 12 bytes. piece must not be empty, as its size is the divisor.
inline std::string repeatTo(const std::string& piece, std::size_t bytes)
{
    return repeat(piece, (bytes + piece.size() - 1) / piece.size());
}

// name labels the case in failure output; result is "ok" or the exact message the parse must fail
// with.
struct HostileDocument {
    const char* name;
    std::string input;
    const char* result;
};

inline std::vector<HostileDocument> hostileDocuments()
{
    // 2 MB is the target length of each repeatTo case, so each such input is 2 MB or at most one
    // piece more.
    const std::size_t size = 2 * 1024 * 1024;
    // Runs of 9999 open elements parse as "ok" while 100000 nested "<b>" hit the nesting limit, so
    // the limit lies between the two.
    return {
        {"nested b", repeat("<b>", 100000), "Nesting limit exceeded"},
        {"10 MB value", "<a title=\"" + std::string(10 * 1024 * 1024, 'v') + "\">", "ok"},
        {"10 MB value, unclosed", "<a title=\"" + std::string(10 * 1024 * 1024, 'v'), "ok"},
        {"comment openers", repeatTo("<!--", size), "Node limit exceeded"},
        {"comments", repeatTo("<!-- >", size), "Node limit exceeded"},
        {"tags in tags", repeatTo("<a<a", size), "Node limit exceeded"},
        {"quoted keys", repeatTo("<a '", size), "Node limit exceeded"},
        {"close tags", repeatTo("</a", size), "Node limit exceeded"},
        {"cdata openers", repeatTo("<![CDATA[", size), "Node limit exceeded"},
        {"script then bad ends", "<script>" + repeatTo("</ ", size), "Node limit exceeded"},
        {"ampersands", repeatTo("&", size), "ok"},
        {"references", repeatTo("&#1", size), "ok"},
        // Split copies share the 100 KB title.
        {"copies of a large element",
         "<b title=\"" + std::string(100 * 1024, 't') + "\">" + repeat("<p></p>", 2000), "ok"},
        {"b and nested div", "<b>" + repeat("<div>", 9999), "ok"},
        {"spans and areas", repeat("<span>", 9999) + repeat("<area>", 90000), "ok"},
        {"del and hr", repeat("<del>", 9999) + repeat("<hr>", 90000), "ok"},
        {"blocks split one by one", "<b><div>" + repeat("<div></div>", 33000) + "</div>", "ok"},
        {"mismatched ends", repeat("<i>", 9999) + repeatTo("</b>", size), "ok"},
        {"scripts read again", "<script " + repeat("a=<script ", 100000) + ">x</ ",
         "Attribute limit exceeded"},
    };
}

} // namespace test
} // namespace html
} // namespace tamrix
