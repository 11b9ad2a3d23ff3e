/*
 * Runs a small scripted HTTP/1.1 server on a loopback port, over plain TCP or TLS with a
 * self-signed certificate made at start. The accept thread polls the listening socket and a wake
 * descriptor, and gives each accepted socket its own thread in serve(). That thread reads a
 * request into a buffer, parses and records it, asks replyFor() for the scripted reply and then
 * acts out the reply's behaviour. Routes, records, held requests and open descriptors share
 * mutex_, and changed_ is signalled when a request arrives, is held or is answered, and on stop.
 * stop() sets stopping_ first, then wakes and joins the threads, and only then closes the
 * listener.
 */
#include "tests/support/LoopbackServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Some reasonable limits for what a test client sends.
constexpr std::size_t kMaxHead = 64 * 1024;
// Applies to a Content-Length value and to the running total of a chunked body; a request over it
// is refused with 400.
constexpr std::size_t kMaxBody = 64 * 1024 * 1024;
constexpr double kMaxSlowSeconds = 30.0;

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Only `value` is lowered, so `token` must be passed in lower case. The match is a plain substring
// search, so "gzip, Chunked" contains "chunked".
bool containsToken(std::string_view value, std::string_view token) {
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(token) != std::string::npos;
}

// Returns the first match as a pointer into `headers`, valid only while that vector lives and
// isn't changed; null when there is none.
const Header* findHeader(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& h : headers)
        if (equalsIgnoringCase(h.name, name)) return &h;
    return nullptr;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// For the other statuses head() writes no Content-Length of its own and serve() drops the scripted
// body, since a client would take such bytes for the start of the next reply.
bool statusHasBody(int status) { return status >= 200 && status != 204 && status != 304; }

// Request line and header lines of one request head (without the blank line).
bool parseHead(std::string_view head, RecordedRequest& out) {
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    std::size_t sp1 = line.find(' ');
    // A missing first space carries npos into sp2, so the next test on sp2 covers both spaces.
    // That test also refuses an empty method and an empty target.
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || sp1 == 0 || sp2 == sp1 + 1) return false;
    std::string_view version = line.substr(sp2 + 1);
    if (version.substr(0, 7) != "HTTP/1.") return false;
    out.version = std::string(version);
    out.method = std::string(line.substr(0, sp1));
    out.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    // "/a?b=1" gives the path "/a" and the query "b=1". Without a "?" the path is the whole
    // target, because substr(0, npos) takes everything.
    std::size_t q = out.target.find('?');
    out.path = out.target.substr(0, q);
    out.query = q == std::string::npos ? "" : out.target.substr(q + 1);
    // lineEnd is the line break before the next header line; npos means the line just handled was
    // the last one. A head with only a request line skips the loop.
    while (lineEnd != std::string_view::npos) {
        std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        line = head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        // An empty line has no colon, so the test below returns before line.front() could be
        // called on an empty view.
        std::size_t colon = line.find(':');
        // Folded lines and names with blanks are refused, as current HTTP requires.
        if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t' ||
            line.substr(0, colon).find_first_of(" \t") != std::string_view::npos)
            return false;
        out.headers.push_back({std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1)))});
    }
    return true;
}

enum class Parse { NeedMore, Done, Bad };

