/*
 * Keeps a key/value store in memory and mirrors it to the browser's localStorage. Construction
 * loads the entries under one prefix; setters and removals change the memory copy and note the key
 * as dirty, and flush() writes just the dirty keys. Values are stored as text with a one-letter
 * type tag, and strings that JavaScript could not carry unchanged are percent-escaped. Once
 * writing is refused, or the tab does not own the store, the values go on working in memory and
 * flush() returns false.
 */
#include "hosts/web/WebStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// localStorage through small JS shims; strings cross as UTF-8.
// clang-format off
EM_JS(int, bw_ls_count, (), {
    try {
        return localStorage.length;
    } catch (e) {
        return 0;
    }
});
// Returns a malloc'd copy that the C++ side must free, or null when the index is past the end or
// storage throws. lengthBytesUTF8 leaves out the terminator, hence the extra byte.
EM_JS(char*, bw_ls_key, (int i), {
    var k = null;
    try {
        k = localStorage.key(i);
    } catch (e) {
    }
    if (k === null) return 0;
    var n = lengthBytesUTF8(k) + 1, p = _malloc(n);
    stringToUTF8(k, p, n);
    return p;
});
EM_JS(char*, bw_ls_get, (const char* key), {
    var v = null;
    try {
        v = localStorage.getItem(UTF8ToString(key));
    } catch (e) {
    }
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// A full or blocked storage throws here; the caller gets 0, and the console warning is given once
// per page rather than on every failed save.
EM_JS(int, bw_ls_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        if (!Module.bwStoreWarned) console.warn("brightwick: cannot save to localStorage:", e);
        Module.bwStoreWarned = true;
        return 0;
    }
});
EM_JS(int, bw_ls_remove, (const char* key), {
    try {
        localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// Whether localStorage takes a write at all (it may be missing, blocked, or full).
EM_JS(int, bw_ls_usable, (), {
    try {
        var k = "brightwick.~probe";
        localStorage.setItem(k, "1");
        localStorage.removeItem(k);
        return 1;
    } catch (e) {
        return 0;
    }
});
// Whether this tab owns the store (page.js holds the lock); yes when no page says otherwise.
EM_JS(int, bw_store_owner, (), {
    var p = window.brightwickPage;
    return p && p.storeOwner && !p.storeOwner() ? 0 : 1;
});
EM_JS(void, bw_store_unsaved, (), {
    var p = window.brightwickPage;
    if (p && p.storeUnavailable) p.storeUnavailable();
});
// clang-format on
#endif

namespace bwhost {

namespace {
// Stands before each key in localStorage, which is shared by the whole origin; keys in values_ and
// dirty_ are held without it.
constexpr const char* kPrefix = "brightwick.";
constexpr char kHex[] = "0123456789ABCDEF";

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates,
// nothing above U+10FFFF), or 0 when there is none.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut off by the end of the string is refused before
    // its missing bytes are read. The narrowed second-byte range does the rest: E0 80 80 fails
    // because 80 is below A0 (overlong), ED A0 80 because A0 is above 9F (a surrogate).
    if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// True when the string can cross to JavaScript and back unchanged: a NUL would end the C string
// early, and malformed UTF-8 would not come back byte for byte.
bool plainText(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = s[i] == '\0' ? 0 : utf8Length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Writes each NUL, percent sign and byte outside well-formed UTF-8 as % and two hex digits, and
// copies valid sequences whole. The percent sign must be escaped too, or unescape() could not tell
// it from an escape: the bytes "5%" then FF become "5%25%FF".
std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = (s[i] == '\0' || s[i] == '%') ? 0 : utf8Length(s, i);
        if (n == 0) {
            const auto c = static_cast<unsigned char>(s[i++]);
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescape(const std::string& s, std::size_t from, std::string& out) {
    out.clear();
    out.reserve(s.size() - from);
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the string; a cut-off or non-hex escape makes the whole text
        // invalid. For "%25", hi is 2 and lo is 5, giving 2 * 16 + 5 = 37, the percent sign.
        const int hi = i + 2 < s.size() ? hexDigit(s[i + 1]) : -1;
        const int lo = hi >= 0 ? hexDigit(s[i + 2]) : -1;
        if (lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
WebStore* live = nullptr;  // the store the page's test hooks look at

// Takes ownership of a shim's buffer: copies it, then frees it. Null becomes an empty string,
// which the key prefix test and decode() both reject.
std::string take(char* p) {
    if (!p) return {};
    std::string s(p);
    std::free(p);
    return s;
}
#endif
}  // namespace

WebStore::WebStore() {
#ifdef __EMSCRIPTEN__
    live = this;
    const std::string prefix = kPrefix;
    const int n = bw_ls_count();
    // Loaded values go straight into values_, not through the setters, so they are not dirty and
    // the first flush does not write them back.
    for (int i = 0; i < n; ++i) {
        const std::string key = take(bw_ls_key(i));
        if (key.rfind(prefix, 0) != 0) continue;
        Value v;
        if (decode(take(bw_ls_get(key.c_str())), v))
            values_[key.substr(prefix.size())] = v;
        else
            bw::logMessage("store: localStorage %s holds no value this store reads; ignored",
                           key.c_str());
    }
    // Ownership is asked first, because the usability test writes a probe entry and a tab that
    // does not own the store must not write.
    if (!bw_store_owner()) {
        writable_ = false;  // the page has said why
        bw::logMessage("store: another tab owns the progress; this one keeps it in memory");
    } else if (!bw_ls_usable()) {
        writable_ = false;
        bw::logMessage("store: localStorage takes no writes; progress is kept in memory only");
        sayUnsaved();
    }
#endif
}

void WebStore::sayUnsaved() {
    if (unsavedSaid_) return;
    unsavedSaid_ = true;
    onUnsaved();
}

void WebStore::onUnsaved() {
#ifdef __EMSCRIPTEN__
    bw_store_unsaved();
#endif
}

// Lists a key once, however often it changes between flushes; flush() looks up its value then, so
// only the latest one is written.
void WebStore::touch(const std::string& key) {
    if (std::find(dirty_.begin(), dirty_.end(), key) == dirty_.end()) dirty_.push_back(key);
}

WebStore::~WebStore() {
#ifdef __EMSCRIPTEN__
    // A newer store may have taken over the pointer, so it is cleared only while it still names
    // this one.
    if (live == this) live = nullptr;
#endif
}

void WebStore::setBool(const std::string& key, bool value) {
    MemoryStore::setBool(key, value);
    touch(key);
}

void WebStore::setInt(const std::string& key, int value) {
    MemoryStore::setInt(key, value);
    touch(key);
}

void WebStore::setString(const std::string& key, const std::string& value) {
    MemoryStore::setString(key, value);
    touch(key);
}

void WebStore::remove(const std::string& key) {
    MemoryStore::remove(key);
    touch(key);
}

// Saves every dirty key, or returns false. On a refusal the items already written stay written,
// dirty_ is kept, and writable_ goes false, so later calls return at once without trying again.
bool WebStore::flush() {
    if (!writable_) return false;
    for (std::size_t done = 0; done < dirty_.size(); ++done) {
        const auto it = values_.find(dirty_[done]);
        const std::string text = it == values_.end() ? std::string() : encode(it->second);
        // A dirty key no longer in values_ was removed; the null text tells writeItem() to delete
        // its entry.
        if (!writeItem(kPrefix + dirty_[done], it == values_.end() ? nullptr : &text)) {
            bw::logMessage("store: localStorage refused %s; progress is kept in memory only",
                           dirty_[done].c_str());
            writable_ = false;
            sayUnsaved();
            return false;
        }
    }
    dirty_.clear();
    return true;
}

void WebStore::keepInMemory() {
    writable_ = false;
}

bool WebStore::writeItem(const std::string& key, const std::string* text) {
#ifdef __EMSCRIPTEN__
    return text ? bw_ls_set(key.c_str(), text->c_str()) != 0 : bw_ls_remove(key.c_str()) != 0;
#else
    (void)key;
    (void)text;
    // Without a browser there is nothing to write, and success lets flush() clear its list.
    return true;
#endif
}

// The tag keeps the type apart from the text: true gives "b:1", 42 gives "i:42", and the string
// "42" gives "s:42". decode() must accept each form made here.
std::string WebStore::encode(const Value& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "b:1" : "b:0";
    if (const int* i = std::get_if<int>(&value)) return "i:" + std::to_string(*i);
    const std::string& s = std::get<std::string>(value);
    return plainText(s) ? "s:" + s : "e:" + escape(s);
}

// On failure `value` is left as it was, since each case checks the text before assigning.
bool WebStore::decode(const std::string& text, Value& value) {
    if (text.size() < 2 || text[1] != ':') return false;
    switch (text[0]) {
        case 'b':
            if (text != "b:0" && text != "b:1") return false;
            value = text[2] == '1';
            return true;
        case 'i': {
            int n = 0;
            if (!bw::parseStoredInt(std::string_view(text).substr(2), n)) return false;
            value = n;
            return true;
        }
        case 's':
            value = text.substr(2);
            return true;
        case 'e': {
            std::string s;
            if (!unescape(text, 2, s)) return false;
            value = std::move(s);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace bwhost

#ifdef __EMSCRIPTEN__
// For the browser test, which checks that values survive localStorage and a reload.
extern "C" {
// A value as the store holds it: "absent", "b:1", "i:42", or "x:" and a string's bytes in
// hex. The caller frees the text.
EMSCRIPTEN_KEEPALIVE char* bw_web_store_probe(const char* key) {
    std::string text = "absent";
    if (bwhost::live) {
        const auto& values = bwhost::live->values();
        if (const auto it = values.find(key); it != values.end()) {
            if (const auto* s = std::get_if<std::string>(&it->second)) {
                text = "x:";
                for (unsigned char c : *s) {
                    text += bwhost::kHex[c >> 4];
                    text += bwhost::kHex[c & 15];
                }
            } else {
                text = bwhost::WebStore::encode(it->second);
            }
        }
    }
    // The extra byte takes the terminator, which the copy below brings along.
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
// Sets a string given as hex bytes and flushes; 1 when it was saved.
EMSCRIPTEN_KEEPALIVE int bw_web_store_put_hex(const char* key, const char* hex) {
    std::string bytes;
    // Reads digits in pairs, so "4100" gives the two bytes 41 and 00; a single digit left at the
    // end is dropped.
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes += static_cast<char>(bwhost::hexDigit(p[0]) * 16 + bwhost::hexDigit(p[1]));
    if (!bwhost::live) return 0;
    bwhost::live->setString(key, bytes);
    // The flush covers all dirty keys, so 1 means that earlier unsaved changes were written as
    // well.
    return bwhost::live->flush() ? 1 : 0;
}
}
#endif
