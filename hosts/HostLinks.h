// What a host opens for the game's openURL: only web addresses. A store link of the form
// "market://details?id=PACKAGE" becomes the store's web page for the package (the page prefix
// is build configuration, BW_STORE_WEB_PAGE); http and https addresses pass as they are;
// anything else (another scheme, spaces or control characters, which a browser or an opener
// program could read as more than one address) opens nothing.
#pragma once

#include <cctype>
#include <string>

namespace bwhost {

inline constexpr const char* kMarketDetailsPrefix = "market://details?id=";

// The address to open for `url`, or "" when it is not one a browser should get.
inline std::string browserAddress(const std::string& url, const std::string& storeWebPage) {
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return "";
    std::string address = url;
    if (url.rfind(kMarketDetailsPrefix, 0) == 0)
        address = storeWebPage + url.substr(std::char_traits<char>::length(kMarketDetailsPrefix));
    std::string scheme;
    for (char c : address) {
        if (c == ':') break;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const bool web = (scheme == "https" || scheme == "http") &&
                     address.compare(scheme.size(), 3, "://") == 0 &&
                     address.size() > scheme.size() + 3;
    return web ? address : "";
}

}  // namespace bwhost