// Decodes a whole chunked body from the start of `in`; `consumed` is its length on the wire.
Parse dechunk(std::string_view in, std::string& body, std::size_t& consumed) {
    // Each call decodes from the start again, because serve() calls with a longer buffer after
    // every read that left the body incomplete.
    body.clear();
    std::size_t pos = 0;
    for (;;) {
        std::size_t eol = in.find("\r\n", pos);
        // A size line that has not ended within 1024 bytes is refused rather than waited for.
        if (eol == std::string_view::npos) return in.size() - pos > 1024 ? Parse::Bad : Parse::NeedMore;
        std::string_view sizeText = in.substr(pos, eol - pos);
        // Cuts off a chunk extension, which follows the size after ";".
        sizeText = sizeText.substr(0, sizeText.find(';'));
        sizeText = trim(sizeText);
        // Eight hex digits keep the size below 2^32, so the multiplication below can't overflow a
        // 64-bit size_t.
        if (sizeText.empty() || sizeText.size() > 8) return Parse::Bad;
        std::size_t size = 0;
        for (char c : sizeText) {
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                    : -1;
            if (digit < 0) return Parse::Bad;
            // "1a" gives 1, then 1 * 16 + 10 = 26.
            size = size * 16 + static_cast<std::size_t>(digit);
        }
        pos = eol + 2;
        if (size == 0) {
            // Trailer lines up to the blank line; they are not recorded.
            for (;;) {
                std::size_t end = in.find("\r\n", pos);
                if (end == std::string_view::npos) return Parse::NeedMore;
                // A line break right at pos is the empty line that ends the body. For "0\r\n\r\n"
                // pos is 3 and so is end, which makes consumed 5.
                bool blank = end == pos;
                pos = end + 2;
                if (blank) {
                    consumed = pos;
                    return Parse::Done;
                }
            }
        }
        // Tested before asking for more data, so an oversized chunk is refused on its announced
        // size and is not buffered first.
        if (body.size() + size > kMaxBody) return Parse::Bad;
        // The 2 counts the line break that follows the chunk's data, which must be there before
        // the chunk is accepted.
        if (in.size() < pos + size + 2) return Parse::NeedMore;
        if (in.substr(pos + size, 2) != "\r\n") return Parse::Bad;
        body.append(in.substr(pos, size));
        pos += size + 2;
    }
}

// Builds the status line and headers. The length is passed separately from the reply so that a
// truncated body can announce more than is sent. Content-Type, Content-Length and Connection are
// generated only when the script has not set them itself, so a scripted value goes out alone.
std::string head(const Reply& reply, std::size_t announcedLength, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.empty() && !findHeader(reply.headers, "Content-Type"))
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const Header& h : reply.headers) out += h.name + ": " + h.value + "\r\n";
    if (statusHasBody(reply.status) && !findHeader(reply.headers, "Content-Length"))
        out += "Content-Length: " + std::to_string(announcedLength) + "\r\n";
    if (!keepAlive && !findHeader(reply.headers, "Connection")) out += "Connection: close\r\n";
    out += "\r\n";
    return out;
}

void blockSigpipe() {
    // A client that hangs up mid-reply must not kill the test process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // The mask belongs to the calling thread, so acceptLoop() and serve() each set it. send() has
    // MSG_NOSIGNAL as well, but writes made inside SSL_write() rely on this mask.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

// ---- RecordedRequest and Reply ----

std::string RecordedRequest::header(std::string_view name) const {
    const Header* h = findHeader(headers, name);
    return h ? h->value : std::string();
}

bool RecordedRequest::hasHeader(std::string_view name) const { return findHeader(headers, name) != nullptr; }

std::size_t RecordedRequest::headerCount(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(headers.begin(), headers.end(),
                                                  [&](const Header& h) { return equalsIgnoringCase(h.name, name); }));
}

// The other factories that take a body, and withStatus(), go through here; the behaviour stays
// Answer.
Reply Reply::bytes(std::string body, std::string contentType, int status) {
    Reply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}
Reply Reply::text(std::string body, int status) { return bytes(std::move(body), "text/plain; charset=utf-8", status); }
Reply Reply::json(std::string body, int status) { return bytes(std::move(body), "application/json", status); }
Reply Reply::html(std::string body, int status) { return bytes(std::move(body), "text/html; charset=utf-8", status); }
// The empty content type makes head() leave out the Content-Type header.
Reply Reply::withStatus(int status) { return bytes("", "", status); }

// Status and body are placeholders: answerHeld() supplies the reply that replaces this one in
// serve().
Reply Reply::neverAnswers() {
    Reply r;
    r.behaviour = Behaviour::NeverAnswers;
    return r;
}
Reply Reply::reset() {
    Reply r;
    r.behaviour = Behaviour::Reset;
    return r;
}
// Keeps the status, headers and body of `full` and overwrites its behaviour, so wrapping a slow
// reply makes it truncated, not both.
Reply Reply::truncatedBody(Reply full) {
    full.behaviour = Behaviour::TruncatedBody;
    return full;
}
Reply Reply::slowBody(Reply full, double realSeconds) {
    full.behaviour = Behaviour::SlowBody;
    full.slowSeconds = std::clamp(realSeconds, 0.0, kMaxSlowSeconds);
    return full;
}
Reply Reply::invalidUtf8() {
    // 0xE9 opens a three-byte sequence but a space follows, 0xFF and 0xFE never occur in UTF-8,
    // and 0xC3 needs a continuation byte where 0x28 is "(".
    return json("{\"response\": {\"statuscode\": \"200\", \"statusmessage\": \"caf\xE9 \xFF\xFE \xC3\x28\"}}");
}
Reply Reply::wrongContentType(std::string body, std::string contentType) {
    return bytes(std::move(body), std::move(contentType));
}

