/*
 * Turns XML text into a tree of XmlElement by recursive descent. parseXml runs a Reader once over
 * the text: document() skips what precedes the root, element() reads a tag and calls itself for
 * each child, and document() then checks that nothing but comments and the like follows. The
 * methods share one cursor, pos_, which each leaves just past what it consumed. The first failure
 * is kept in fail_ and passed up as false, and failed() turns it into the caller's message.
 */
#include "engine/XmlReader.h"

#include <cstdint>

#include "engine/Utf8.h"

namespace bw {

// The pointer leads into `children`, so it lasts only until that vector is changed or destroyed.
const XmlElement* XmlElement::child(const std::string& childName) const {
    for (const XmlElement& c : children)
        if (c.name == childName) return &c;
    return nullptr;
}

namespace {

class Reader {
  public:
    explicit Reader(const std::string& text) : s_(text) {}

    std::optional<XmlElement> document(std::string* error) {
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;  // a UTF-8 byte-order mark
        skipMisc();
        // skipMisc returns nothing, so fail_ is what tells whether it stopped on an error; that
        // earlier message then wins over "no root element".
        if (!fail_.empty() || pos_ >= s_.size() || s_[pos_] != '<')
            return failed(error, "no root element");
        XmlElement root;
        if (!element(root, 0)) return failed(error, nullptr);
        skipMisc();
        if (fail_.empty() && pos_ < s_.size()) return failed(error, "text after the root element");
        if (!fail_.empty()) return failed(error, nullptr);
        return root;
    }

  private:
    // Bounds the recursion of element(), and with it the stack that a deeply nested text can use.
    // The root is depth 0, so 257 levels pass and the next is refused.
    static constexpr int kMaxDepth = 256;

    std::optional<XmlElement> failed(std::string* error, const char* what) {
        if (what && fail_.empty()) fail_ = what;
        // A failAt_ of 0 counts as not set, and the cursor's place is reported instead.
        if (error) *error = "at byte " + std::to_string(failAt_ ? failAt_ : pos_) + ": " + fail_;
        return std::nullopt;
    }

    bool fail(const std::string& what) {
        // Only the first failure is recorded, with its position; later ones would hide the cause.
        if (fail_.empty()) {
            fail_ = what;
            failAt_ = pos_;
        }
        return false;
    }

    // Near the end of the text compare() sees fewer characters and reports a mismatch. It needs
    // pos_ <= s_.size().
    bool startsWith(const char* p) const {
        return s_.compare(pos_, std::char_traits<char>::length(p), p) == 0;
    }

    // On failure the cursor stays at the opening mark, so the error points to where the unclosed
    // part begins.
    bool skipPast(const char* end) {
        const std::size_t at = s_.find(end, pos_);
        if (at == std::string::npos) return fail(std::string("no closing ") + end);
        pos_ = at + std::char_traits<char>::length(end);
        return true;
    }

    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Space, comments, processing instructions and a DOCTYPE between the top-level parts.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (startsWith("<?")) {
                if (!skipPast("?>")) return;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return;
            } else if (startsWith("<!DOCTYPE")) {
                // An internal subset in [...] may hold '>' characters.
                int depth = 0;
                // In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the first '>' comes at depth 1 and is
                // passed over; the one after ']' comes at depth 0 and ends the scan.
                for (; pos_ < s_.size(); ++pos_) {
                    if (s_[pos_] == '[')
                        ++depth;
                    else if (s_[pos_] == ']')
                        --depth;
                    else if (s_[pos_] == '>' && depth <= 0)
                        break;
                }
                if (pos_ >= s_.size()) {
                    fail("no end to the DOCTYPE");
                    return;
                }
                ++pos_;
            } else {
                return;
            }
        }
    }

    static bool nameChar(char c) {
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so such names pass
        // undecoded. The cast matters where char is signed.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80;
    }

