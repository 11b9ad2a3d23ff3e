#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fnd {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

TEST(Url, ParsesComponents) {
    auto u = Url::parse("HTTPS://joe:s%40cret@Shop.Example.com:8443/a/b%20c/?x=1&y=%2F#top");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme(), "HTTPS");
    EXPECT_EQ(u->user(), "joe");
    EXPECT_EQ(u->password(), "s@cret");
    EXPECT_EQ(u->host(), "Shop.Example.com");
    EXPECT_EQ(u->port(), 8443);
    EXPECT_EQ(u->path(), "/a/b c");
    EXPECT_EQ(u->percentEncodedPath(), "/a/b%20c/");
    EXPECT_EQ(u->query(), "x=1&y=%2F");
    EXPECT_EQ(u->fragment(), "top");
    EXPECT_EQ(u->lastPathComponent(), "b c");
    EXPECT_EQ(u->pathComponents(), (std::vector<std::string>{"/", "a", "b c"}));
    EXPECT_EQ(u->absoluteString(), "HTTPS://joe:s%40cret@Shop.Example.com:8443/a/b%20c/?x=1&y=%2F#top");
    EXPECT_EQ(u->origin(), "https://shop.example.com:8443");
    EXPECT_EQ(u->baseURL(), nullptr);
}

TEST(Url, PartsThatAreAbsent) {
    auto bare = Url::parse("http://host");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path(), "");
    EXPECT_EQ(bare->lastPathComponent(), "");
    EXPECT_TRUE(bare->pathComponents().empty());
    EXPECT_FALSE(bare->port());
    EXPECT_FALSE(bare->query());
    EXPECT_FALSE(bare->fragment());
    auto root = Url::parse("http://host/?");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->path(), "/");
    EXPECT_EQ(root->lastPathComponent(), "/");
    EXPECT_EQ(root->query(), "");
    auto v6 = Url::parse("http://[::1]:8080/x");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->origin(), "http://[::1]:8080");
    auto relative = Url::parse("a/b?c");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "");
    EXPECT_EQ(relative->path(), "a/b");
    auto mail = Url::parse("mailto:joe@example.com");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), "mailto");
    EXPECT_EQ(mail->host(), "");
    EXPECT_EQ(mail->origin(), "");
}

TEST(Url, TextThatIsNotAUrl) {
    for (const char* text : {"", "http://a.com/a b", "http://a.com/\"q\"", "http://a.com/<x>", "http://a.com/a\\b",
                             "http://a.com/?a|b", "http://a.com/{x}", "http://a.com/^", "http://a.com/`",
                             "http://a.com/caf\xC3\xA9", "http://a.com/%", "http://a.com/%2", "http://a.com/%zz",
                             "http://a.com/#a#b", "http://a.com:80x/", "http://a.com:99999/", "http://[::1/",
                             "http://[not-v6]/", "http://a b.com/", "http://a.com/\t", "http://a@b@c.com/",
                             "http://a.com/?a[]=1"}) {
        EXPECT_FALSE(Url::parse(text)) << text;
    }
}

TEST(Url, ResolvesAgainstABase) {
    struct Case { const char* base; const char* relative; const char* expected; };
    const Case cases[] = {
        {"https://m.example.com/hybridClient/", "index.html", "https://m.example.com/hybridClient/index.html"},
        {"https://m.example.com/hybridClient", "index.html", "https://m.example.com/index.html"},
        {"https://m.example.com", "index.html", "https://m.example.com/index.html"},
        {"https://m.example.com/a/b/c?x=1", "?q=2", "https://m.example.com/a/b/c?q=2"},
        {"https://m.example.com/a/b/c?x=1", "#f", "https://m.example.com/a/b/c?x=1#f"},
        {"https://m.example.com/a/b/c", "//cdn.example.com/i.png", "https://cdn.example.com/i.png"},
        {"https://m.example.com/a/b/c", "/root", "https://m.example.com/root"},
        {"https://m.example.com/a/b/c", "../d/./e", "https://m.example.com/a/d/e"},
        {"https://m.example.com/a/b/c", "../../../../g", "https://m.example.com/g"},
        {"https://m.example.com/a/b/c", "http://other.com/x", "http://other.com/x"},
        {"https://m.example.com/a/b/c?x", "", "https://m.example.com/a/b/c?x"},
    };
    for (const auto& c : cases) {
        auto base = Url::parse(c.base);
        ASSERT_TRUE(base) << c.base;
        auto u = Url::resolve(c.relative, *base);
        ASSERT_TRUE(u) << c.base << " + " << c.relative;
        EXPECT_EQ(u->absoluteString(), c.expected) << c.base << " + " << c.relative;
        EXPECT_EQ(u->relativeString(), c.relative);
        ASSERT_NE(u->baseURL(), nullptr);
        EXPECT_EQ(u->baseURL()->absoluteString(), c.base);
    }
    auto base = Url::parse("https://m.example.com/a/");
    EXPECT_FALSE(Url::resolve("b c", *base));
    // A resolved URL can itself be a base.
    auto first = Url::resolve("b/", *base);
    auto second = Url::resolve("c", *first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->absoluteString(), "https://m.example.com/a/b/c");
    EXPECT_EQ(second->host(), "m.example.com");
}