Reply& Reply::header(std::string name, std::string value) {
    // Appends without replacing a header of the same name, which is what lets several Set-Cookie
    // headers go out.
    headers.push_back({std::move(name), std::move(value)});
    return *this;
}

// ---- TLS identity and connections ----

struct LoopbackServer::Tls {
    SSL_CTX* context = nullptr;
    // Lets a test client be told to trust this one certificate.
    std::string certificatePem;

    Tls() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        bool ok = key && cert;
        if (ok) {
            // The field counts from zero, so 2 means X.509 version 3, the version that allows the
            // extension added below.
            X509_set_version(cert, 2);
            ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
            // Valid from an hour ago, so a small clock difference doesn't make it look not yet
            // valid, until 24 hours from now.
            X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
            X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
            X509_set_pubkey(cert, key);
            X509_NAME* name = X509_get_subject_name(cert);
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
            // Issuer and subject are the same name, as a self-signed certificate needs.
            X509_set_issuer_name(cert, name);
            X509V3_CTX ctx;
            X509V3_set_ctx_nodb(&ctx);
            X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
            // Clients match the host against these alternative names, so both the address used by
            // baseUrl() and "localhost" are listed.
            X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
            // X509_add_ext() stores its own copy, so the extension is freed straight away; freeing
            // null does nothing.
            ok = san && X509_add_ext(cert, san, -1) == 1;
            X509_EXTENSION_free(san);
            // Signing comes last because the signature covers every field set above.
            ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
        }
        if (ok) {
            BIO* bio = BIO_new(BIO_s_mem());
            PEM_write_bio_X509(bio, cert);
            char* data = nullptr;
            long n = BIO_get_mem_data(bio, &data);
            // `data` points into the BIO's own memory, so the text is copied before BIO_free().
            certificatePem.assign(data, static_cast<std::size_t>(n));
            BIO_free(bio);
            context = SSL_CTX_new(TLS_server_method());
            ok = context && SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
                 SSL_CTX_use_certificate(context, cert) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
        }
        // The context holds its own references to the certificate and key, so these are released
        // on success as well as on failure.
        X509_free(cert);
        EVP_PKEY_free(key);
        if (!ok) {
            // The destructor does not run when a constructor throws, so the context has to be
            // freed here.
            SSL_CTX_free(context);
            throw std::runtime_error("cannot make the test TLS identity");
        }
    }
    ~Tls() { SSL_CTX_free(context); }
};

// One accepted socket, plain or TLS.
class LoopbackServer::Connection {
public:
    // Does the TLS handshake inside the constructor, so it blocks the connection's own thread and
    // not the accept thread. The descriptor is borrowed: serve() closes it through closeFd(). A
    // null `tls` means plain TCP.
    Connection(int fd, SSL_CTX* tls) : fd_(fd) {
        if (!tls) return;
        ssl_ = SSL_new(tls);
        if (!ssl_ || SSL_set_fd(ssl_, fd) != 1 || SSL_accept(ssl_) != 1) {
            ERR_clear_error();
            failed_ = true;
        }
    }
    ~Connection() { SSL_free(ssl_); }
    bool failed() const { return failed_; }

