/*
 * Turns property list XML into a tree of PlistValue and reads typed values back out of it.
 * parsePropertyList has parseXml build the element tree, then PlistParser walks it recursively
 * from the first child of <plist>, filling one PlistValue per element. The first failure ends the
 * walk, and its message, prefixed with the source name, reaches the caller through the error
 * pointer. The accessors convert between kinds where they can and otherwise give an empty optional
 * or the caller's fallback. The point, size and rectangle parsers work separately on brace-style
 * text.
 */
#include "engine/PropertyList.h"

#include "engine/XmlReader.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bw {

std::optional<double> PlistValue::asNumber() const {
    switch (type_) {
        case Type::Integer:
        case Type::Real:
            return number_;
        case Type::Bool:
            return flag_ ? 1.0 : 0.0;
        case Type::String: {
            const char* begin = text_.c_str();
            char* end = nullptr;
            // strtod sets errno on a range error but does not clear it on success, so a stale
            // ERANGE would reject a good number.
            errno = 0;
            const double v = std::strtod(begin, &end);
            // Text that does not start with a number gives nothing, and so does one out of range
            // such as "1e999". Text after the number is not looked at.
            if (end == begin || errno == ERANGE) return std::nullopt;
            return v;
        }
        default:
            return std::nullopt;
    }
}

std::optional<bool> PlistValue::asBool() const {
    if (type_ == Type::Bool) return flag_;
    // Numbers and strings count as true when their number is not 0: the string "1" is true, while
    // the string "yes" has no number and gives nothing.
    if (auto n = asNumber()) return *n != 0;
    return std::nullopt;
}

std::optional<std::string> PlistValue::asString() const {
    if (type_ == Type::String) return text_;
    return std::nullopt;
}

const PlistValue* PlistValue::find(const std::string& key) const {
    // Asking a value that is not a dict gives null, as a missing key does. A found pointer points
    // into this value's own map, so it must not outlive it.
    if (type_ != Type::Dict) return nullptr;
    auto it = dict_.find(key);
    return it == dict_.end() ? nullptr : &it->second;
}

double PlistValue::numberOr(const std::string& key, double fallback) const {
    const PlistValue* v = find(key);
    if (!v) return fallback;
    // The fallback thus covers three cases: not a dict, no such key, and a value that has no
    // number.
    return v->asNumber().value_or(fallback);
}

std::string PlistValue::stringOr(const std::string& key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    if (!v) return fallback;
    return v->asString().value_or(fallback);
}

// Fills the private fields of PlistValue directly and holds the error of one document. The error
// is never reset, so each document needs its own parser.
class PlistParser {
  public:
    explicit PlistParser(std::string source) : source_(std::move(source)) {}

    // Needs a freshly constructed out, because dict and array entries are added to what is there.
    // After a failure out may be half filled, and parsePropertyList drops it.
    bool parse(const XmlElement& node, PlistValue* out, int depth) {
        // Each nested element is one more recursive call, so the limit bounds the stack this walk
        // uses on a deeply nested file. The root is at depth 0.
        if (depth > kMaxDepth) return fail("nesting is deeper than " + std::to_string(kMaxDepth));
        const char* name = node.name.c_str();
        if (std::strcmp(name, "dict") == 0) {
            out->type_ = PlistValue::Type::Dict;
            const std::vector<XmlElement>& children = node.children;
            // Children come as key, value, key, value: with four of them, i is 0 and then 2, and i
            // + 1 is the value. An odd count leaves a last key without a value, which is caught
            // below.
            for (std::size_t i = 0; i < children.size(); i += 2) {
                if (children[i].name != "key")
                    return fail("<" + children[i].name + "> where a <key> belongs");
                const std::string& key = children[i].text;
                if (i + 1 >= children.size()) return fail("key \"" + key + "\" has no value");
                PlistValue parsed;
                if (!parse(children[i + 1], &parsed, depth + 1)) return false;
                // Must run before the assignment below, which inserts the key. A repeated key
                // keeps its first place in order_, is listed once, and takes its last value.
                if (out->dict_.find(key) == out->dict_.end()) out->order_.push_back(key);
                out->dict_[key] = std::move(parsed);
            }
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            out->type_ = PlistValue::Type::Array;
            for (const XmlElement& child : node.children) {
                PlistValue parsed;
                if (!parse(child, &parsed, depth + 1)) return false;
                out->array_.push_back(std::move(parsed));
            }
            return true;
        }
        if (std::strcmp(name, "string") == 0) {
            out->type_ = PlistValue::Type::String;
            out->text_ = node.text;
            return true;
        }
        if (std::strcmp(name, "integer") == 0 || std::strcmp(name, "real") == 0) {
            const bool integer = name[0] == 'i';
            out->type_ = integer ? PlistValue::Type::Integer : PlistValue::Type::Real;
            const char* text = node.text.c_str();
            char* end = nullptr;
            errno = 0;
            // strtod skips leading whitespace itself and the loop steps over trailing whitespace,
            // so "12" followed by a newline passes while "12px" stops at the p and fails.
            out->number_ = std::strtod(text, &end);
            while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
            if (end == text || *end != '\0' || errno == ERANGE)
                return fail(std::string("<") + name + "> \"" + text + "\" is not a number");
            return true;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            out->type_ = PlistValue::Type::Bool;
            out->flag_ = name[0] == 't';
            return true;
        }
        if (std::strcmp(name, "data") == 0 || std::strcmp(name, "date") == 0) {
            // Kept as text: nothing the game reads uses them.
            out->type_ = PlistValue::Type::String;
            out->text_ = node.text;
            return true;
        }
        return fail(std::string("unknown element <") + name + ">");
    }

