// The loopback servers, driven by a raw socket client so that what goes over the wire is exactly
// what the test wrote.
#include "tests/support/AccountWebServer.h"
#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <png.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csetjmp>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::AccountWebServer;
using testsupport::Header;
using testsupport::ImageHost;
using testsupport::InStoreBackend;
using testsupport::LoopbackServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With Nagle's algorithm off, small writes go out without waiting for earlier ones to be
    // acknowledged, which the byte-by-byte case depends on to reach the server in fragments.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A bound on every read, so a server that fails to answer fails the test instead of hanging it.
    timeval bound{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    // The caller owns the descriptor: RawClient closes it in its destructor, the TLS test closes
    // it by hand.
    return fd;
}

// Owns one connection and offers two ways of reading. readResponse keeps surplus bytes in buffer_
// for the next call, while readToEnd reads the socket directly and does not look at buffer_, so it
// may follow readResponse only when nothing is left over.
class RawClient {
public:
    explicit RawClient(int port) : fd_(connectTo(port)) {}
    ~RawClient() { ::close(fd_); }

    // MSG_NOSIGNAL turns a write to a closed connection into an error the assertion reports;
    // without it SIGPIPE would end the whole test process.
    void send(std::string_view bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), long(bytes.size())); }

    // Reads until the server closes; `reset` tells whether it ended with a reset.
    std::string readToEnd(bool* reset = nullptr) {
        std::string out;
        char chunk[4096];
        for (;;) {
            long n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                out.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            // An orderly close gives n == 0 and a read that runs into the ten-second bound gives n
            // < 0 with another errno, so both count as "no reset". Bytes received before the end
            // are returned in either case.
            if (reset) *reset = n < 0 && errno == ECONNRESET;
            return out;
        }
    }

    // Reads one response: its head, then as much body as its Content-Length announces.
    std::string readResponse() {
        // The head can arrive in pieces, so the search starts over after each read. If the
        // connection ends first, whatever came is returned, possibly an empty string.
        while (buffer_.find("\r\n\r\n") == std::string::npos)
            if (!more()) return take(buffer_.size());
        std::size_t headEnd = buffer_.find("\r\n\r\n") + 4;
        std::size_t at = buffer_.find("Content-Length: ");
        // The comparison covers two cases at once: npos is larger than any headEnd, and a match
        // inside the body lies beyond it. Either way the length is 0 and the head alone is the
        // response, as with "100 Continue". 16 is the length of "Content-Length: ", and stoul
        // stops at the carriage return.
        std::size_t length = at < headEnd ? std::stoul(buffer_.substr(at + 16)) : 0;
        while (buffer_.size() < headEnd + length)
            if (!more()) break;
        // The minimum matters when the connection ended in mid-body: the part that came is
        // returned. Otherwise bytes past this response stay buffered for the next one.
        return take(std::min(buffer_.size(), headEnd + length));
    }

private:
    // Adds the result of one recv to buffer_. A close, an error and an expired read bound all give
    // false, so the loops in readResponse end instead of spinning.
    bool more() {
        char chunk[4096];
        long n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    std::string take(std::size_t n) {
        std::string out = buffer_.substr(0, n);
        buffer_.erase(0, n);
        return out;
    }

    int fd_;
    // Bytes received but not yet handed out by readResponse.
    std::string buffer_;
};

// Splits at the first blank line, so a blank line within the body is kept. A response without a
// complete head gives "".
std::string bodyOf(const std::string& response) {
    std::size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? "" : response.substr(at + 4);
}

// ---- Recording ----

struct RecordCase {
    const char* name;
    std::string head;
    std::string body;
    bool bytewise;           // sent one byte per write
    bool waitForContinue;    // the body only after the server's "100 Continue"
    // The text after "?", without the question mark and with its percent escapes untouched.
    std::string expectedQuery;
    // In wire order, with the spelling that was sent and with repeated names kept as separate
    // entries.
    std::vector<Header> expectedHeaders;
    std::string expectedBody;
};