    // Appends what arrives to `buffer`; false at the end of the stream or on an error.
    bool read(std::string& buffer) {
        char chunk[16 * 1024];
        long n;
        if (ssl_) {
            n = SSL_read(ssl_, chunk, sizeof chunk);
            if (n <= 0) ERR_clear_error();
        } else {
            do n = ::recv(fd_, chunk, sizeof chunk, 0);
            while (n < 0 && errno == EINTR);
        }
        // Zero is the peer's orderly end and a negative value an error; callers treat both as the
        // end of the connection.
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    bool write(std::string_view bytes) {
        // One send may take only part of the bytes, so the loop goes on with the rest until all
        // are out or a send fails.
        while (!bytes.empty()) {
            long n;
            if (ssl_) {
                n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
                if (n <= 0) ERR_clear_error();
            } else {
                do n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                while (n < 0 && errno == EINTR);
            }
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Ends the stream in order (close_notify, then FIN) so the client reads all that was sent.
    void finish() {
        // SSL_shutdown() must not be called on a session whose handshake failed.
        if (ssl_ && !failed_) {
            SSL_shutdown(ssl_);
            ERR_clear_error();
        }
        ::shutdown(fd_, SHUT_WR);
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    bool failed_ = false;
};

// ---- Server ----

LoopbackServer::LoopbackServer(Transport transport) {
    // Made before the sockets are opened, so a throw from Tls leaves no descriptor behind.
    if (transport == Transport::Tls) tls_ = std::make_unique<Tls>();
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() below writes the chosen one back
    // into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || wakeFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 128) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Saved first, because close() may change errno before the message is built.
        int err = errno;
        if (listenFd_ >= 0) ::close(listenFd_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        throw std::runtime_error(std::string("cannot listen on loopback: ") + std::strerror(err));
    }
    port_ = ntohs(addr.sin_port);
    // Started last, once the descriptors and the port are set, because the thread uses the members
    // at once.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::baseUrl() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string LoopbackServer::url(std::string_view path) const {
    // Avoids a double slash, as baseUrl() already ends in one: "/a" and "a" give the same URL.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return baseUrl() + std::string(path);
}

std::string LoopbackServer::certificatePem() const { return tls_ ? tls_->certificatePem : std::string(); }

// Creates the route when it is new and replaces an earlier standing reply; queued replies and a
// handler stay in place and still go first.
void LoopbackServer::reply(const std::string& method, const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[{method, path}].standing = std::move(reply);
}

void LoopbackServer::enqueue(const std::string& method, const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    // A route made only by enqueue() keeps the default standing reply, so it answers 404 once its
    // queue is empty.
    routes_[{method, path}].queue.push_back(std::move(reply));
}

void LoopbackServer::handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    // An empty handler counts as none in replyFor(), so setting one brings the queue and the
    // standing reply back.
    routes_[{method, path}].handler = std::move(handler);
}

void LoopbackServer::setFallback(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> LoopbackServer::requests(const std::string& method, const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : requests_)
        if (r.method == method && r.path == path) out.push_back(r);
    return out;
}

std::size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void LoopbackServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

bool LoopbackServer::waitForRequests(std::size_t n, double realSeconds) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked again on each wake-up and at the timeout. It looks at the current
    // size of requests_, so clearRequests() starts the count from zero.
    return changed_.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] { return requests_.size() >= n; });
}

std::size_t LoopbackServer::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

bool LoopbackServer::waitForHeld(std::size_t n, double realSeconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] { return held_.size() >= n; });
}

// Moves the answer into the shared Held entry and wakes the thread waiting in holdUntilAnswered().
// The entry leaves the list here, so later indexes shift down: after answering 0, the next oldest
// request is at 0.
bool LoopbackServer::answerHeld(std::size_t index, Reply reply) {
    {
        std::lock_guard lock(mutex_);
        if (index >= held_.size()) return false;
        std::shared_ptr<Held> held = held_[index];
        held_.erase(held_.begin() + static_cast<long>(index));
        held->answer = std::move(reply);
        // Tells an answer apart from a release, which sets only `done`.
        held->answered = true;
        held->done = true;
    }
    changed_.notify_all();
    return true;
}

void LoopbackServer::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        // With `done` set but not `answered`, holdUntilAnswered() returns false and serve() closes
        // the connection without a reply.
        for (auto& held : held_) held->done = true;
        held_.clear();
    }
    changed_.notify_all();
}

std::size_t LoopbackServer::inFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

std::size_t LoopbackServer::maxInFlight() const {
    std::lock_guard lock(mutex_);
    // The peak over the server's whole life; clearRequests() does not reset it.
    return maxInFlight_;
}

// Must not be called from a handler, because it joins the very thread the handler runs on.
void LoopbackServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // Set under the same mutex acceptLoop() holds when it registers a socket. A new socket
            // is therefore either already in openFds_ and shut down here, or closed by
            // acceptLoop() when it sees the flag.
            stopping_ = true;
            // Wakes every connection blocked in a read or a TLS handshake.
            for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
        }
    }
    changed_.notify_all();
    if (acceptThread_.joinable()) {
        // An eventfd takes eight-byte writes; a non-zero value makes wakeFd_ readable and ends the
        // poll in acceptLoop().
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
        acceptThread_.join();
    }
    // The accept thread has ended, so nothing adds to the list any more.
    for (std::thread& t : connections_)
        if (t.joinable()) t.join();
    // The joins above run without mutex_, since each connection thread needs it in closeFd()
    // before it can end.
    connections_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    // With -1 here and no joinable threads left, a second call, such as the destructor's after a
    // subclass has called stop(), closes nothing twice.
    listenFd_ = wakeFd_ = -1;
}

