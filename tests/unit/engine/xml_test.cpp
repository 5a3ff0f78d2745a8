// The XML reader under the property lists: what content files contain, and what breaks it.
#include <gtest/gtest.h>

#include "engine/PropertyList.h"
#include "engine/XmlReader.h"

namespace bw {
namespace {

// Checks the XML reader by itself and through the property-list parser built on it. The first test
// sends one hand-written text through both, looking at the raw elements and then at the typed
// values. The second feeds in broken texts and expects an empty result, with an error that gives
// the byte position and the reason.
TEST(XmlReader, ReadsWhatPropertyListsContain) {
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://x/PropertyList-1.0.dtd\">\n"
        "<!-- made by hand -->\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>a &amp; b</key><string>&lt;&#65;&#x42;&quot;&apos;&gt; caf&#xE9;</string>\n"
        "  <key>n</key><integer> 42 </integer>\n"
        "  <key>t</key><true/>\n"
        "  <key>raw</key><string><![CDATA[x < y & z]]></string>\n"
        "  <!-- between entries -->\n"
        "  <key>list</key><array><real>1.5</real><false /></array>\n"
        "</dict></plist>\n";
    std::string error;
    const auto root = parseXml(text, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->name, "plist");
    ASSERT_EQ(root->children.size(), 1u);
    const XmlElement& dict = root->children[0];
    // Five keys and five values: the comment and the white space between entries do not become
    // children.
    ASSERT_EQ(dict.children.size(), 10u);
    EXPECT_EQ(dict.children[0].text, "a & b");
    // &#65; is A in decimal and &#x42; is B in hexadecimal. &#xE9; is above 127 and so becomes two
    // bytes of UTF-8, C3 A9.
    EXPECT_EQ(dict.children[1].text, "<AB\"'> caf\xC3\xA9");
    EXPECT_EQ(dict.children[7].text, "x < y & z");
    EXPECT_TRUE(dict.children[5].children.empty());  // <true/>

    const auto plist = parsePropertyList(text, "hand.plist", &error);
    ASSERT_TRUE(plist) << error;
    // Keys come back in the order of the text, not sorted.
    EXPECT_EQ(plist->keys(), (std::vector<std::string>{"a & b", "n", "t", "raw", "list"}));
    // The text is " 42 " with spaces, which must not spoil the number.
    EXPECT_EQ(plist->numberOr("n", 0), 42);
    EXPECT_EQ(plist->find("t")->asBool(), true);
    EXPECT_EQ(plist->find("list")->items().size(), 2u);
}

TEST(XmlReader, MalformedTextIsRefusedWithWhereAndWhat) {
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case& c :
         {Case{"", "no root element"}, Case{"<plist><dict></plist>", "closes <dict>"},
          Case{"<plist><dict>", "never closed"}, Case{"<plist>&nbsp;</plist>", "unknown entity"},
          Case{"<plist>& x</plist>", "starts no reference"},
          Case{"<plist a=1></plist>", "unquoted"}, Case{"<plist></plist><more/>", "after the root"},
          Case{"<plist><!-- open </plist>", "no closing -->"},
          Case{"<plist>&#x110000;</plist>", "beyond Unicode"}}) {
        std::string error;
        EXPECT_FALSE(parseXml(c.text, &error)) << c.text;
        EXPECT_NE(error.find("at byte "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
    std::string deep;
    // None of the 300 elements is closed, so the depth limit has to stop the reader before it
    // reaches the end and reports that instead.
    for (int i = 0; i < 300; ++i) deep += "<a>";
    std::string error;
    EXPECT_FALSE(parseXml(deep, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

}  // namespace
}  // namespace bw
