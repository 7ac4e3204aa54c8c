// The shell's "open" only ever hands web or file addresses to the browser.
#include "Browser.h"

#include <gtest/gtest.h>

namespace {

using gw::sdl::ShellTargetToUrl;

TEST(Browser, WebAddressesPassUnchanged) {
    const char* url = "https://gatewarden.example.org/cgi-bin/screen.pl/games.shtml?r=gw&c=b";
    EXPECT_EQ(ShellTargetToUrl(url, "/opt/gw/bin"), url);
    // The scheme is matched without regard to case, yet the address comes back with its capitals
    // intact.
    EXPECT_EQ(ShellTargetToUrl("HTTP://example.org/", "/"), "HTTP://example.org/");
}

TEST(Browser, LocalPagesBecomeFileAddresses) {
    // A relative path is resolved against the second argument: ".." drops "bin" from /opt/gw/bin.
    EXPECT_EQ(ShellTargetToUrl("../html/Games.html", "/opt/gw/bin"), "file:///opt/gw/html/Games.html");
    EXPECT_EQ(ShellTargetToUrl("..\\html\\Games.html", "/opt/gw/bin"), "file:///opt/gw/html/Games.html");
    // An unescaped # would start a fragment and cut the file name short.
    EXPECT_EQ(ShellTargetToUrl("/srv/my page#1.html", "/x"), "file:///srv/my%20page%231.html");
}

TEST(Browser, RefusesWhatIsNotAPageToShow) {
    // Two targets here begin with https, so an accepted scheme is not enough: whitespace refuses
    // the whole address.
    for (const char* target : {"", "javascript:alert(1)", "mailto:a@b.c", "https://a.org/ x",
                               "https://a.org/\n--help", "ftp://a.org/"}) {
        EXPECT_FALSE(ShellTargetToUrl(target, "/").has_value()) << target;
    }
}

}  // namespace