    bool fail(const std::string& what) {
        // Keeps only the first message. Returning false lets callers report and leave in one
        // statement.
        if (error_.empty()) error_ = source_ + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }

  private:
    static constexpr int kMaxDepth = 64;
    std::string source_;
    std::string error_;
};

std::optional<PlistValue> parsePropertyList(const std::string& text, const std::string& sourceName,
                                            std::string* error) {
    PlistParser parser(sourceName);
    auto failWith = [&](const std::string& message) -> std::optional<PlistValue> {
        // The caller may pass a null error pointer when it does not want the message.
        if (error) *error = message;
        return std::nullopt;
    };
    std::string xmlError;
    const std::optional<XmlElement> doc = parseXml(text, &xmlError);
    if (!doc) return failWith(sourceName + ": not well-formed XML " + xmlError);
    if (doc->name != "plist") return failWith(sourceName + ": no <plist> element");
    if (doc->children.empty()) return failWith(sourceName + ": the <plist> is empty");
    // Only the first child is read; further children of <plist> are ignored.
    const XmlElement& root = doc->children.front();
    PlistValue value;
    if (!parser.parse(root, &value, 0)) return failWith(parser.error());
    return value;
}

namespace {
// Reads the numbers of a "{a,b}" / "{{a,b},{c,d}}" text in order, ignoring the braces. Each
// must be a finite float: strtod also takes "nan" and "inf", and a NaN would pass every range
// check a pack's frame is put through.
bool readNumbers(const std::string& text, double* out, int count) {
    int braces = 0, found = 0;
    const char* p = text.c_str();
    while (*p) {
        const char c = *p;
        if (c == '{') {
            ++braces;
            ++p;
        } else if (c == '}') {
            // A closing brace before its opening one fails at once, so "}1,2{" is refused although
            // its braces balance in number.
            if (--braces < 0) return false;
            ++p;
        } else if (c == ',' || c == ' ' || c == '\t') {
            ++p;
        } else {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // Testing found before the write keeps out within its count entries. The comparison is
            // negated because NaN compares false with everything: a plain "> FLT_MAX" would let it
            // through. The limit also makes the callers' casts to float fit.
            if (end == p || found == count || !(std::fabs(v) <= FLT_MAX)) return false;
            out[found++] = v;
            p = end;
        }
    }
    // "{3,4" fails with braces at 1, and "{3}" fails for a count of 2 with found at 1.
    return braces == 0 && found == count;
}
}  // namespace

std::optional<Vec2> parsePlistPoint(const std::string& text) {
    double v[2];
    if (!readNumbers(text, v, 2)) return std::nullopt;
    return Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]));
}

std::optional<Size> parsePlistSize(const std::string& text) {
    double v[2];
    if (!readNumbers(text, v, 2)) return std::nullopt;
    return Size(static_cast<float>(v[0]), static_cast<float>(v[1]));
}

std::optional<Rect> parsePlistRect(const std::string& text) {
    double v[4];
    if (!readNumbers(text, v, 4)) return std::nullopt;
    // Origin first, then size: "{{2,3},{10,20}}" is 10 wide and 20 high at (2, 3).
    return Rect(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                static_cast<float>(v[3]));
}

}  // namespace bw
