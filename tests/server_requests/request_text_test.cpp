// The texts the core puts into addresses: query escaping, path escaping of
// file IDs and the server part of every address.
#include <gtest/gtest.h>

#include "query_escape.h"
#include "server_address.h"

namespace kovra {
namespace {

// Shared row type for the two escaping tables: input bytes and expected output.
struct EscapeCase {
    const char* name;
    std::string raw;
    std::string escaped;
};

// Only unreserved characters stay raw. A blank becomes '+', so a literal '+' must become %2B. Hex
// is upper case, e.g. tab 0x09 becomes %09 and 0x7F becomes %7F.
TEST(QueryEscape, WritesFormEscapingWithUpperCaseHex) {
    const EscapeCase cases[] = {
        {"empty", "", ""},
        {"unreserved stay", "AZaz09-_.~", "AZaz09-_.~"},
        {"slashes of a folder path", "/Movies/2024", "%2FMovies%2F2024"},
        {"blank becomes plus", "My Movies", "My+Movies"},
        {"plus itself is escaped", "a+b", "a%2Bb"},
        {"non-ASCII bytes", "\xE7\x94\xB5\xE5\xBD\xB1", "%E7%94%B5%E5%BD%B1"},
        {"token padding", "q83vEjRWeJq83vEjRWeJqw==", "q83vEjRWeJq83vEjRWeJqw%3D%3D"},
        {"reserved and controls", "&=?#%\t\x7F", "%26%3D%3F%23%25%09%7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(queryEscape(c.raw), c.escaped) << c.name;
}

// Keys are sorted, so filePath precedes token whatever the input order. Empty values still give
// "key=".
TEST(QueryEscape, FormEncodeSortsByKeyAndKeepsEmptyValues) {
    EXPECT_EQ(formEncode({{"token", ""}, {"filePath", ""}}), "filePath=&token=");
    EXPECT_EQ(formEncode({{"token", "ab-_=="}, {"filePath", "/a b/c"}}),
              "filePath=%2Fa+b%2Fc&token=ab-_%3D%3D");
}

// Sub-delimiters, ':', '@' and '/' stay raw. '?', '#', '%', blanks, controls and bytes above 0x7F
// are escaped, so "100%" becomes "100%25" rather than being read as an escape.
TEST(PathSegmentEscape, EscapesOnlyWhatCannotStandInAPath) {
    const EscapeCase cases[] = {
        {"URL-safe ID unchanged", "aZ09-._~!$&'()*+,;=:@", "aZ09-._~!$&'()*+,;=:@"},
        {"slash stays", "dir/file.mkv", "dir/file.mkv"},
        {"query and fragment", "a?b#c", "a%3Fb%23c"},
        {"percent", "100%", "100%25"},
        {"blank and controls", "a b\n\x01", "a%20b%0A%01"},
        {"non-ASCII", "\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
        {"the other never-raw bytes", "[]\"<>\\^`{|}\x7F", "%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D%7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(pathSegmentEscape(c.raw), c.escaped) << c.name;
}

// Stricter than queryEscape: a blank becomes %20 and '/' becomes %2F.
TEST(UnreservedEscape, KeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(unreservedEscape("cctv1"), "cctv1");
    EXPECT_EQ(unreservedEscape("cctv5plus-hd_x.y~"), "cctv5plus-hd_x.y~");
    EXPECT_EQ(unreservedEscape("a&b=c d/"), "a%26b%3Dc%20d%2F");
    EXPECT_EQ(unreservedEscape(""), "");
}

// IPv6 hosts are bracketed, a zone's '%' becomes %25, and a host already in brackets is not
// bracketed again.
TEST(ServerBaseUrl, BuildsHostAndPort) {
    struct Case {
        std::string ip;
        int32_t port;
        std::string url;
    };
    const Case cases[] = {
        {"192.168.1.20", 8080, "http://192.168.1.20:8080"},
        {"media-box.local", 80, "http://media-box.local:80"},
        {"::1", 9000, "http://[::1]:9000"},
        {"fe80::1%eth0", 9000, "http://[fe80::1%25eth0]:9000"},
        {"[::1]", 9000, "http://[::1]:9000"},
    };
    for (const auto& c : cases) {
        auto url = serverBaseUrl(c.ip, c.port);
        ASSERT_TRUE(url.has_value()) << c.ip;
        EXPECT_EQ(*url, c.url);
    }
}

TEST(ServerBaseUrl, RefusesTextsThatChangeHostOrPath) {
    // The length-3 constructor keeps the embedded NUL, which a plain literal would cut off. The CR
    // LF case would inject a header line.
    const std::string refused[] = {"",     "evil.example/", "a?b",
                                   "a#b",  "user@host",     "a b",
                                   "a\tb", "a\r\nHost: x",  std::string("a\0b", 3)};
    for (const std::string& ip : refused) {
        EXPECT_FALSE(serverBaseUrl(ip, 80).has_value()) << ip;
    }
}

}  // namespace
}  // namespace kovra