TEST(LoopbackServer, RecordsRequestsAsTheyCameOffTheWire) {
    // The head mixes awkward but valid forms: an empty Cookie value, a repeated name, and
    // "X-Dup:2" without a space after the colon. Content-Length 13 is the exact size of
    // {"request":1}; a changed body needs a changed length here and in envelopeHeaders.
    const std::string envelopeHead =
        "POST /geofencing/instore/doAction/?a=1&b=%20x HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-type: application/json\r\nAccept: application/json\r\ncache-control: no-cache\r\n"
        "Cookie: \r\nX-Dup: 1\r\nX-Dup:2\r\nContent-Length: 13\r\n\r\n";
    const std::vector<Header> envelopeHeaders = {
        {"Host", "127.0.0.1"}, {"Content-type", "application/json"}, {"Accept", "application/json"},
        {"cache-control", "no-cache"}, {"Cookie", ""}, {"X-Dup", "1"}, {"X-Dup", "2"}, {"Content-Length", "13"}};
    // In the chunked row, size 5 yields "hello" and size 6 yields " world", with the extension
    // after the semicolon ignored. The zero chunk ends the body, giving 11 bytes, and the trailer
    // X-Trailer must not show up among the recorded headers.
    const RecordCase cases[] = {
        {"in one write", envelopeHead, "{\"request\":1}", false, false, "a=1&b=%20x", envelopeHeaders,
         "{\"request\":1}"},
        {"byte by byte", envelopeHead, "{\"request\":1}", true, false, "a=1&b=%20x", envelopeHeaders,
         "{\"request\":1}"},
        {"chunked",
         "POST /geofencing/instore/doAction/ HTTP/1.1\r\nTransfer-Encoding: chunked\r\nHost: h\r\n\r\n",
         "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n", false, false, "",
         {{"Transfer-Encoding", "chunked"}, {"Host", "h"}}, "hello world"},
        {"after 100 Continue",
         "POST /geofencing/instore/doAction/ HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n", "abcd",
         false, true, "", {{"Content-Length", "4"}, {"Expect", "100-continue"}}, "abcd"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.reply("POST", "/geofencing/instore/doAction/", Reply::text("ok"));
        RawClient client(server.port());
        std::string wire = c.head + (c.waitForContinue ? "" : c.body);
        if (c.bytewise)
            for (char ch : wire) client.send(std::string_view(&ch, 1));
        else
            client.send(wire);
        // The body is held back until the interim answer has been read, which proves that the
        // server sends it before it has the body. The final answer is then read from the same
        // connection.
        if (c.waitForContinue) {
            EXPECT_EQ(client.readResponse(), "HTTP/1.1 100 Continue\r\n\r\n");
            client.send(c.body);
        }
        std::string response = client.readResponse();
        EXPECT_EQ(response.substr(0, 15), "HTTP/1.1 200 OK");
        EXPECT_EQ(bodyOf(response), "ok");

        // Read only after the answer has come back, so the request has been handled by then. The
        // size is asserted, not just expected, because got[0] is used below.
        std::vector<RecordedRequest> got = server.requests();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, "POST");
        EXPECT_EQ(got[0].path, "/geofencing/instore/doAction/");
        EXPECT_EQ(got[0].query, c.expectedQuery);
        EXPECT_EQ(got[0].headers, c.expectedHeaders);
        EXPECT_EQ(got[0].body, c.expectedBody);
    }
}

TEST(LoopbackServer, RefusesMalformedRequestsWithoutRecordingThem) {
    // One fault per row: a length with trailing letters, a continuation line with no header before
    // it, a request line without a version, and a chunk size that is not hexadecimal.
    const char* cases[] = {
        "POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n",
        "GET / HTTP/1.1\r\n folded: header\r\n\r\n",
        "GET /\r\n\r\n",
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
    };
    for (const char* wire : cases) {
        SCOPED_TRACE(wire);
        LoopbackServer server;
        RawClient client(server.port());
        client.send(wire);
        // Reading to the end, not just one response, relies on the server closing the connection
        // after a 400: the input can no longer be split reliably into further requests.
        EXPECT_EQ(client.readToEnd().substr(0, 12), "HTTP/1.1 400");
        EXPECT_EQ(server.requestCount(), 0u);
    }
}

// ---- Scripted replies ----

