// What a host hands a browser for the game's openURL: store links in their web form, web
// addresses as they are, nothing else.
#include <gtest/gtest.h>

#include <string>

#include "hosts/HostLinks.h"

namespace {

TEST(HostLinks, OnlyWebAddressesReachABrowser) {
    const std::string store = "https://store.example/apps/details?id=";
    struct Case { const char* url; const char* opened; };
    for (Case c : {
             Case{"market://details?id=com.tarnvale.brightwick",
                  "https://store.example/apps/details?id=com.tarnvale.brightwick"},
             Case{"market://details?id=", "https://store.example/apps/details?id="},
             Case{"https://example.com/a?b=c&d", "https://example.com/a?b=c&d"},
             Case{"HTTP://example.com/", "HTTP://example.com/"},
             Case{"https://example.com/$(touch%20x);rm", "https://example.com/$(touch%20x);rm"},
             // Not the web, or more than one thing to an opener: nothing.
             Case{"javascript:alert(1)", ""}, Case{"file:///etc/passwd", ""},
             Case{"market://search?q=x", ""}, Case{"https://", ""}, Case{"https:example.com", ""},
             Case{"https://example.com/ --new-window", ""}, Case{"https://a.example/\nhttps://b", ""},
             Case{"--help", ""}, Case{"", ""}, Case{"market://details?id=a b", ""}}) {
        EXPECT_EQ(bwhost::browserAddress(c.url, store), c.opened) << c.url;
    }
}

}  // namespace
