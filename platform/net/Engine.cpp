#include "platform/net/Engine.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/SentRequests.h"
#include "platform/net/URLError.h"
#include "platform/net/UrlParts.h"

#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace net {

namespace {
constexpr int kMaxRedirects = 16;
// A safety net for connections that never complete; the request's own time-out (on the clock)
// normally ends a load long before.
constexpr long kConnectSafetySeconds = 300;

struct Transfer {
    Engine::TransferId id = 0;
    URLRequest request;   // the current hop
    Engine::Callbacks cb;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    int hops = 0;
    // The current hop's answer.
    long status = 0;
    std::vector<std::string> lines;
    bool redirecting = false;
    bool responded = false;
    std::string location;
    char errorText[CURL_ERROR_SIZE] = {};

    void releaseHandle(CURLM* multi) {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        curl_slist_free_all(headers);
        headers = nullptr;
    }
};

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

fnd::ErrorRef errorFor(CURLcode rc, const std::string& url, const char* detail) {
    long code = kURLErrorUnknown;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: code = kURLErrorCannotFindHost; break;
    case CURLE_COULDNT_CONNECT: code = kURLErrorCannotConnectToHost; break;
    case CURLE_OPERATION_TIMEDOUT: code = kURLErrorTimedOut; break;
    case CURLE_PEER_FAILED_VERIFICATION: code = kURLErrorServerCertificateUntrusted; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CACERT_BADFILE: code = kURLErrorSecureConnectionFailed; break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: code = kURLErrorNetworkConnectionLost; break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: code = kURLErrorBadServerResponse; break;
    case CURLE_URL_MALFORMAT: code = kURLErrorBadURL; break;
    case CURLE_UNSUPPORTED_PROTOCOL: code = kURLErrorUnsupportedURL; break;
    default: break;
    }
    std::string text = detail && *detail ? detail : curl_easy_strerror(rc);
    return makeURLError(code, url, text);
}

std::string_view withoutLineEnd(const char* buf, std::size_t len) {
    std::string_view line(buf, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

long statusOf(std::string_view statusLine) {
    // "HTTP/1.1 200 OK" or "HTTP/2 200"
    auto sp = statusLine.find(' ');
    if (sp == std::string_view::npos) return 0;
    long status = 0;
    for (std::size_t i = sp + 1; i < statusLine.size() && statusLine[i] >= '0' && statusLine[i] <= '9'; ++i)
        status = status * 10 + (statusLine[i] - '0');
    return status;
}

std::vector<std::string> setCookieValues(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        auto colon = line.find(':');
        if (colon == std::string::npos || !equalsIgnoringCase(std::string_view(line).substr(0, colon), "Set-Cookie")) continue;
        auto start = line.find_first_not_of(" \t", colon + 1);
        out.push_back(start == std::string::npos ? std::string() : line.substr(start));
    }
    return out;
}

// The end of one answer head: keep its cookies, then either follow its redirect or hand it over.
void headComplete(Transfer& t) {
    if (t.request.HTTPShouldHandleCookies())
        CookieStorage::shared().setCookiesFromResponse(setCookieValues(t.lines), t.request.url(), t.request.mainDocumentURL());
    if (isRedirect(t.status)) {
        for (const auto& line : t.lines) {
            auto colon = line.find(':');
            if (colon != std::string::npos && equalsIgnoringCase(std::string_view(line).substr(0, colon), "Location")) {
                auto start = line.find_first_not_of(" \t", colon + 1);
                if (start != std::string::npos) t.location = resolveUrl(t.request.url(), line.substr(start));
                break;
            }
        }
        if (!t.location.empty()) {
            t.redirecting = true;
            return;
        }
    }
    t.responded = true;
    if (t.cb.response) t.cb.response(std::make_shared<HTTPURLResponse>(t.request.url(), t.status, t.lines));
}

// Exceptions never leave these: a failure becomes a short count, which ends the transfer.
std::size_t onHeader(char* buf, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    try {
        std::string_view line = withoutLineEnd(buf, len);
        if (line.rfind("HTTP/", 0) == 0) {
            t.lines.clear();
            t.status = statusOf(line);
        } else if (line.empty()) {
            if (t.status >= 200 || t.status < 100) headComplete(t);   // interim 1xx heads are skipped
        } else if ((line.front() == ' ' || line.front() == '\t') && !t.lines.empty()) {
            t.lines.back() += " ";
            t.lines.back() += std::string(line.substr(line.find_first_not_of(" \t")));
        } else {
            t.lines.emplace_back(line);
        }
        return len;
    } catch (...) {
        return 0;
    }
}

std::size_t onBody(char* buf, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    if (t.redirecting) return len;   // the body of a redirect is not wanted
    try {
        if (t.cb.data) t.cb.data(buf, len);
        return len;
    } catch (...) {
        return 0;
    }
}
}  // namespace