TEST(LoopbackServer, AnswersQueuedRepliesFirstThenTheStandingOneOnOneConnection) {
    LoopbackServer server;
    // The queued 500 is used up by the first request. The standing reply then serves the second
    // and third, which gives "500 200 200 ".
    server.enqueue("GET", "/r", Reply::text("busy", 500));
    server.reply("GET", "/r", Reply::json("{}").setCookie("JSESSIONID=a; Path=/").setCookie("ocsid=b"));
    RawClient client(server.port());
    std::string statuses, last;
    for (int i = 0; i < 3; ++i) {
        // The query changes with each request while the route stays "/r", so matching has to go by
        // path alone.
        client.send("GET /r?n=" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\n\r\n");
        last = client.readResponse();
        // "HTTP/1.1 " takes nine characters, so the three from index 9 are the status code.
        statuses += last.substr(9, 3) + " ";
    }
    EXPECT_EQ(statuses, "500 200 200 ");
    // Matching one continuous piece of text pins the header order as well: content type, both
    // cookies as separate lines in the order they were added, then the length.
    EXPECT_NE(last.find("Content-Type: application/json\r\nSet-Cookie: JSESSIONID=a; Path=/\r\n"
                        "Set-Cookie: ocsid=b\r\nContent-Length: 2\r\n"),
              std::string::npos)
        << last;
    // Asking for a close lets readToEnd finish. It misses nothing, because the three earlier
    // responses were taken whole and no further request was pending.
    client.send("GET /elsewhere HTTP/1.1\r\nConnection: close\r\n\r\n");
    std::string unrouted = client.readToEnd();
    EXPECT_EQ(unrouted.substr(0, 12), "HTTP/1.1 404");
    EXPECT_NE(unrouted.find("Connection: close"), std::string::npos);
    // Three requests for /r and the unrouted one make four: a request answered with 404 is still
    // recorded.
    EXPECT_TRUE(server.waitForRequests(4, 10));
    EXPECT_EQ(server.requests("GET", "/r").size(), 3u);
}

// ---- Named behaviours ----

struct BehaviourCase {
    const char* name;
    Reply reply;
    bool reset;              // the connection ends with a reset
    std::string announced;   // the Content-Length line, "" when no reply
    std::string body;        // the body that arrives before the end
};

TEST(LoopbackServer, NamedBehavioursFailTheWayTheyAreNamed) {
    // Truncation announces the full length and delivers half: 10 announced, "01234" received. An
    // empty body has no half to cut, so 16 bytes are announced and none sent. The slow body
    // arrives complete, only later.
    const BehaviourCase cases[] = {
        {"reset", Reply::reset(), true, "", ""},
        {"truncated", Reply::truncatedBody(Reply::text("0123456789")), false, "Content-Length: 10", "01234"},
        {"truncated empty", Reply::truncatedBody(Reply::text("")), false, "Content-Length: 16", ""},
        {"slow body", Reply::slowBody(Reply::text("0123456789"), 0.2), false, "Content-Length: 10", "0123456789"},
        {"invalid UTF-8", Reply::invalidUtf8(), false,
         "Content-Length: " + std::to_string(Reply::invalidUtf8().body.size()), Reply::invalidUtf8().body},
    };
    for (const BehaviourCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.reply("GET", "/b", c.reply);
        RawClient client(server.port());
        client.send("GET /b HTTP/1.1\r\nConnection: close\r\n\r\n");
        bool reset = false;
        std::string got = client.readToEnd(&reset);
        EXPECT_EQ(reset, c.reset);
        // With nothing announced, not even a status line may have arrived before the connection
        // ended.
        if (c.announced.empty()) {
            EXPECT_EQ(got, "");
            continue;
        }
        EXPECT_NE(got.find(c.announced + "\r\n"), std::string::npos) << got;
        EXPECT_EQ(bodyOf(got), c.body);
    }
}

TEST(LoopbackServer, HeldRequestsWaitForTheTestAndAreReleasedWhenTheServerStops) {
    // Declared outside the block so that the clients outlive the server; optional allows them to
    // be connected later, once the server has a port.
    std::optional<RawClient> first, second;
    {
        LoopbackServer server;
        server.reply("GET", "/held", Reply::neverAnswers());
        first.emplace(server.port());
        second.emplace(server.port());
        first->send("GET /held?n=1 HTTP/1.1\r\n\r\n");
        // Waiting here before the second request is sent fixes the order: n=1 is held at index 0
        // and n=2 at index 1.
        ASSERT_TRUE(server.waitForHeld(1, 10));
        second->send("GET /held?n=2 HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(server.waitForHeld(2, 10));
        EXPECT_EQ(server.inFlight(), 2u);

        // Answered out of order: the later request first.
        ASSERT_TRUE(server.answerHeld(1, Reply::text("second")));
        EXPECT_EQ(bodyOf(second->readResponse()), "second");
        EXPECT_EQ(server.heldCount(), 1u);
        // Index 1 was removed by the first answer and only index 0 is left, so a second answer to
        // index 1 finds nothing and reports false.
        EXPECT_FALSE(server.answerHeld(1, Reply::text("none")));
        EXPECT_EQ(server.maxInFlight(), 2u);
    }
    // The server is gone: the request still held got its connection closed, unanswered.
    EXPECT_EQ(first->readToEnd(), "");
}

TEST(LoopbackServer, ReleasingHeldRequestsClosesThemUnanswered) {
    LoopbackServer server;
    // A handler that returns neverAnswers holds the request just as a standing reply does.
    // Releasing it closes the connection without a byte, and the request stays in the log.
    server.handle("GET", "/h", [](const RecordedRequest&) { return Reply::neverAnswers(); });
    RawClient client(server.port());
    client.send("GET /h HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(server.waitForHeld(1, 10));
    server.releaseHeld();
    EXPECT_EQ(client.readToEnd(), "");
    EXPECT_EQ(server.requestCount(), 1u);
}

// ---- TLS ----

TEST(LoopbackServer, TlsServerShowsASelfSignedCertificateThatOnlyAnExplicitTrustAccepts) {
    LoopbackServer server(LoopbackServer::Transport::Tls);
    server.reply("GET", "/secure", Reply::text("hello"));
    EXPECT_EQ(server.baseUrl(), "https://127.0.0.1:" + std::to_string(server.port()) + "/");
    // Both passes use the same server and certificate; only the client's trust store differs, so
    // it alone decides the outcome.
    for (bool trustIt : {false, true}) {
        SCOPED_TRACE(trustIt ? "trusted explicitly" : "default trust");
        std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
        // Without SSL_VERIFY_PEER a client handshake goes on despite a failed certificate check,
        // and the first pass would connect.
        SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
        if (trustIt) {
            std::string pem = server.certificatePem();
            // The memory BIO reads from pem without copying it, so the string has to live until
            // the certificate is parsed. The store takes its own reference, which is why cert can
            // be freed right after it is added.
            BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
            X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
            ASSERT_NE(cert, nullptr);
            X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx.get()), cert);
            X509_free(cert);
            BIO_free(bio);
        } else {
            SSL_CTX_set_default_verify_paths(ctx.get());
        }
        int fd = connectTo(server.port());
        std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
        SSL_set_fd(ssl.get(), fd);
        SSL_set1_host(ssl.get(), "127.0.0.1");
        bool connected = SSL_connect(ssl.get()) == 1;
        EXPECT_EQ(connected, trustIt);
        if (!trustIt) {
            // Shows that the handshake failed because of the self-signed certificate and not for
            // some unrelated reason.
            EXPECT_EQ(SSL_get_verify_result(ssl.get()), X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT);
        } else if (connected) {
            std::string request = "GET /secure HTTP/1.1\r\nConnection: close\r\n\r\n";
            SSL_write(ssl.get(), request.data(), static_cast<int>(request.size()));
            std::string got;
            char chunk[1024];
            for (int n; (n = SSL_read(ssl.get(), chunk, sizeof chunk)) > 0;) got.append(chunk, n);
            EXPECT_EQ(bodyOf(got), "hello");
        }
        // OpenSSL keeps errors in a per-thread queue. The entries of the refused handshake would
        // otherwise still be there when the next pass runs.
        ERR_clear_error();
        ::close(fd);
    }
    // Two connections but one request: the refused handshake never got as far as HTTP.
    EXPECT_TRUE(server.waitForRequests(1, 10));
    EXPECT_EQ(server.requestCount(), 1u);
}

// ---- Image host ----

struct Decoded {
    // Zero sizes mean that decoding failed; rgb holds the first pixel only.
    int width = 0, height = 0;
    unsigned char rgb[3] = {0, 0, 0};
};

Decoded decodePng(const std::string& bytes) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
    // Chosen after the header is read and before the buffer is sized, since PNG_IMAGE_SIZE depends
    // on it. RGB takes three bytes a pixel, so a 3 by 2 image needs 18.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        d.width = static_cast<int>(image.width);
        d.height = static_cast<int>(image.height);
        std::copy(pixels.begin(), pixels.begin() + 3, d.rgb);
    }
    return d;
}