void LoopbackServer::acceptLoop() {
    blockSigpipe();
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before accepting, so a stop wins over a client that connects at the same moment.
        if (fds[1].revents) return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Turns off send coalescing, so the small pieces of a slow body leave when written.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Held over both the registration and the thread's start, so stop() can't fall between
        // them.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        // A finished thread stays in this list until stop() joins it.
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackServer::closeFd(int fd, bool reset) {
    std::lock_guard lock(mutex_);
    // Removed and closed under one lock: the system may reuse the number as soon as it is closed,
    // and stop() would then shut down an unrelated descriptor.
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    if (reset) {
        // Lingering switched on with zero seconds makes close() send a reset instead of an orderly
        // end.
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(fd);
}

// Serves as a sleep that stop() can cut short; SlowBody uses it between pieces.
bool LoopbackServer::waitFor(double realSeconds) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] { return stopping_; });
}

bool LoopbackServer::holdUntilAnswered(Reply& reply) {
    // Shared, because answerHeld() and releaseHeld() drop the list's reference while this thread
    // still reads the entry.
    auto held = std::make_shared<Held>();
    std::unique_lock lock(mutex_);
    held_.push_back(held);
    changed_.notify_all();
    changed_.wait(lock, [&] { return held->done || stopping_; });
    // After an answer or a release the entry is already off the list; after a stop it is still
    // there and is removed here.
    auto it = std::find(held_.begin(), held_.end(), held);
    if (it != held_.end()) held_.erase(it);
    // A stop takes precedence even when an answer has come in, since the socket is already shut
    // down.
    if (!held->answered || stopping_) return false;
    reply = std::move(held->answer);
    return true;
}

Reply LoopbackServer::replyFor(const RecordedRequest& request) {
    // The handler is copied under the lock and called after it is released, so it may take its
    // time or use the server's own accessors without a deadlock.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // The key uses the path without the query, so "/a?x=1" and "/a" reach the same route.
        auto it = routes_.find({request.method, request.path});
        if (it != routes_.end()) {
            Route& route = it->second;
            if (route.handler) {
                handler = route.handler;
            } else if (!route.queue.empty()) {
                Reply next = std::move(route.queue.front());
                route.queue.pop_front();
                return next;
            } else {
                return route.standing;
            }
        } else if (fallback_) {
            handler = fallback_;
        } else {
            return Reply::text("no route for " + request.method + " " + request.path, 404);
        }
    }
    return handler(request);
}