    bool name(std::string& out) {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && nameChar(s_[pos_])) ++pos_;
        if (pos_ == start) return fail("a name was expected");
        out.assign(s_, start, pos_ - start);
        return true;
    }

    // At '&': one character reference, decoded into `out`.
    bool reference(std::string& out) {
        const std::size_t end = s_.find(';', pos_);
        // The limit keeps a stray '&' from pairing with a ';' far down the text.
        if (end == std::string::npos || end - pos_ > 12)
            return fail("a '&' that starts no reference");
        const std::string ref = s_.substr(pos_ + 1, end - pos_ - 1);
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            const std::string digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) return fail("an empty character reference");
            std::uint32_t cp = 0;
            for (char c : digits) {
                int v;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                else
                    return fail("a bad character reference &" + ref + ";");
                // For "&#x41;" the digits are "41": 4, then 4 * 16 + 1 = 65, which is 'A'.
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
                // Checked after each digit, so cp is at most 0x10FFFF before the next
                // multiplication and cannot wrap round 32 bits, however many digits follow.
                if (cp > 0x10FFFF) return fail("a character reference beyond Unicode");
            }
            appendUtf8(out, cp);
        } else {
            return fail("an unknown entity &" + ref + ";");
        }
        pos_ = end + 1;
        return true;
    }

    // On success the cursor rests on the '>' or '/' that ended the list, not past it; element()
    // relies on this to read s_[pos_] without a bounds check.
    bool attributes() {
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size()) return fail("the file ends inside a tag");
            if (s_[pos_] == '>' || s_[pos_] == '/') return true;
            std::string ignored;
            if (!name(ignored)) return false;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '=') return fail("an attribute without '='");
            ++pos_;
            skipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                return fail("an unquoted attribute value");
            const char quote = s_[pos_++];
            // Looking for the same quote that opened the value lets it hold '>', '/' or the other
            // kind of quote.
            const std::size_t end = s_.find(quote, pos_);
            if (end == std::string::npos)
                return fail("an attribute value without its closing quote");
            pos_ = end + 1;
        }
    }

    // At '<' of a start tag.
    bool element(XmlElement& out, int depth) {
        if (depth > kMaxDepth) return fail("elements nested too deeply");
        ++pos_;
        if (!name(out.name) || !attributes()) return false;
        if (s_[pos_] == '/') {
            if (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '>')
                return fail("a '/' in a tag not followed by '>'");
            pos_ += 2;
            return true;
        }
        ++pos_;  // '>'
        for (;;) {
            if (pos_ >= s_.size()) return fail("<" + out.name + "> is never closed");
            const char c = s_[pos_];
            if (c == '&') {
                if (!reference(out.text)) return false;
            } else if (c != '<') {
                // Whitespace is kept, and the text on both sides of a child runs together:
                // "<a>x<b/>y</a>" gives a the text "xy".
                out.text += c;
                ++pos_;
            } else if (startsWith("</")) {
                pos_ += 2;
                std::string closing;
                if (!name(closing)) return false;
                if (closing != out.name)
                    return fail("</" + closing + "> closes <" + out.name + ">");
                skipSpace();
                if (pos_ >= s_.size() || s_[pos_] != '>') return fail("a closing tag without '>'");
                ++pos_;
                return true;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (startsWith("<![CDATA[")) {
                const std::size_t begin = pos_ + 9;
                if (!skipPast("]]>")) return false;
                // The cursor is now past "]]>", hence the 3. For "<![CDATA[a<b]]>" at byte 0,
                // begin is 9 and pos_ 15, which leaves 3 bytes, "a<b". They are copied as they
                // stand, with no references decoded.
                out.text.append(s_, begin, pos_ - 3 - begin);
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) return false;
            } else {
                // What is left must be a start tag; other "<!" forms fail there for want of a
                // name. The child is built in place, and the reference to it stays valid because
                // the nested call adds only to the child's own vector.
                out.children.emplace_back();
                if (!element(out.children.back(), depth + 1)) return false;
            }
        }
    }

    // Held by reference, so the text must outlive the Reader; parseXml uses it up within one
    // expression.
    const std::string& s_;
    std::size_t pos_ = 0;
    // Empty means that nothing has failed so far.
    std::string fail_;
    std::size_t failAt_ = 0;
};

}  // namespace

std::optional<XmlElement> parseXml(const std::string& text, std::string* error) {
    return Reader(text).document(error);
}

}  // namespace bw