Decoded decodeJpeg(const std::string& bytes) {
    Decoded d;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        // Has to stand between these two calls: reading the header sets the default colour space,
        // and starting the decompression fixes it along with output_width. At width 40 a row is
        // then 120 bytes.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        std::vector<unsigned char> row(info.output_width * 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        d.width = static_cast<int>(info.output_width);
        d.height = static_cast<int>(info.output_height);
        std::copy(row.begin(), row.begin() + 3, d.rgb);
        // Only the first row was read. jpeg_finish_decompress expects all of them, so the
        // decompression is aborted instead.
        jpeg_abort_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return d;
}

TEST(ImageHost, ServesImagesThatDecodeToTheirSizeAndColour) {
    struct Case {
        ImageHost::Format format;
        int width, height;
        const char* contentType;
    } cases[] = {{ImageHost::Format::Png, 3, 2, "image/png"}, {ImageHost::Format::Jpeg, 40, 30, "image/jpeg"}};
    ImageHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        // Returns the encoded bytes and also serves them at the path. The colour packs red, green
        // and blue as 0x33, 0x66 and 0xCC; the widths differ, so each image gets its own path.
        std::string bytes = host.addImage("/img/" + std::to_string(c.width), c.format, c.width, c.height, 0x3366CC);
        Decoded d = c.format == ImageHost::Format::Png ? decodePng(bytes) : decodeJpeg(bytes);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        // JPEG is lossy: the colour comes back close, not exact.
        EXPECT_NEAR(d.rgb[0], 0x33, 4);
        EXPECT_NEAR(d.rgb[1], 0x66, 4);
        EXPECT_NEAR(d.rgb[2], 0xCC, 4);

        RawClient client(host.port());
        client.send("GET /img/" + std::to_string(c.width) + " HTTP/1.1\r\n\r\n");
        std::string response = client.readResponse();
        EXPECT_NE(response.find(std::string("Content-Type: ") + c.contentType), std::string::npos);
        EXPECT_EQ(bodyOf(response), bytes);
    }
}