struct Engine::State {
    struct Command {
        TransferId id = 0;
        std::unique_ptr<Transfer> add;   // null: abort `id`
    };

    std::mutex mutex;
    std::deque<Command> commands;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::atomic<TransferId> nextId{1};
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> transfers;   // network thread only
    std::thread thread;

    void run();
    void startHop(std::unique_ptr<Transfer> t);
    void finishHop(Transfer& t, CURLcode rc);
    void finish(TransferId id, fnd::ErrorRef error);
};

HeaderFields Engine::outgoingHeaders(const URLRequest& request) {
    HeaderFields out = request.allHTTPHeaderFields();
    // A request that names its own "Cookie" gets exactly that one; the store adds nothing.
    if (request.HTTPShouldHandleCookies() && !out.contains("Cookie")) {
        HeaderFields stored = CookieStorage::requestHeaderFields(CookieStorage::shared().cookiesForURL(request.url()));
        if (stored.contains("Cookie")) out.set("Cookie", stored.value("Cookie"));
    }
    return out;
}

void Engine::State::startHop(std::unique_ptr<Transfer> t) {
    const TransferId id = t->id;
    if (auto refused = transportRefusal(t->request.url())) {
        transfers.emplace(id, std::move(t));
        finish(id, refused);
        return;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        transfers.emplace(id, std::move(t));
        finish(id, makeURLError(kURLErrorUnknown, transfers[id]->request.url(), "no transfer handle"));
        return;
    }
    t->easy = easy;
    t->status = 0;
    t->lines.clear();
    t->redirecting = t->responded = false;
    t->location.clear();
    const URLRequest& r = t->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSafetySeconds);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    // Loopback servers are reached directly, whatever proxy the environment names.
    if (UrlParts::parse(r.url()).isLoopbackHost()) curl_easy_setopt(easy, CURLOPT_PROXY, "");

    const std::string& method = r.HTTPMethod();
    // A request that must not be sent twice never rides a reused connection: libcurl silently
    // resends a request whose reused connection dies before the answer starts, and the server may
    // already have acted on the first copy (a payment, say).
    const bool idempotent = method == "GET" || method == "HEAD" || method == "OPTIONS" ||
                            method == "PUT" || method == "DELETE" || method == "TRACE";
    if (!idempotent) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        // Its connection is closed after the answer as well: no other POST may use it, and idle
        // ones left open made each command's round trip about twice as long.
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    const bool hasBody = method != "GET" && method != "HEAD" && !r.HTTPBody().empty();
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST" || hasBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.HTTPBody().size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, r.HTTPBody().empty() ? "" : reinterpret_cast<const char*>(r.HTTPBody().data()));
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    HeaderFields fields = Engine::outgoingHeaders(r);
    for (const auto& [name, value] : fields.fields()) {
        // "Name;" is how an empty value goes out (a bare "Name:" would remove the field).
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    if (!fields.contains("Expect")) t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    try {
        detail::reportSent({method, r.url(), fields, hasBody || method == "POST" ? r.HTTPBody() : fnd::Bytes()});
    } catch (...) {
        // A watcher that throws must not take the network thread down.
    }

    Transfer* raw = t.get();
    transfers[id] = std::move(t);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        raw->releaseHandle(multi);
        finish(id, makeURLError(kURLErrorUnknown, raw->request.url(), "transfer not accepted"));
    }
}