TEST(Url, OriginAndLoopback) {
    struct Case { const char* url; const char* origin; bool loopback; };
    const Case cases[] = {
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080", true},
        {"http://127.255.0.9/", "http://127.255.0.9", true},
        {"http://LocalHost:5000/", "http://localhost:5000", true},
        {"http://[::1]/", "http://[::1]", true},
        {"http://[0:0:0:0:0:0:0:1]/", "http://[0:0:0:0:0:0:0:1]", true},
        {"https://Store.Example.com:443/", "https://store.example.com", false},
        {"http://128.0.0.1/", "http://128.0.0.1", false},
        {"http://127.1/", "http://127.1", false},
        {"http://127.0.0.1.evil.com/", "http://127.0.0.1.evil.com", false},
        {"http://localhost.evil.com/", "http://localhost.evil.com", false},
        {"http://[::2]/", "http://[::2]", false},
    };
    for (const auto& c : cases) {
        auto u = Url::parse(c.url);
        ASSERT_TRUE(u) << c.url;
        EXPECT_EQ(u->origin(), c.origin) << c.url;
        EXPECT_EQ(u->isLoopbackHost(), c.loopback) << c.url;
    }
}

TEST(UrlEscaping, LegacyWholeUrlEscaping) {
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"http://h/a b|c?x=1&y=2:3/4", "http://h/a%20b%7Cc?x=1&y=2:3/4"},
        {"!$&'()*+,-./:;=?@_~#[]", "!$&'()*+,-./:;=?@_~#[]"},
        {"100% \"<>\\^`{|}", "100%25%20%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"tab\tnl\n", "tab%09nl%0A"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(url::addingPercentEscapes(c.text), c.expected) << c.text;
    EXPECT_EQ(url::addingPercentEscapes("a b", url::Encoding::ASCII), "a%20b");
    EXPECT_FALSE(url::addingPercentEscapes("caf\xC3\xA9", url::Encoding::ASCII));
    // Escaping twice escapes the percent signs of the first pass.
    EXPECT_EQ(url::addingPercentEscapes(*url::addingPercentEscapes("a b")), "a%2520b");
}

TEST(UrlEscaping, NamedCharacterSets) {
    const std::string text = "a b/c?d=e&f#g:h;i@j[k]\xC3\xA9";
    struct Case { url::CharacterSet set; const char* expected; };
    const Case cases[] = {
        {url::CharacterSet::queryAllowed(), "a%20b/c?d=e&f%23g:h;i@j%5Bk%5D%C3%A9"},
        {url::CharacterSet::fragmentAllowed(), "a%20b/c?d=e&f%23g:h;i@j%5Bk%5D%C3%A9"},
        {url::CharacterSet::pathAllowed(), "a%20b/c%3Fd=e&f%23g:h%3Bi@j%5Bk%5D%C3%A9"},
        {url::CharacterSet::hostAllowed(), "a%20b%2Fc%3Fd=e&f%23g:h;i%40j[k]%C3%A9"},
        {url::CharacterSet::userAllowed(), "a%20b%2Fc%3Fd=e&f%23g%3Ah;i%40j%5Bk%5D%C3%A9"},
        {url::CharacterSet::passwordAllowed(), "a%20b%2Fc%3Fd=e&f%23g%3Ah;i%40j%5Bk%5D%C3%A9"},
        {url::CharacterSet::alphanumeric(), "a%20b%2Fc%3Fd%3De%26f%23g%3Ah%3Bi%40j%5Bk%5D\xC3\xA9"},
        {url::CharacterSet::custom("ab "), "a b%2F%63%3F%64%3D%65%26%66%23%67%3A%68%3B%69%40%6A%5B%6B%5D%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(url::addingPercentEncoding(text, c.set), c.expected);
}

TEST(UrlEscaping, QueryValueEscapingKeepsOnlyUnreserved) {
    EXPECT_EQ(url::escapeQueryValue("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(url::escapeQueryValue("a&b=c+d e%f#g?h/i\xE2\x82\xAC"), "a%26b%3Dc%2Bd%20e%25f%23g%3Fh%2Fi%E2%82%AC");
}

TEST(UrlEscaping, RemovingPercentEncoding) {
    struct Case { const char* text; std::optional<std::string> expected; };
    const Case cases[] = {
        {"a%20b%2Fc", "a b/c"},
        {"caf%C3%A9+x", "caf\xC3\xA9+x"},
        {"%41%4a%4A", "AJJ"},
        {"plain", "plain"},
        {"", ""},
        {"100%", std::nullopt},
        {"%4", std::nullopt},
        {"%G1", std::nullopt},
        {"%C3", std::nullopt},       // half a UTF-8 sequence
        {"%FF%FE", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(url::removingPercentEncoding(c.text), c.expected) << c.text;
}

TEST(UrlEscaping, FormRoundTrip) {
    const Fields fields = {{"q", "a&b=c"}, {"plus", "1+1 = 2"}, {"pct", "100%"}, {"name", "Jos\xC3\xA9 M"}, {"", ""}};
    std::string body = url::formEncode(fields);
    EXPECT_EQ(body, "q=a%26b%3Dc&plus=1%2B1%20%3D%202&pct=100%25&name=Jos%C3%A9%20M&=");
    EXPECT_EQ(url::formDecode(body), fields);
}

TEST(UrlEscaping, FormDecodeOfOutsideText) {
    struct Case { const char* query; Fields expected; };
    const Case cases[] = {
        {"a=1+2&b", {{"a", "1 2"}, {"b", ""}}},
        {"a=x=y&&b=%2B", {{"a", "x=y"}, {"b", "+"}}},
        {"bad=%zz&half=%C3&ok=1", {{"bad", "%zz"}, {"half", "%C3"}, {"ok", "1"}}},
        {"k%=v", {{"k%", "v"}}},
        {"", {}},
        {"&", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(url::formDecode(c.query), c.expected) << c.query;
}

}  // namespace
}  // namespace fnd