// ---- Typed stand-ins ----

TEST(InStoreBackend, AnswersEachCommandFromItsOwnScript) {
    InStoreBackend backend;
    backend.reply("onEntry", R"({"response": {"statuscode": "200", "sessionid": "s-1"}})", {"JSESSIONID=j1; Path=/"});
    // Used once, for the first getHelp. The second finds no script and gets the built-in success
    // reply that names the command.
    backend.enqueue("getHelp", Reply::withStatus(500));
    struct Step {
        std::string body;
        const char* status;
        // Text that must occur somewhere in the response; "" is found in any string, so those rows
        // check the status alone.
        const char* inReply;
    } steps[] = {
        {R"({"request": {"cmd": "onEntry", "storeId": "42"}})", "200", "Set-Cookie: JSESSIONID=j1; Path=/"},
        {R"({"request": {"cmd": "getHelp"}})", "500", ""},
        {R"({"request": {"cmd": "getHelp"}})", "200", R"({"response":{"cmd":"getHelp","statuscode":"200"}})"},
        {R"({"request": {"cmd": 7}})", "400", ""},
        {"not json", "400", ""},
    };
    // All five steps share this connection, so a 400 for a bad command or bad JSON must leave it
    // open. The HTTP framing of those requests is valid; only their content is refused.
    RawClient client(backend.port());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.body);
        client.send(std::string("POST ") + InStoreBackend::kPath + " HTTP/1.1\r\nContent-Length: " +
                    std::to_string(step.body.size()) + "\r\n\r\n" + step.body);
        std::string response = client.readResponse();
        EXPECT_EQ(response.substr(9, 3), step.status);
        EXPECT_NE(response.find(step.inReply), std::string::npos) << response;
    }
    EXPECT_EQ(backend.requests("getHelp").size(), 2u);
    // The two refused bodies are counted as well: one onEntry, two getHelp and two bad ones.
    EXPECT_EQ(backend.requests().size(), 5u);
    EXPECT_EQ(backend.lastCommand("onEntry")["storeId"].str(), "42");
    EXPECT_TRUE(backend.lastCommand("onExit").isAbsent());
}

TEST(AccountWebServer, SplitsFormBodiesInOrder) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // A pair splits at its first "=", so "d=x=y" gives the value "x=y", and a name without "="
    // gets an empty value. With decoding, %41 becomes "A", "+" a space and %6B the name "k", while
    // the incomplete "%2" and the invalid "%zz" stay as written.
    struct Case {
        const char* body;
        bool decode;
        Fields fields;
    } cases[] = {
        {"", false, {}},
        {"a=1&b=&c&d=x=y", false, {{"a", "1"}, {"b", ""}, {"c", ""}, {"d", "x=y"}}},
        {"n=%41+b%2", false, {{"n", "%41+b%2"}}},
        {"n=%41+b%2&%6B=%zz", true, {{"n", "A b%2"}, {"k", "%zz"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(AccountWebServer::formFields(c.body, c.decode), c.fields);
    }
    // When a name is repeated the first value wins.
    EXPECT_EQ(AccountWebServer::formValue("x=1&mdn=555&mdn=6", "mdn"), "555");
}

}  // namespace
