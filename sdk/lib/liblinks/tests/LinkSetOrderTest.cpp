// Link sets hold one link per text, ordered by the text alone as unsigned
// bytes, a proper prefix first; svproto::Uri's own order would not do.
#include "liblinks/LinkTextLess.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tamrix;
using links::LinkSet;
using svproto::Uri;

TEST(LinkSetOrderTest, OrdersByTextAloneAsUnsignedBytesPrefixFirst)
{
    LinkSet set;
    set.insert(Uri(svproto::URI_TYPE_WEB, "b.example.org"));
    set.insert(Uri(svproto::URI_TYPE_PHONE, "\xC3\xA9t\xC3\xA9.example.org"));
    set.insert(Uri(svproto::URI_TYPE_EMAIL, "a.example.org/x"));
    set.insert(Uri(svproto::URI_TYPE_WEB, "a.example.org"));
    set.insert(Uri(svproto::URI_TYPE_PHONE, ""));

    std::vector<std::string> texts;
    for (const Uri& uri : set)
        texts.push_back(uri.text);
    // The byte 0xC3 sorts after every ASCII byte, as it would not as a
    // signed char.
    EXPECT_EQ((std::vector<std::string>{"", "a.example.org", "a.example.org/x", "b.example.org",
                                        "\xC3\xA9t\xC3\xA9.example.org"}),
              texts);
}

TEST(LinkSetOrderTest, ATextKeepsItsFirstType)
{
    LinkSet set;
    EXPECT_TRUE(set.insert(Uri(svproto::URI_TYPE_EMAIL, "bob@example.org")).second);
    EXPECT_FALSE(set.insert(Uri(svproto::URI_TYPE_WEB, "bob@example.org")).second);
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(static_cast<std::uint32_t>(svproto::URI_TYPE_EMAIL), set.begin()->type);

    // The protocol's own order keeps both.
    std::set<Uri> byType;
    byType.insert(Uri(svproto::URI_TYPE_EMAIL, "bob@example.org"));
    byType.insert(Uri(svproto::URI_TYPE_WEB, "bob@example.org"));
    EXPECT_EQ(2u, byType.size());
}

TEST(LinkSetOrderTest, UriTypeValues)
{
    EXPECT_EQ(1u, static_cast<std::uint32_t>(svproto::URI_TYPE_WEB));
    EXPECT_EQ(4u, static_cast<std::uint32_t>(svproto::URI_TYPE_EMAIL));
    EXPECT_EQ(8u, static_cast<std::uint32_t>(svproto::URI_TYPE_PHONE));
}
