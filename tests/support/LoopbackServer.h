// A small HTTP/1.1 server on 127.0.0.1 standing in for the carrier's servers in tests.
//
// It listens on an ephemeral port, records every request exactly as it came off the wire (headers
// in the order received, with their spelling) and answers with scripted replies, a queue of
// replies per route, or a handler. Each named failure is a Reply: never answers, reset, truncated
// body, slow body, invalid UTF-8, wrong content type.
//
// Threads: one thread accepts, one thread serves each connection (keep-alive and pipelined
// requests are served in order). Handlers run on the connection's thread, without the server's
// lock held. Every accessor is safe from any thread and returns copies. The destructor (or stop())
// closes every connection, held ones included, and joins the threads; a subclass whose handlers
// use its own members calls stop() in its destructor, before those members go away.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct Header {
    std::string name;
    std::string value;
    bool operator==(const Header&) const = default;
};

struct RecordedRequest {
    std::string method;
    std::string target;                 // as on the request line
    std::string version;                // "HTTP/1.1"
    std::string path;                   // the target up to "?"
    std::string query;                  // after "?", without it; not decoded
    std::vector<Header> headers;        // in the order received, names as spelled
    std::string body;                   // de-chunked when sent chunked

    // First value of a header, names compared without regard to case; "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    std::size_t headerCount(std::string_view name) const;
};

struct Reply {
    enum class Behaviour {
        Answer,        // the reply as scripted
        NeverAnswers,  // holds the connection until answered by the test, released or stopped
        Reset,         // closes the connection with a reset, without a byte of reply
        TruncatedBody, // announces the whole body, sends half of it, then closes
        SlowBody,      // sends the body in pieces spread over `slowSeconds` of real time
    };

    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";   // empty: no Content-Type header
    std::vector<Header> headers;   // sent in this order, after Content-Type; several Set-Cookie allowed
    std::string body;
    Behaviour behaviour = Behaviour::Answer;
    double slowSeconds = 0;

    static Reply text(std::string body, int status = 200);
    static Reply json(std::string body, int status = 200);
    static Reply html(std::string body, int status = 200);
    static Reply bytes(std::string body, std::string contentType, int status = 200);
    static Reply withStatus(int status);   // empty body
    static Reply neverAnswers();
    static Reply reset();
    static Reply truncatedBody(Reply full);
    static Reply slowBody(Reply full, double realSeconds);   // capped at 30 seconds
    // A JSON-looking body with byte sequences that are not UTF-8, labelled as UTF-8 JSON.
    static Reply invalidUtf8();
    // The body labelled with a content type that does not fit it (HTML by default).
    static Reply wrongContentType(std::string body, std::string contentType = "text/html; charset=utf-8");

    Reply& header(std::string name, std::string value);
    Reply& setCookie(std::string value) { return header("Set-Cookie", std::move(value)); }
};

class LoopbackServer {
public:
    enum class Transport { Plain, Tls };
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Starts listening at once. With Tls, a self-signed certificate for 127.0.0.1 is made at run
    // time; no trust store holds it, so a client with the default trust evaluation refuses it.
    explicit LoopbackServer(Transport transport = Transport::Plain);
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;            // "http://127.0.0.1:PORT/" (https with Tls)
    std::string url(std::string_view path) const;   // baseUrl() + path without its leading "/"
    std::string certificatePem() const;     // Tls only

    // Scripting a route (method and path, exact). A route answers, in this order: its handler,
    // else the next queued reply, else its standing reply. A request no route takes goes to the
    // fallback handler, else gets 404.
    void reply(const std::string& method, const std::string& path, Reply reply);
    void enqueue(const std::string& method, const std::string& path, Reply reply);
    void handle(const std::string& method, const std::string& path, Handler handler);
    void setFallback(Handler handler);

    // Records.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& method, const std::string& path) const;
    std::size_t requestCount() const;
    void clearRequests();
    // Waits (condition variable, no polling) until at least `n` requests were recorded or
    // `realSeconds` passed; returns whether they were.
    bool waitForRequests(std::size_t n, double realSeconds = 10.0) const;

    // Requests held by NeverAnswers, oldest first. answerHeld() sends `reply` on the held
    // connection at `index` (false when there is none); releaseHeld() closes them all unanswered.
    std::size_t heldCount() const;
    bool waitForHeld(std::size_t n, double realSeconds = 10.0) const;
    bool answerHeld(std::size_t index, Reply reply);
    void releaseHeld();

    // Requests read but not yet answered, now and at most at once since the start.
    std::size_t inFlight() const;
    std::size_t maxInFlight() const;

    // Closes the listener and every connection and joins the threads. Idempotent.
    void stop();

private:
    struct Route {
        Handler handler;
        std::deque<Reply> queue;
        Reply standing = Reply::withStatus(404);
    };
    struct Held {
        bool done = false;
        bool answered = false;
        Reply answer;
    };
    class Connection;
    struct Tls;

    void acceptLoop();
    void serve(int fd);
    Reply replyFor(const RecordedRequest& request);
    // Waits for the test to answer or release a held request; false when released.
    bool holdUntilAnswered(Reply& reply);
    bool waitFor(double realSeconds);   // false when the server stopped meanwhile
    void registerFd(int fd);
    void closeFd(int fd, bool reset);

    std::unique_ptr<Tls> tls_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, Route> routes_;
    Handler fallback_;
    std::vector<RecordedRequest> requests_;
    std::deque<std::shared_ptr<Held>> held_;
    std::size_t inFlight_ = 0;
    std::size_t maxInFlight_ = 0;
    std::vector<int> openFds_;
    std::vector<std::thread> connections_;
    std::thread acceptThread_;
};

}  // namespace testsupport
