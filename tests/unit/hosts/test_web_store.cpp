// The browser store natively: every value the desktop store keeps survives the trip into
// localStorage (a JavaScript string) and back, an int is read by the same rule as the
// desktop's, and writes land in order until the browser refuses one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/FileStore.h"
#include "engine/Utf8.h"
#include "hosts/web/WebStore.h"

namespace {

using bwhost::WebStore;
using Value = bw::MemoryStore::Value;

// What a C string goes through on its way into localStorage and out again: it ends at the
// first NUL, is decoded as UTF-8 into code points (whatever is not well-formed becomes
// U+FFFD) and is encoded as UTF-8 again.
std::string throughJavaScript(const char* bytes) {
    const std::string in(bytes);
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        const int n = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = n > 0 && i + n <= in.size();
        for (int k = 1; ok && k < n; ++k) {
            const auto d = static_cast<unsigned char>(in[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        bw::appendUtf8(out, ok ? cp : 0xFFFD);
        i += ok ? n : 1;
    }
    return out;
}

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

TEST(WebStore, AnyStringSurvivesLocalStorage) {
    const std::vector<std::string> strings = {
        "",
        "plain",
        "100% sure, %41 is not A",
        "two\nlines\r\n",
        std::string("nul\0inside", 10),
        std::string("\0", 1),
        "ünïcödé ✓ \xF0\x9F\x98\x80",  // a character beyond the 16-bit plane
        "\xC0\x80",                    // an overlong NUL
        "\xED\xA0\x80",                // a surrogate written as UTF-8
        "\xF4\x90\x80\x80",            // above U+10FFFF
        "cut \xE2\x82",                // a sequence cut short
        "\x80 lone continuation",
        "\xFF\xFE",
        allBytes(),
        std::string(100000, 'x') + "|1|2|3",
    };
    for (const std::string& s : strings) {
        const std::string stored = WebStore::encode(s);
        const std::string back = throughJavaScript(stored.c_str());
        ASSERT_EQ(back, stored) << "the stored form of this string changes in the browser";
        Value v;
        ASSERT_TRUE(WebStore::decode(back, v));
        EXPECT_EQ(v, Value(s));
    }
    // Text stays readable in the browser's storage view, and what was stored before reads.
    EXPECT_EQ(WebStore::encode(std::string("ünïcödé 50%")), "s:ünïcödé 50%");
    Value v;
    ASSERT_TRUE(WebStore::decode("s:saved %41 before", v));
    EXPECT_EQ(v, Value(std::string("saved %41 before")));
}

TEST(WebStore, BoolsIntsAndMalformedForms) {
    for (const Value& v : {Value(true), Value(false), Value(0), Value(INT_MIN), Value(INT_MAX)}) {
        Value back;
        ASSERT_TRUE(WebStore::decode(WebStore::encode(v), back));
        EXPECT_EQ(back, v);
    }
    for (const char* text :
         {"", "s", "x:1", "b:", "b:2", "b:10", "e:%", "e:%4", "e:%G0", "e:a%0"}) {
        Value v;
        EXPECT_FALSE(WebStore::decode(text, v)) << text;
    }
}

// The same int text is a value in both stores or in neither.
TEST(WebStore, IntsAreReadByTheDesktopsRule) {
    const struct {
        const char* text;
        bool valid;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-7", true, -7},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999", false, 0},
        {"9223372036854775808", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        Value web;
        EXPECT_EQ(WebStore::decode(std::string("i:") + c.text, web), c.valid) << c.text;
        std::map<std::string, Value> desktop;
        const std::string file = std::string("brightwick-store 1\ni 1:a ") + c.text + "\nend 1\n";
        EXPECT_EQ(bw::FileStore::parse(file, desktop), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(web, Value(c.value)) << c.text;
            EXPECT_EQ(desktop["a"], Value(c.value)) << c.text;
        }
    }
}

// localStorage as a list of writes; the keys in `refuse` are refused (a full storage).
class FakeLocalStorage : public WebStore {
  public:
    std::vector<std::string> writes;  // "key=stored form" or "key removed"
    std::set<std::string> refuse;
    int unsavedTold = 0;

  protected:
    bool writeItem(const std::string& key, const std::string* text) override {
        if (refuse.count(key)) return false;
        writes.push_back(text ? key + "=" + *text : key + " removed");
        return true;
    }
    void onUnsaved() override { ++unsavedTold; }
};

TEST(WebStore, FlushWritesChangesInTheOrderTheyWereMade) {
    FakeLocalStorage store;
    store.setInt("gold", 10);
    store.setString("elements", "e1");
    store.setInt("gold", 20);  // changed again: written once, with its last value
    store.setBool("saved", true);
    store.remove("old");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.writes,
              (std::vector<std::string>{"brightwick.gold=i:20", "brightwick.elements=s:e1",
                                        "brightwick.saved=b:1", "brightwick.old removed"}));
    EXPECT_TRUE(store.pending().empty());
    store.writes.clear();
    EXPECT_TRUE(store.flush());  // nothing changed: nothing written
    EXPECT_TRUE(store.writes.empty());
    EXPECT_EQ(store.unsavedTold, 0);
}

// A saved game is its elements, its values and then the flag: with the values refused, the
// flag must not land on top of half a save, now or at any later flush.
TEST(WebStore, ARefusedWriteStopsEveryLaterWrite) {
    FakeLocalStorage store;
    store.refuse = {"brightwick.others"};
    store.setString("elements", "e1");
    EXPECT_TRUE(store.flush());
    store.setString("others", "o1");
    EXPECT_FALSE(store.flush());
    store.setBool("saved", true);
    EXPECT_FALSE(store.flush());
    store.refuse.clear();  // even once space is freed, this page no longer writes
    store.setString("elements", "e2");
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.writes, (std::vector<std::string>{"brightwick.elements=s:e1"}));
    EXPECT_EQ(store.unsavedTold, 1);
    // The game plays on with the values in memory.
    EXPECT_TRUE(store.getBool("saved", false));
    EXPECT_EQ(store.getString("others", ""), "o1");
}

TEST(WebStore, AStoreKeptInMemoryWritesNothing) {
    FakeLocalStorage store;
    store.keepInMemory();  // another tab owns the progress
    store.setInt("gold", 5);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.writes.empty());
    EXPECT_EQ(store.getInt("gold", 0), 5);
    EXPECT_EQ(store.unsavedTold, 0);  // the page said why itself
}

}  // namespace