void Engine::State::finish(TransferId id, fnd::ErrorRef error) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    t->releaseHandle(multi);
    detail::transferEnded();
    try {
        if (t->cb.done) t->cb.done(std::move(error));
    } catch (...) {
        // A throwing completion must not take the network thread down.
    }
}

void Engine::State::finishHop(Transfer& t, CURLcode rc) {
    const TransferId id = t.id;
    if (rc != CURLE_OK) {
        finish(id, errorFor(rc, t.request.url(), t.errorText));
        return;
    }
    if (!t.redirecting) {
        finish(id, t.responded ? nullptr : makeURLError(kURLErrorBadServerResponse, t.request.url()));
        return;
    }
    if (++t.hops > kMaxRedirects) {
        finish(id, makeURLError(kURLErrorHTTPTooManyRedirects, t.request.url()));
        return;
    }
    // The next hop: 303, and 301/302 after a POST, become a GET without a body; 307 and 308 keep
    // the method and body.
    URLRequest next = t.request;
    const std::string& method = t.request.HTTPMethod();
    if ((t.status == 303 && method != "HEAD") || ((t.status == 301 || t.status == 302) && method == "POST")) {
        next.setHTTPMethod("GET");
        next.setHTTPBody(fnd::Bytes());
        next.removeValue("Content-Type");
        next.removeValue("Content-Length");
    }
    // Credentials the caller wrote for one origin do not travel to another.
    if (UrlParts::parse(t.location).origin() != UrlParts::parse(t.request.url()).origin()) {
        next.removeValue("Cookie");
        next.removeValue("Authorization");
    }
    next.setURL(t.location);
    auto it = transfers.find(id);
    std::unique_ptr<Transfer> owned = std::move(it->second);
    transfers.erase(it);
    owned->releaseHandle(multi);
    owned->request = std::move(next);
    startHop(std::move(owned));
}

void Engine::State::run() {
    for (;;) {
        std::deque<Command> batch;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
            batch.swap(commands);
        }
        for (auto& cmd : batch) {
            if (cmd.add) {
                startHop(std::move(cmd.add));
            } else if (auto it = transfers.find(cmd.id); it != transfers.end()) {
                std::unique_ptr<Transfer> t = std::move(it->second);
                transfers.erase(it);
                t->releaseHandle(multi);
                detail::transferEnded();
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (t) finishHop(*t, msg->data.result);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

Engine::Engine() : state_(std::make_unique<State>()) {
    // The library is set up on the network thread itself, so the per-thread state that set-up
    // leaves behind ends with that thread rather than with whichever thread loaded first.
    std::promise<void> ready;
    auto started = ready.get_future();
    state_->thread = std::thread([s = state_.get(), &ready] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s->multi = curl_multi_init();
        ready.set_value();
        s->run();
        for (auto& [id, t] : s->transfers) t->releaseHandle(s->multi);
        s->transfers.clear();
        curl_multi_cleanup(s->multi);
    });
    started.wait();
}

Engine::~Engine() {
    {
        // Woken under the lock: the thread cannot clean the multi handle up before this returns.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        curl_multi_wakeup(state_->multi);
    }
    if (state_->thread.joinable()) state_->thread.join();
    state_->commands.clear();
}

Engine& Engine::shared() {
    static Engine engine;
    return engine;
}

Engine::TransferId Engine::add(const URLRequest& request, Callbacks callbacks) {
    auto t = std::make_unique<Transfer>();
    t->id = state_->nextId++;
    t->request = request;
    t->cb = std::move(callbacks);
    const TransferId id = t->id;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->stopping) return id;
        detail::transferStarted();
        state_->commands.push_back({id, std::move(t)});
        curl_multi_wakeup(state_->multi);
    }
    return id;
}

void Engine::abort(TransferId id) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->stopping) return;
        state_->commands.push_back({id, nullptr});
        curl_multi_wakeup(state_->multi);
    }
}

}  // namespace net