void LoopbackServer::serve(int fd) {
    blockSigpipe();
    Connection conn(fd, tls_ ? tls_->context : nullptr);
    bool reset = false;
    // Lives across requests: bytes read past the end of one request are the start of the next
    // pipelined one.
    std::string buffer;
    // Answers with an error and "Connection: close". Callers leave the loop afterwards, so a
    // refused request is never recorded or passed to a route.
    auto refuse = [&](int status) {
        Reply r = Reply::text(reasonPhrase(status), status);
        conn.write(head(r, r.body.size(), false) + r.body);
    };
    while (!conn.failed()) {
        std::size_t headEnd;
        bool eof = false;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            // Checked only while no blank line has been found; headEnd stays npos, which leads to
            // the 431 below.
            if (buffer.size() > kMaxHead) break;
            if (!conn.read(buffer)) {
                eof = true;
                break;
            }
        }
        // The client left between requests or in the middle of a head; neither gets a reply.
        if (eof) break;
        if (headEnd == std::string::npos) {
            refuse(431);
            break;
        }
        RecordedRequest request;
        bool parsed = parseHead(std::string_view(buffer).substr(0, headEnd), request);
        // The 4 covers the blank line's "\r\n\r\n". The request holds copies of its text, so
        // erasing the buffer leaves it intact, and what remains is the start of the body.
        buffer.erase(0, headEnd + 4);
        if (!parsed) {
            refuse(400);
            break;
        }

        // Clients that ask wait for the go-ahead before they send a body.
        if (containsToken(request.header("Expect"), "100-continue") && buffer.empty() &&
            !conn.write("HTTP/1.1 100 Continue\r\n\r\n"))
            break;

        bool bad = false;
        // Chunked encoding wins when Content-Length is sent too. With neither header the body is
        // empty.
        if (containsToken(request.header("Transfer-Encoding"), "chunked")) {
            std::size_t consumed = 0;
            Parse state;
            while ((state = dechunk(buffer, request.body, consumed)) == Parse::NeedMore)
                if (!conn.read(buffer)) {
                    eof = true;
                    break;
                }
            // When the stream ends early the state is still NeedMore, so the request is dropped as
            // cut off and not refused with 400.
            bad = state == Parse::Bad;
            if (state == Parse::Done) buffer.erase(0, consumed);
        } else if (request.hasHeader("Content-Length")) {
            std::string text = request.header("Content-Length");
            // At most ten characters, all digits, so std::stoull() below can't throw. "67108865",
            // one byte over kMaxBody, passes this test and is refused by the next.
            bad = text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos;
            std::size_t length = bad ? 0 : std::stoull(text);
            bad = bad || length > kMaxBody;
            while (!bad && buffer.size() < length)
                if (!conn.read(buffer)) {
                    eof = true;
                    break;
                }
            if (!bad && !eof) {
                request.body = buffer.substr(0, length);
                buffer.erase(0, length);
            }
        }
        if (eof) break;
        if (bad) {
            refuse(400);
            break;
        }

        std::string connection = request.header("Connection");
        // HTTP/1.1 connections stay open unless told to close; other versions close unless
        // keep-alive is asked for.
        bool keepAlive = request.version == "HTTP/1.1" ? !containsToken(connection, "close")
                                                       : containsToken(connection, "keep-alive");
        {
            std::lock_guard lock(mutex_);
            // Recorded before the reply is chosen, so a handler already finds its own request in
            // requests(), and a request that is held or reset is on record too.
            requests_.push_back(request);
            maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        }
        changed_.notify_all();

        Reply reply = replyFor(request);
        // Turns false when a held request is released or the server stops, and then nothing is
        // sent. The loop below repeats because the answer to a held request may itself be
        // NeverAnswers.
        bool open = true;
        while (open && reply.behaviour == Reply::Behaviour::NeverAnswers) open = holdUntilAnswered(reply);
        if (const Header* c = findHeader(reply.headers, "Connection"); c && containsToken(c->value, "close"))
            keepAlive = false;
        // A HEAD request still gets the length of the scripted body, but not the body.
        bool withBody = statusHasBody(reply.status) && request.method != "HEAD";
        std::string body = withBody ? reply.body : std::string();
        if (open) {
            switch (reply.behaviour) {
            case Reply::Behaviour::Reset:
                reset = true;
                open = false;
                break;
            case Reply::Behaviour::TruncatedBody: {
                // An empty body announces 16 bytes so that the reply still falls short. A body of
                // 10 bytes announces 10 and sends 5.
                std::size_t announced = reply.body.empty() ? 16 : reply.body.size();
                conn.write(head(reply, announced, false) + body.substr(0, reply.body.size() / 2));
                open = false;
                break;
            }
            case Reply::Behaviour::SlowBody: {
                open = conn.write(head(reply, reply.body.size(), keepAlive));
                // At most ten pieces, with the step rounded up: 25 bytes give a step of (25 + 9) /
                // 10 = 3 and nine sends, each after a tenth of slowSeconds. The lower bound of 1
                // prevents a division by zero for an empty body.
                std::size_t pieces = std::min<std::size_t>(10, std::max<std::size_t>(body.size(), 1));
                std::size_t step = (body.size() + pieces - 1) / pieces;
                for (std::size_t at = 0; open && at < body.size(); at += step)
                    open = waitFor(reply.slowSeconds / static_cast<double>(pieces)) &&
                           conn.write(std::string_view(body).substr(at, step));
                break;
            }
            default:
                open = conn.write(head(reply, reply.body.size(), keepAlive) + body);
                break;
            }
        }
        {
            std::lock_guard lock(mutex_);
            // Reached whether or not a reply was sent, because the breaks above leave only the
            // switch; each increment is thus matched.
            --inFlight_;
        }
        changed_.notify_all();
        if (!open || !keepAlive) break;
    }
    // Skipped for a reset, where an orderly end sent first would hide the reset from the client.
    if (!reset) conn.finish();
    closeFd(fd, reset);
}

}  // namespace testsupport
