// Answers as the loading classes hand them over: header fields as the platform reports them, and
// the body read as text by the answer's charset.
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestEnvironment.h"

#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPURLResponse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using net::HTTPURLResponse;
using testsupport::LoopbackServer;
using testsupport::Reply;

// Checks how an answer's bytes become text and how its header lines become fields, first on
// HTTPURLResponse objects built by hand and then on answers fetched from a loopback server. Both
// decoding tests push a table through one path: the response parses the Content-Type line, and the
// MIME type and charset name it reports go to the decoder together with the body. The lenient
// decoder puts a replacement character where bytes are bad, while the exact one gives no text at
// all. The last test needs the application fixture, because its callbacks arrive while runUntil
// turns the loop.
fnd::Bytes bytes(std::string_view s) { return fnd::Bytes(s.begin(), s.end()); }

TEST(ResponseTextTest, DecodesByTheCharsetTheContentTypeNames) {
    struct Case {
        std::string contentType;
        std::string body;
        std::string text;
    };
    // Expected texts are UTF-8 whatever the body's charset. The bytes C3 A9 stay one character
    // under application/json, but under plain text/plain each byte is a Latin-1 character of its
    // own, so they come out as C3 83 C2 A9.
    const std::vector<Case> cases = {
        {"application/json; charset=utf-8", "{\"a\":\"caf\xC3\xA9\"}", "{\"a\":\"caf\xC3\xA9\"}"},
        {"text/html; charset=ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"text/html; charset=\"windows-1252\"", "\x80 5", "\xE2\x82\xAC 5"},
        // Without a charset: ISO Latin-1 for text types, UTF-8 for any other.
        {"text/plain", "caf\xE9", "caf\xC3\xA9"},
        {"text/plain", "caf\xC3\xA9", "caf\xC3\x83\xC2\xA9"},
        {"application/json", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"", "caf\xC3\xA9", "caf\xC3\xA9"},
        // An unknown name counts as UTF-8.
        {"text/plain; charset=no-such-charset", "caf\xC3\xA9", "caf\xC3\xA9"},
        // Bytes that are not UTF-8 become the replacement character, never a crash.
        {"application/json; charset=utf-8", "{\"a\":\"\xFF\xC3\"}", "{\"a\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
        {"application/json", "", ""},
    };
    for (const auto& c : cases) {
        // Several rows share a content type, so the trace needs the body too to tell which one
        // failed.
        SCOPED_TRACE(c.contentType + " / " + c.body);
        // The row with an empty content type still sends the header, with nothing after the colon;
        // it does not test a missing header.
        HTTPURLResponse response("http://127.0.0.1/", 200, {"Content-Type: " + c.contentType});
        EXPECT_EQ(net::decodeResponseText(bytes(c.body), response.MIMEType(), response.textEncodingName()), c.text);
    }
}

TEST(ResponseTextTest, ExactDecodingGivesNoTextWhenABodyDoesNotDecode) {
    struct Case {
        std::string contentType;
        std::string body;
        // No text and empty text are different results: the last row's empty body must give "",
        // not nullopt.
        std::optional<std::string> text;
    };
    // In the second row E9 opens a three-byte UTF-8 sequence, but a quote follows it, so the whole
    // body is refused rather than just that byte.
    const std::vector<Case> cases = {
        {"application/json", "{\"a\":\"caf\xC3\xA9\"}", "{\"a\":\"caf\xC3\xA9\"}"},
        {"application/json", "{\"a\":\"caf\xE9\"}", std::nullopt},
        {"application/json; charset=utf-8", "\xC3", std::nullopt},            // cut inside a character
        {"application/json; charset=utf-8", "\xED\xA0\x80", std::nullopt},    // an encoded surrogate
        {"text/plain; charset=no-such-charset", "\xFF", std::nullopt},        // read as UTF-8
        {"text/plain", "caf\xE9", "caf\xC3\xA9"},                             // Latin-1 decodes every byte
        {"application/json", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType + " / " + c.body);
        HTTPURLResponse response("http://127.0.0.1/", 200, {"Content-Type: " + c.contentType});
        EXPECT_EQ(net::decodeResponseTextExactly(bytes(c.body), response.MIMEType(), response.textEncodingName()), c.text);
    }
}

TEST(ResponseTextTest, ReportsHeaderFieldsAsThePlatformDoes) {
    HTTPURLResponse response("https://h.example/x", 200,
                             {"Content-Type: Text/HTML; Charset=UTF-8", "Set-Cookie: JSESSIONID=a1; Path=/",
                              "content-length: 12", "Set-Cookie: pref=b", "X-Empty:"});
    // Lookup ignores case, and repeated fields are joined with a comma and a space in the order
    // they arrived.
    EXPECT_EQ(response.valueForHTTPHeaderField("set-cookie"), "JSESSIONID=a1; Path=/, pref=b");
    EXPECT_EQ(response.headerFields().values("Set-Cookie").size(), 2u);
    EXPECT_EQ(response.headerLines().size(), 5u);
    // The MIME type is lowercased, while the charset name keeps the spelling it was sent with.
    EXPECT_EQ(response.MIMEType(), "text/html");
    EXPECT_EQ(response.textEncodingName(), "UTF-8");
    EXPECT_EQ(response.expectedContentLength(), 12);
    EXPECT_EQ(response.valueForHTTPHeaderField("X-Empty"), "");
    // Five lines make four fields, because the two Set-Cookie lines share one name.
    EXPECT_EQ(response.allHeaderFields().size(), 4u);
    // A length with trailing characters counts as unknown (-1); it is not cut down to the leading
    // 1.
    EXPECT_EQ(HTTPURLResponse("h", 200, {"Content-Length: 1x"}).expectedContentLength(), -1);
}

class ResponseOverTheWireTest : public testsupport::AppTest {};

TEST_F(ResponseOverTheWireTest, OperationReadsTheAnswerItGot) {
    LoopbackServer server;
    server.reply("GET", "/reply", Reply::bytes("caf\xE9", "text/plain; charset=iso-8859-1")
                                      .setCookie("JSESSIONID=x9; Path=/")
                                      .setCookie("other=1"));
    server.reply("GET", "/bad", Reply::invalidUtf8());
    net::HTTPRequestOperation::Ref got, bad;
    auto start = [&](const std::string& path, net::HTTPRequestOperation::Ref& into) {
        // Both callbacks store the operation, so the wait below ends on failure as well as on
        // success. They write through references to the test's locals, which therefore have to
        // outlive the load.
        auto op = net::HTTPRequestOperation::withRequest(
            net::URLRequest(server.url(path)), [&into](const net::HTTPRequestOperation::Ref& o) { into = o; },
            [&into](const net::HTTPRequestOperation::Ref& o, const fnd::ErrorRef&) { into = o; });
        op->start();
    };
    start("reply", got);
    start("bad", bad);
    ASSERT_TRUE(runUntil([&] { return got && bad; }));
    EXPECT_EQ(got->responseString(), "caf\xC3\xA9");
    EXPECT_EQ(got->response()->valueForHTTPHeaderField("Set-Cookie"), "JSESSIONID=x9; Path=/, other=1");
    // Invalid bytes must not cost the whole text: the rest is still returned, with the replacement
    // character in it.
    EXPECT_FALSE(bad->responseString().empty());
    EXPECT_NE(bad->responseString().find("\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
