#include "hosts/web/WebStore.h"

#include <cstdint>
#include <cstdlib>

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
EM_JS(int, bw_ls_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        console.warn("brightwick: cannot save to localStorage:", e);
        return 0;
    }
});
EM_JS(void, bw_ls_remove, (const char* key), {
    try {
        localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on
#endif

namespace bwhost {

namespace {
constexpr const char* kPrefix = "brightwick.";

#ifdef __EMSCRIPTEN__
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
    const std::string prefix = kPrefix;
    const int n = bw_ls_count();
    for (int i = 0; i < n; ++i) {
        const std::string key = take(bw_ls_key(i));
        if (key.rfind(prefix, 0) != 0) continue;
        Value v;
        if (decode(take(bw_ls_get(key.c_str())), v)) values_[key.substr(prefix.size())] = v;
    }
#endif
}

void WebStore::setBool(const std::string& key, bool value) {
    MemoryStore::setBool(key, value);
    dirty_.insert(key);
}

void WebStore::setInt(const std::string& key, int value) {
    MemoryStore::setInt(key, value);
    dirty_.insert(key);
}

void WebStore::setString(const std::string& key, const std::string& value) {
    MemoryStore::setString(key, value);
    dirty_.insert(key);
}

void WebStore::remove(const std::string& key) {
    MemoryStore::remove(key);
    dirty_.insert(key);
}

bool WebStore::flush() {
    bool ok = true;
#ifdef __EMSCRIPTEN__
    for (const std::string& key : dirty_) {
        const std::string full = kPrefix + key;
        const auto it = values_.find(key);
        if (it == values_.end())
            bw_ls_remove(full.c_str());
        else
            ok = bw_ls_set(full.c_str(), encode(it->second).c_str()) && ok;
    }
#endif
    if (ok) dirty_.clear();
    return ok;
}

std::string WebStore::encode(const Value& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "b:1" : "b:0";
    if (const int* i = std::get_if<int>(&value)) return "i:" + std::to_string(*i);
    return "s:" + std::get<std::string>(value);
}

bool WebStore::decode(const std::string& text, Value& value) {
    if (text.size() < 2 || text[1] != ':') return false;
    const std::string body = text.substr(2);
    switch (text[0]) {
        case 'b':
            if (body != "0" && body != "1") return false;
            value = body == "1";
            return true;
        case 'i': {
            char* end = nullptr;
            const long n = std::strtol(body.c_str(), &end, 10);
            if (body.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
            value = static_cast<int>(n);
            return true;
        }
        case 's':
            value = body;
            return true;
        default:
            return false;
    }
}

}  // namespace bwhost
