/*
 * Runs a web page in a tab of the shared browser and answers the requests that the tab pauses
 * through the program's own HTTP layer. A load begins in load or loadData, which attach a session
 * and send Page.navigate; the document request then comes back as an event to requestPaused, goes
 * out through fetch, and returns to the tab through fetched and answer or fail. The navigated
 * handler marks the load as committed and loadFinished reports its end to the client. takeCookies
 * runs before a request and giveCookies after its answer, so that the HTTP store and the browser's
 * jar agree through a mirror shared by the pages. Callbacks hold the page weakly and compare
 * request ids, load ids or the browser's generation, because an answer can arrive after its load
 * was replaced.
 */
#include "platform/web/Page.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/HeaderFields.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <set>
#include <tuple>

namespace web {

namespace {

Browser& browser() { return Browser::shared(); }

std::string schemeOf(const std::string& url) {
    std::size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = fnd::text::lowercase(url.substr(0, colon));
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    return scheme;
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }
// Schemes the browser shows itself without a request: they are neither fetched nor opened elsewhere.
bool isLocalScheme(const std::string& scheme) {
    return scheme == "about" || scheme == "data" || scheme == "blob" || scheme == "javascript" || scheme.empty();
}

// With no '#', find returns npos and substr gives the whole URL back.
std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

NavigationType typeOfReason(const std::string& reason) {
    if (reason == "anchorClick") return NavigationType::LinkClicked;
    if (reason == "formSubmissionGet" || reason == "formSubmissionPost") return NavigationType::FormSubmitted;
    if (reason == "reload") return NavigationType::Reload;
    // Matches the word anywhere in the reason, so the different history reasons all count as back
    // or forward.
    if (reason.find("history") != std::string::npos) return NavigationType::BackForward;
    return NavigationType::Other;
}

// The request the page made, as the HTTP layer sends it: the browser's own cookie header goes,
// the store's cookies come instead, and the layer frames the body itself.
net::URLRequest requestOf(const fnd::Value& paused, const std::string& mainDocumentURL) {
    fnd::Value r = paused["request"];
    // The protocol gives the fragment apart from the URL; it is joined again so the client sees
    // the full address.
    net::URLRequest request(r["url"].str() + r["urlFragment"].str());
    request.setHTTPMethod(r["method"].isString() ? r["method"].str() : "GET");
    static const char* const dropped[] = {"Cookie", "Accept-Encoding", "Connection", "Host", "Content-Length"};
    for (auto& [name, value] : r["headers"].entries()) {
        bool drop = false;
        // Header names are compared without case, so "cookie" is dropped just like "Cookie".
        for (const char* d : dropped) drop = drop || net::equalsIgnoringCase(name, d);
        if (!drop) request.setValue(value.stringValue(), name);
    }
    if (r["postData"].isString()) request.setHTTPBody(r["postData"].str());
    if (!mainDocumentURL.empty()) request.setMainDocumentURL(mainDocumentURL);
    return request;
}

// Turns an error of the HTTP layer into a reason name that Fetch.failRequest accepts. A null
// error, which fetched passes when a load ended with no response, gives the general "Failed".
const char* failureReason(const fnd::ErrorRef& error) {
    if (!error) return "Failed";
    switch (error->code) {
    case net::kURLErrorTimedOut: return "TimedOut";
    case net::kURLErrorCannotConnectToHost: return "ConnectionRefused";
    case net::kURLErrorCannotFindHost: return "NameNotResolved";
    case net::kURLErrorCancelled: return "Aborted";
    default: return "Failed";
    }
}

// The cookies last put into the browser (or read from it): what its jar holds as far as we know.
struct MirroredCookie {
    std::string name, value, domain, path;
    // The value takes part in equality, so a cookie whose value changed is not found in the mirror
    // and gets copied across; sameKey leaves the value out, so the same change does not count as a
    // removal.
    bool operator==(const MirroredCookie& o) const {
        return name == o.name && domain == o.domain && path == o.path && value == o.value;
    }
    bool operator<(const MirroredCookie& o) const {
        return std::tie(name, domain, path, value) < std::tie(o.name, o.domain, o.path, o.value);
    }
};
// Global because the pages share one browser and so one jar. It is valid only for the browser run
// named by gMirrorGeneration.
std::set<MirroredCookie> gMirror;
std::uint64_t gMirrorGeneration = 0;
// Counts the changes put into the browser: a jar read before one of them is out of date.
std::uint64_t gMirrorChanges = 0;
// The store's emptied count as last seen; takeCookies compares it with the current one to notice
// that the store was cleared.
std::uint64_t gStoreEmptied = 0;

bool sameKey(const MirroredCookie& a, const MirroredCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// The mirrored cookies of which `now` has no cookie of the same name, domain and path.
std::vector<MirroredCookie> goneFromMirror(const std::set<MirroredCookie>& now) {
    // If the mirror holds a=1 and b=1 and the new set holds only a=2 for the same domain and path,
    // just b is returned: a still exists under its key.
    std::vector<MirroredCookie> gone;
    for (const MirroredCookie& m : gMirror)
        if (std::none_of(now.begin(), now.end(), [&](const MirroredCookie& c) { return sameKey(c, m); }))
            gone.push_back(m);
    return gone;
}

// Wraps a script so that it yields a string in every case: null, undefined, an exception and an
// overlong result become ''. Writing the script as JSON makes it a quoted literal, so its quotes
// and line breaks cannot end the wrapper early. The length here counts JavaScript's UTF-16 units,
// so evaluate checks the size again in bytes.
std::string expressionFor(const std::string& script) {
    // Indirect eval runs the text as a global script, so its function declarations stay in the page.
    return "(function(){try{var v=(0,eval)(" + fnd::json::write(fnd::Value(script)) +
           ");if(v===undefined||v===null)return '';var s=String(v);return s.length>" +
           std::to_string(Page::kMaxScriptResultBytes) + "?'':s;}catch(e){return '';}})()";
}

}  // namespace

// Collects one request's answer; the connection calls it on the main queue, and not at all once
// cancelled.
class Page::Fetch : public net::URLConnectionDelegate {
public:
    using Done = std::function<void(net::HTTPURLResponseRef, fnd::Bytes, fnd::ErrorRef)>;
    explicit Fetch(Done done) : done_(std::move(done)) {}
    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponseRef& response) override {
        response_ = response;
    }
    void connectionDidReceiveData(net::URLConnection&, const fnd::Bytes& data) override {
        body_.insert(body_.end(), data.begin(), data.end());
    }
    void connectionDidFailWithError(net::URLConnection&, const fnd::ErrorRef& error) override {
        // The callback is moved into a local first, because it erases this connection from the
        // page's fetches_ and must not depend on the members of this object while it runs.
        Done done = std::move(done_);
        if (done) done(nullptr, {}, error);
    }
    void connectionDidFinishLoading(net::URLConnection&) override {
        Done done = std::move(done_);
        // Success carries a null error; the body was gathered piece by piece and is handed over
        // whole.
        if (done) done(response_, std::move(body_), nullptr);
    }

private:
    Done done_;
    net::HTTPURLResponseRef response_;
    fnd::Bytes body_;
};

// The page has to live in a shared_ptr, since its callbacks are built on weak_from_this.
std::shared_ptr<Page> Page::create(std::weak_ptr<PageClient> client) {
    return std::shared_ptr<Page>(new Page(std::move(client)));
}

Page::Page(std::weak_ptr<PageClient> client) : client_(std::move(client)) { browser().start(); }

Page::~Page() {
    for (auto& [id, connection] : fetches_) connection->cancel();
    // Session and target ids mean something only to the browser run that gave them out. After a
    // restart there is no tab of ours to close, and the old ids must not be sent to the new
    // browser.
    if (!sessionId_.empty() && generation_ == browser().generation()) {
        browser().removeSessionHandler(sessionId_);
        browser().call("Target.closeTarget", fnd::Value::dictionary({{"targetId", targetId_}}), "");
    }
}

// Runs a task on a later turn of the main loop, so the client is not called back from inside its
// own call to load or stop. The task is dropped if the page is gone by then.
void Page::post(std::function<void(Page&)> task) {
    std::weak_ptr<Page> weak = weak_from_this();
    fnd::RunLoop::main().post([weak, task = std::move(task)] {
        if (auto page = weak.lock()) task(*page);
    });
}

// Sends to this page's session without waiting for the answer. Steps whose result is needed before
// going on use callSync instead.
void Page::send(const std::string& method, fnd::Value params, Browser::Callback callback) {
    browser().call(method, std::move(params), sessionId_, std::move(callback));
}

// Makes sure there is a live, configured tab, and returns false if one cannot be had. A session
// counts only if it belongs to the present browser run and that browser is running; otherwise a
// new target is made, so the document of the earlier tab is not carried over.
bool Page::attach(bool forScript) {
    if (!sessionId_.empty() && generation_ == browser().generation() && browser().running()) return true;
    detach();
    // A browser still starting on a busy machine may take longer than a script may wait.
    double bound = forScript ? kScriptWaitSeconds : kAttachWaitSeconds;
    auto created = browser().callSync("Target.createTarget", fnd::Value::dictionary({{"url", "about:blank"}}), "",
                                      bound);
    if (!created.ok()) return false;
    std::string target = created.result["targetId"].str();
    // The flattened mode lets messages of the session share the browser's connection, marked by
    // the session id.
    auto attached = browser().callSync(
        "Target.attachToTarget", fnd::Value::dictionary({{"targetId", target}, {"flatten", true}}), "", bound);
    if (!attached.ok() || !attached.result["sessionId"].isString()) return false;
    // The target id also serves as the id of the main frame: the event handlers compare frameId
    // with it to tell the main frame from subframes.
    targetId_ = target;
    sessionId_ = attached.result["sessionId"].str();
    generation_ = browser().generation();
    std::weak_ptr<Page> weak = weak_from_this();
    // Installed before configure, because enabling the domains there can already bring events.
    browser().setSessionHandler(sessionId_, [weak](const std::string& method, const fnd::Value& params) {
        if (auto page = weak.lock()) page->handle(method, params);
    });
    // Registered once for the life of the page, while sessions may come and go; browserEnded works
    // out for itself whether the present session is affected.
    if (!terminationToken_)
        terminationToken_ = browser().addTerminationObserver([weak] {
            if (auto page = weak.lock()) page->browserEnded();
        });
    // A half-configured tab would let requests past the HTTP layer, so a failure forgets the
    // session and the next attach starts anew.
    if (configure(bound)) return true;
    detach();
    return false;
}

// Forgets the session on this side only. The load, the frames and the running fetches stay as they
// are; browserEnded is what winds those up.
void Page::detach() {
    if (!sessionId_.empty()) browser().removeSessionHandler(sessionId_);
    sessionId_.clear();
    targetId_.clear();
}

bool Page::configure(double bound) {
    // The domains answer from different processes: a navigation sent before the page's domain
    // has answered could commit unseen.
    auto enabled = [&](const char* method, fnd::Value params) {
        // Waits for each domain in turn, up to the bound. The "*" pattern given to Fetch.enable
        // makes the browser pause its requests until answer or fail settles them.
        return browser().callSync(method, std::move(params), sessionId_, bound).ok();
    };
    if (!enabled("Page.enable", fnd::Value::dictionary()) ||
        !enabled("Fetch.enable", fnd::Value::dictionary({{"patterns", fnd::Value::array({fnd::Value::dictionary(
                                                                          {{"urlPattern", "*"}})})}})) ||
        !enabled("Network.enable", fnd::Value::dictionary()))
        return false;
    // The HTTP layer's URL cache is the one cache: the browser keeps none of its own.
    send("Network.setCacheDisabled", fnd::Value::dictionary({{"cacheDisabled", true}}));
    // A new tab knows nothing of earlier settings. Clearing the flag gets the unchanged values
    // past the early return in setMetrics.
    metricsSent_ = false;
    setMetrics(width_, height_, scale_, fitsWidth_);
    if (!userAgent_.empty()) setUserAgent(userAgent_);
    return true;
}

// Keeps the values even when no tab is attached, so that configure can send them later. With a
// tab, unchanged values are not sent twice.
void Page::setMetrics(double width, double height, double scale, bool fitsWidth) {
    if (metricsSent_ && width == width_ && height == height_ && scale == scale_ && fitsWidth == fitsWidth_) return;
    width_ = width;
    height_ = height;
    scale_ = scale;
    fitsWidth_ = fitsWidth;
    if (sessionId_.empty()) return;
    metricsSent_ = true;
    // The protocol wants whole pixels: 320.5 becomes 321, and 0.2 rounds to 0 and is raised to 1.
    // A scale of zero or less is sent as 1.0.
    long w = std::max(1L, std::lround(width)), h = std::max(1L, std::lround(height));
    send("Emulation.setDeviceMetricsOverride",
         fnd::Value::dictionary({{"width", w}, {"height", h}, {"deviceScaleFactor", scale > 0 ? scale : 1.0},
                                 {"mobile", fitsWidth}}));
}

void Page::setUserAgent(const std::string& userAgent) {
    userAgent_ = userAgent;
    // The string is kept for the next configure when there is no tab yet; an empty one sends no
    // override.
    if (sessionId_.empty() || userAgent.empty()) return;
    send("Emulation.setUserAgentOverride", fnd::Value::dictionary({{"userAgent", userAgent}}));
}

// ---- Loads ----

void Page::beginMain(const net::URLRequest& request, bool own) {
    // Ending the old load first puts its failure in the run loop ahead of the new load's start, so
    // the client sees them in that order.
    cancelMain();
    Load load;
    // The id lets the posted task below see whether its load is still the current one; if the load
    // has ended or been replaced, the task stays silent.
    load.id = ++nextLoad_;
    load.request = request;
    load.own = own;
    main_ = std::move(load);
    std::uint64_t id = main_->id;
    post([id](Page& page) {
        if (!page.main_ || page.main_->id != id) return;
        // Set only when the client is about to hear of the start. failMain, cancelMain and
        // loadFinished read it to keep start and end reports in pairs.
        page.main_->started = true;
        if (auto c = page.client()) c->pageDidStartLoad();
    });
}

void Page::cancelMain() {
    if (!main_) return;
    // Moved out before the connection is cancelled, so code reached from here on finds no current
    // load.
    Load old = std::move(*main_);
    main_.reset();
    // The id stays empty until the browser has paused the document request; before that there is
    // nothing to cancel or refuse.
    if (!old.requestId.empty()) {
        if (auto it = fetches_.find(old.requestId); it != fetches_.end()) {
            it->second->cancel();
            fetches_.erase(it);
        }
        fail(old.requestId, "Aborted");
    }
    // A load cancelled before its start was reported ends without a word to the client, since its
    // posted start will not fire either.
    if (old.started) {
        std::string url = old.request.url();
        post([url](Page& page) {
            if (auto c = page.client()) c->pageDidFailLoad(net::makeURLError(net::kURLErrorCancelled, url));
        });
    }
}

void Page::failMain(const fnd::ErrorRef& error) {
    if (!main_) return;
    bool started = main_->started;
    // Cleared before the client hears of it, because the client may begin another load from inside
    // the callback and that one must not be wiped out.
    main_.reset();
    // A load that never reported its start has nothing to fail yet: it reports both in order.
    if (started) {
        if (auto c = client()) c->pageDidFailLoad(error);
    } else {
        post([error](Page& page) {
            if (auto c = page.client()) {
                c->pageDidStartLoad();
                c->pageDidFailLoad(error);
            }
        });
    }
}

void Page::load(const net::URLRequest& request) {
    // The own flag marks a load the program asked for: requestPaused then uses this request and
    // does not ask the client for leave.
    beginMain(request, true);
    if (!attach()) {
        failMain(net::makeURLError(net::kURLErrorCannotConnectToHost, request.url(), "the web engine is not running"));
        return;
    }
    std::string scheme = schemeOf(request.url());
    // Of the schemes without a request only "about" is let through here. "mailto:x" fails as an
    // unsupported URL, while text with no scheme fails as a bad one.
    if (!isWebScheme(scheme) && scheme != "about") {
        failMain(net::makeURLError(scheme.empty() ? net::kURLErrorBadURL : net::kURLErrorUnsupportedURL, request.url()));
        return;
    }
    // Only the URL goes to the browser. The method, headers and body are kept in main_ and used
    // when requestPaused sees the document request come back.
    send("Page.navigate", fnd::Value::dictionary({{"url", request.url()}}));
}

void Page::loadData(const fnd::Bytes& data, const std::string& mimeType, const std::string& encoding,
                    const std::optional<std::string>& baseURL) {
    std::string type = mimeType.empty() ? "text/html" : mimeType;
    if (!encoding.empty()) type += ";charset=" + encoding;
    // The base URL stands as the load's request, so that navigated can show it in place of the
    // inline data URL. The content is set afterwards, because beginMain makes a fresh Load.
    beginMain(net::URLRequest(baseURL.value_or("about:blank")), true);
    main_->content = data;
    main_->contentType = type;
    if (!attach()) {
        failMain(net::makeURLError(net::kURLErrorCannotConnectToHost, main_->request.url(), "the web engine is not running"));
        return;
    }
    std::string url;
    // With a web base URL the browser navigates there, and requestPaused answers that request with
    // the given content, so nothing is fetched and the document gets the base's address and
    // origin.
    if (baseURL && isWebScheme(schemeOf(*baseURL))) {
        url = *baseURL;
    } else {
        // Without a page to stand at, the document is given inline; it shows as "about:blank".
        url = "data:" + type + ";base64," + fnd::crypto::base64Encode(data);
    }
    send("Page.navigate", fnd::Value::dictionary({{"url", url}}));
}

void Page::stop() {
    cancelMain();
    // The list is emptied first, so that fetched ignores an answer arriving late for one of these
    // frames. Each listed frame had its start reported and so gets one failure.
    auto frames = std::move(frames_);
    frames_.clear();
    for (const std::string& rid : frames) {
        if (auto it = fetches_.find(rid); it != fetches_.end()) {
            it->second->cancel();
            fetches_.erase(it);
        }
        fail(rid, "Aborted");
        post([](Page& page) {
            if (auto c = page.client()) c->pageDidFailLoad(net::makeURLError(net::kURLErrorCancelled, page.committedURL_));
        });
    }
    if (!sessionId_.empty()) send("Page.stopLoading", fnd::Value::dictionary());
}

// ---- Protocol events ----

void Page::handle(const std::string& method, const fnd::Value& params) {
    if (method == "Fetch.requestPaused") requestPaused(params);
    else if (method == "Page.frameRequestedNavigation") requestedNavigation(params);
    else if (method == "Page.frameStartedNavigating") startedNavigating(params);
    else if (method == "Page.frameNavigated") navigated(params);
    else if (method == "Page.navigatedWithinDocument") {
        // A move within the document, such as to a fragment, makes no request and no load; only
        // the address changes.
        if (params["frameId"].str() == targetId_) committedURL_ = params["url"].str();
    } else if (method == "Page.loadEventFired") loadFinished();
    else if (method == "Page.javascriptDialogOpening") dialogOpening(params);
    else if (method == "Page.windowOpen") {
        // A new window loads in this page, asked like the link it came from.
        std::string url = params["url"].str();
        // Noted for the main frame, so that requestPaused asks the client about this navigation as
        // a clicked link.
        frameNavigation_[targetId_] = NavigationType::LinkClicked;
        if (isWebScheme(schemeOf(url))) send("Page.navigate", fnd::Value::dictionary({{"url", url}}));
        else requestedNavigation(fnd::Value::dictionary({{"frameId", targetId_}, {"reason", "anchorClick"}, {"url", url}}));
    } else if (method == "Inspector.targetCrashed" || method == "Target.detachedFromTarget") {
        // The session goes first: browserEnded returns early while a session of a running browser
        // is still held.
        detach();
        browserEnded();
    }
}

// Takes the browser's notice that a frame wants to go somewhere. For web and local schemes it only
// notes why, and requestPaused picks that up when the document request arrives; other schemes go
// to the client now.
void Page::requestedNavigation(const fnd::Value& params) {
    std::string frameId = params["frameId"].str();
    std::string url = params["url"].str();
    NavigationType type = typeOfReason(params["reason"].str());
    std::string scheme = schemeOf(url);
    if (isWebScheme(scheme) || isLocalScheme(scheme)) {
        frameNavigation_[frameId] = type;
        return;
    }
    // Another application's URL: never fetched; the client may have it opened.
    auto c = client();
    if (!c) return;
    net::URLRequest request(url);
    // A subframe's request names the page it sits in; a main frame's request is its own main
    // document.
    if (frameId != targetId_) request.setMainDocumentURL(committedURL_);
    if (c->pageShouldStartLoad(request, type)) c->pageOpenExternalURL(url);
}

// Refines the noted type. Reload and history moves replace what was noted, while other kinds fill
// in Other only if nothing is there, so a link click noted by requestedNavigation is kept.
void Page::startedNavigating(const fnd::Value& params) {
    std::string frameId = params["frameId"].str();
    std::string kind = params["navigationType"].str();
    if (kind == "reload" || kind == "reloadBypassingCache") {
        // Reloading a main document that came from a POST would send the form again, so the client
        // is told of a resubmission rather than a plain reload.
        bool post = frameId == targetId_ && net::equalsIgnoringCase(committedRequest_.HTTPMethod(), "POST");
        frameNavigation_[frameId] = post ? NavigationType::FormResubmitted : NavigationType::Reload;
    } else if (kind.find("history") != std::string::npos) {
        frameNavigation_[frameId] = NavigationType::BackForward;
    } else if (!frameNavigation_.count(frameId)) {
        frameNavigation_[frameId] = NavigationType::Other;
    }
}

// Decides what happens to a paused request, which the browser holds until it is settled. Resources
// are fetched without asking, the program's own load uses its stored request, and other documents
// need the client's consent. Frames and main documents are then tracked apart, in frames_ and
// main_.
void Page::requestPaused(const fnd::Value& params) {
    std::string rid = params["requestId"].str();
    std::string frameId = params["frameId"].str();
    bool document = params["resourceType"].str() == "Document";
    bool mainFrame = frameId == targetId_;
    fnd::Value r = params["request"];
    std::string url = r["url"].str() + r["urlFragment"].str();

    if (!document) {
        // The phone's web view asks for no icon; the servers would see a request the page never made.
        if (params["resourceType"].str() == "Other" && r["url"].str().size() > 12 &&
            fnd::text::hasSuffix(withoutFragment(r["url"].str()), "/favicon.ico")) {
            fail(rid, "Failed");
            return;
        }
        fetch(rid, requestOf(params, committedURL_), false, false);
        return;
    }

    bool redirect = params["redirectedRequestId"].isString();
    // The first document request after load or loadData belongs to that load. Once it has an id,
    // or if the request is a redirect, the paths below apply.
    if (mainFrame && main_ && main_->own && main_->requestId.empty() && !redirect) {
        main_->requestId = rid;
        if (main_->content) {
            Answer a;
            a.headers = {{"Content-Type", main_->contentType}};
            a.body = *main_->content;
            answer(rid, a);
            return;
        }
        fetch(rid, main_->request, true, true);
        return;
    }

    NavigationType type = NavigationType::Other;
    if (!redirect) {
        if (auto it = frameNavigation_.find(frameId); it != frameNavigation_.end()) {
            type = it->second;
            // Used once: a noted type must not stick to the frame's next navigation. A redirect
            // does not look it up and is reported as Other.
            frameNavigation_.erase(it);
        }
    }
    net::URLRequest request = requestOf(params, mainFrame ? std::string{} : committedURL_);
    auto c = client();
    // Without a client there is nobody to refuse, so the navigation goes ahead.
    bool allowed = !c || c->pageShouldStartLoad(request, type);
    if (!allowed) {
        fail(rid, "Aborted");
        // An answer kept for the end of a redirect would otherwise stay behind when the client
        // refuses to go there.
        redirected_.erase(r["url"].str());
        // A refused redirect ends the load it was part of. A refused new navigation has begun no
        // load, so a load already under way is left alone.
        if (redirect && mainFrame && main_) failMain(net::makeURLError(net::kURLErrorCancelled, url));
        return;
    }
    if (!mainFrame) {
        // Listed until fetched or stop removes it; being in this list is what makes a frame's
        // answer still wanted.
        frames_.push_back(rid);
        post([](Page& page) {
            if (auto c = page.client()) c->pageDidStartLoad();
        });
        fetch(rid, request, true, false);
        return;
    }
    if (redirect && main_) {
        // The load goes on under the id of the redirected request, which later answers are checked
        // against.
        main_->requestId = rid;
        // The HTTP layer has already fetched the end of the redirect, so the kept answer is used
        // instead of asking the server twice.
        if (auto it = redirected_.find(r["url"].str()); it != redirected_.end()) {
            Answer a = std::move(it->second);
            redirected_.erase(it);
            answer(rid, a);
            return;
        }
    } else {
        // A navigation begun by the page itself becomes the current load here, replacing an
        // unfinished one.
        beginMain(request, false);
        main_->requestId = rid;
    }
    fetch(rid, request, true, true);
}

void Page::navigated(const fnd::Value& params) {
    fnd::Value frame = params["frame"];
    // Subframes have a parent id or another frame id; only the main frame sets the page's address
    // and origin.
    if (frame["parentId"].isString() || frame["id"].str() != targetId_) return;
    std::string url = frame["url"].str() + frame["urlFragment"].str();
    std::string origin = frame["securityOrigin"].str();
    // Only a web origin is kept; inline documents and others leave it empty.
    if (schemeOf(url) == "data" || !isWebScheme(schemeOf(origin))) origin.clear();
    if (main_) {
        // From here on evaluate and picture may call into the tab, and the load event is accepted.
        main_->committed = true;
        committedRequest_ = main_->request;
        // A document given inline shows under the URL of its request: the base URL, or
        // "about:blank".
        if (schemeOf(url) == "data") url = main_->request.url();
    } else {
        committedRequest_ = net::URLRequest(url);
    }
    committedURL_ = url;
    committedOrigin_ = origin;
}

void Page::loadFinished() {
    // Before the commit, a load event belongs to the document being left and must not finish the
    // new load.
    if (!main_ || !main_->committed) return;
    bool started = main_->started;
    main_.reset();
    auto c = client();
    if (!c) return;
    // The start posted by beginMain may still be waiting. It will find its load gone and stay
    // silent, so the start is reported here to come before the finish.
    if (!started) c->pageDidStartLoad();
    c->pageDidFinishLoad();
}

// Passes a script dialog to the client with a function for the reply. The page's script stands
// still until the reply is sent, so the client has to call it, now or later.
void Page::dialogOpening(const fnd::Value& params) {
    std::string type = params["type"].str();
    DialogType kind = type == "confirm" ? DialogType::Confirm : type == "prompt" ? DialogType::Prompt : DialogType::Alert;
    // beforeunload and unknown kinds are accepted at once: the page must never wait on them.
    auto c = client();
    std::weak_ptr<Page> weak = weak_from_this();
    std::uint64_t generation = generation_;
    auto respond = [weak, generation](bool accepted, const std::string& text) {
        auto page = weak.lock();
        // A late reply is dropped if the page is gone, has no session or moved to another browser
        // run, where the dialog no longer exists.
        if (!page || page->generation_ != generation || page->sessionId_.empty()) return;
        page->send("Page.handleJavaScriptDialog", fnd::Value::dictionary({{"accept", accepted}, {"promptText", text}}));
    };
    if (!c || (type != "alert" && type != "confirm" && type != "prompt")) {
        respond(true, "");
        return;
    }
    c->pageRunDialog(kind, params["message"].str(), params["defaultPrompt"].str(), respond);
}

void Page::browserEnded() {
    // Nothing was lost if the page still holds a session of the running browser, for instance
    // after attaching again.
    if (generation_ == browser().generation() && browser().running() && !sessionId_.empty()) return;
    detach();
    // The requests waiting for these answers ended with the tab, so the fetches, kept redirects
    // and noted types go too.
    for (auto& [id, connection] : fetches_) connection->cancel();
    fetches_.clear();
    redirected_.clear();
    frameNavigation_.clear();
    auto lost = [](const std::string& url) {
        return net::makeURLError(net::kURLErrorNetworkConnectionLost, url, "the web engine ended");
    };
    if (main_) failMain(lost(main_->request.url()));
    // One failure is reported for each unfinished frame, matching the start each of them reported.
    // The list is moved out first because the client may act on the page meanwhile.
    auto frames = std::move(frames_);
    frames_.clear();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (auto c = client()) c->pageDidFailLoad(lost(committedURL_));
}

// ---- Requests answered through the HTTP layer ----

void Page::fetch(const std::string& requestId, net::URLRequest request, bool document, bool mainFrame) {
    // Resources and frame documents name the page they belong to; only a main document goes out
    // without one.
    if (request.mainDocumentURL().empty() && !(document && mainFrame)) request.setMainDocumentURL(committedURL_);
    std::weak_ptr<Page> weak = weak_from_this();
    // The request is sent only after the browser's jar was read, so cookies that scripts have set
    // are in the store by then.
    takeCookies([weak, requestId, request, document, mainFrame] {
        auto page = weak.lock();
        if (!page) return;
        // The load may have been stopped or replaced while the cookies were read.
        if (document && mainFrame && (!page->main_ || page->main_->requestId != requestId)) return;
        auto connection = net::URLConnection::connectionWithRequest(
            request, std::make_shared<Fetch>([weak, requestId, document, mainFrame](net::HTTPURLResponseRef response,
                                                                                    fnd::Bytes body, fnd::ErrorRef error) {
                if (auto page = weak.lock()) {
                    // The entry goes first, so that a cancelMain or stop reached from fetched does
                    // not cancel a finished connection.
                    page->fetches_.erase(requestId);
                    page->fetched(requestId, document, mainFrame, std::move(response), std::move(body), std::move(error));
                }
            }));
        page->fetches_[requestId] = connection;
    });
}

// Hands the HTTP layer's result to the paused request and reports it to the client. Answers for a
// main load or a frame no longer tracked are dropped, since whoever ended it has already settled
// the request.
void Page::fetched(const std::string& requestId, bool document, bool mainFrame, net::HTTPURLResponseRef response,
                   fnd::Bytes body, fnd::ErrorRef error) {
    if (document && mainFrame && (!main_ || main_->requestId != requestId)) return;
    if (document && !mainFrame) {
        auto it = std::find(frames_.begin(), frames_.end(), requestId);
        if (it == frames_.end()) return;
        frames_.erase(it);
    }
    if (error || !response) {
        // Documents are refused as "Aborted" whatever went wrong; the client gets the actual error
        // through failMain or pageDidFailLoad. Resources carry the closer reason, which the page's
        // scripts may react to.
        fail(requestId, document ? "Aborted" : failureReason(error));
        if (!error) error = net::makeURLError(net::kURLErrorBadServerResponse, "");
        if (document && mainFrame) failMain(error);
        else if (document) {
            if (auto c = client()) c->pageDidFailLoad(error);
        }
        return;
    }
    Answer a;
    // Codes outside 100 to 599 become 200: 404 passes unchanged, 0 does not.
    a.status = response->statusCode() >= 100 && response->statusCode() < 600 ? response->statusCode() : 200;
    // The body is given to the browser whole, so headers about its transfer would no longer
    // describe it. Cookies travel through giveCookies instead of Set-Cookie.
    static const char* const dropped[] = {"Set-Cookie", "Content-Encoding", "Content-Length", "Transfer-Encoding",
                                          "Connection", "Keep-Alive"};
    for (const auto& [name, value] : response->headerFields().fields()) {
        bool drop = false;
        for (const char* d : dropped) drop = drop || net::equalsIgnoringCase(name, d);
        if (!drop) a.headers.emplace_back(name, value);
    }
    a.body = std::move(body);
    // Sent ahead of the answer, so the new document's scripts and requests find the cookies in
    // place.
    giveCookies();
    std::string asked = withoutFragment(document && mainFrame && main_ ? main_->request.url() : "");
    if (document && !response->URL().empty() && withoutFragment(response->URL()) != asked && !asked.empty()) {
        // The HTTP layer followed a redirect: the page goes to where it ended, asking again there.
        redirected_[withoutFragment(response->URL())] = std::move(a);
        Answer hop;
        hop.status = 302;
        hop.headers = {{"Location", response->URL()}};
        answer(requestId, hop);
        return;
    }
    answer(requestId, a);
    // A frame counts as finished once its answer is sent, while the main document waits for the
    // load event.
    if (document && !mainFrame) {
        if (auto c = client()) c->pageDidFinishLoad();
    }
}

void Page::answer(const std::string& requestId, const Answer& a) {
    if (sessionId_.empty()) return;
    fnd::Value headers = fnd::Value::array();
    // Headers go as a list of pairs, so a name that occurs twice keeps both values.
    for (auto& [name, value] : a.headers) headers.append(fnd::Value::dictionary({{"name", name}, {"value", value}}));
    send("Fetch.fulfillRequest", fnd::Value::dictionary({{"requestId", requestId},
                                                         {"responseCode", a.status},
                                                         {"responseHeaders", headers},
                                                         {"body", fnd::crypto::base64Encode(a.body)}}));
}

void Page::fail(const std::string& requestId, const char* reason) {
    // Without a session there is no paused request left to refuse.
    if (sessionId_.empty()) return;
    send("Fetch.failRequest", fnd::Value::dictionary({{"requestId", requestId}, {"errorReason", reason}}));
}

// ---- The one cookie jar ----

void Page::takeCookies(std::function<void()> then) {
    // Another browser run has another jar, so what the mirror says about the old one is forgotten.
    if (gMirrorGeneration != generation_) {
        gMirror.clear();
        gMirrorGeneration = generation_;
        gStoreEmptied = net::CookieStorage::shared().emptiedCount();
    }
    std::uint64_t emptied = net::CookieStorage::shared().emptiedCount();
    if (emptied != gStoreEmptied) {
        // The one jar was emptied (a reload that clears cookies): so is the browser's.
        gStoreEmptied = emptied;
        send("Network.clearBrowserCookies", fnd::Value::dictionary());
        gMirror.clear();
        ++gMirrorChanges;
    }
    // Remembered to detect changes during the read. If it was 4 here and giveCookies made it 5
    // before the answer came, the list may lack the new cookies, and they would be taken for
    // removed and deleted from the store.
    std::uint64_t changes = gMirrorChanges;
    std::weak_ptr<Page> weak = weak_from_this();
    send("Network.getAllCookies", fnd::Value::dictionary(), [weak, then, changes](const Browser::Answer& a) {
        if (a.ok() && changes != gMirrorChanges) {
            // The store's cookies went into the browser while this read was on its way: read again.
            if (auto page = weak.lock()) page->takeCookies(then);
            return;
        }
        // If the read failed, the store and mirror stay as they were and the caller still goes on,
        // so a request is not left hanging.
        if (a.ok()) {
            std::set<MirroredCookie> seen;
            // The browser gives expiry as seconds since the epoch, while the store uses
            // fnd::Clock. Only the distance carries over: an expiry 100 seconds after realNow
            // becomes Clock::now() plus 100.
            double realNow = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
            for (const fnd::Value& c : a.result["cookies"].elements()) {
                MirroredCookie m{c["name"].str(), c["value"].str(), c["domain"].str(), c["path"].str()};
                seen.insert(m);
                // Known with the same value, so nothing changed; a new value makes a different
                // entry and goes to the store.
                if (gMirror.count(m)) continue;
                // Set by a page's script since we last looked: the store takes it.
                net::HTTPCookie cookie;
                cookie.name = m.name;
                cookie.value = m.value;
                cookie.domain = m.domain;
                cookie.path = m.path.empty() ? "/" : m.path;
                cookie.secure = c["secure"].boolValue();
                cookie.httpOnly = c["httpOnly"].boolValue();
                if (!c["session"].boolValue() && c["expires"].doubleValue() > 0)
                    cookie.expiresDate = fnd::Clock::now() + (c["expires"].doubleValue() - realNow);
                net::CookieStorage::shared().setCookie(cookie);
            }
            for (const MirroredCookie& m : goneFromMirror(seen)) {
                // Removed by a page's script.
                net::HTTPCookie gone;
                gone.name = m.name;
                gone.domain = m.domain;
                gone.path = m.path;
                net::CookieStorage::shared().deleteCookie(gone);
            }
            gMirror = std::move(seen);
        }
        then();
    });
}

// The other direction of takeCookies: puts the store's differences from the mirror into the
// browser, then makes the mirror equal to the store. The commands are sent without waiting for
// their results.
void Page::giveCookies() {
    std::set<MirroredCookie> store;
    fnd::Value toSet = fnd::Value::array();
    for (const net::HTTPCookie& c : net::CookieStorage::shared().cookies()) {
        MirroredCookie m{c.name, c.value, c.domain, c.path};
        store.insert(m);
        if (gMirror.count(m)) continue;
        // Session cookies for the browser: the store keeps their expiry on the one clock.
        fnd::Value param = fnd::Value::dictionary({{"name", c.name}, {"value", c.value}, {"path", c.path},
                                                   {"secure", c.secure}, {"httpOnly", c.httpOnly}});
        if (!c.domain.empty() && c.domain[0] == '.') param.set("domain", c.domain);
        else param.set("url", std::string(c.secure ? "https://" : "http://") + c.domain + c.path);
        toSet.append(param);
    }
    for (const MirroredCookie& m : goneFromMirror(store)) {
        // A host-only cookie is named by a URL of its host; a domain one by its domain.
        fnd::Value param = fnd::Value::dictionary({{"name", m.name}, {"path", m.path}});
        if (!m.domain.empty() && m.domain[0] == '.') param.set("domain", m.domain);
        else param.set("url", "http://" + m.domain + (m.path.empty() ? "/" : m.path));
        send("Network.deleteCookies", param);
    }
    if (toSet.count()) send("Network.setCookies", fnd::Value::dictionary({{"cookies", toSet}}));
    // Counted only on a real difference; otherwise each answer would make the cookie reads under
    // way start again.
    if (gMirror != store) ++gMirrorChanges;
    gMirror = std::move(store);
}

// ---- Scripts ----

std::string Page::evaluate(const std::string& script) {
    // The browser holds every call of a page whose main frame navigates until it commits: the
    // document the script was meant for is on its way out.
    if (main_ && !main_->committed) return {};
    // Uses the shorter wait, as a caller is blocked until the script returns.
    if (!attach(true)) return {};
    // The browser's own limit, in milliseconds, equals the wait on this side, so a long script is
    // stopped there too.
    auto a = browser().callSync("Runtime.evaluate",
                                fnd::Value::dictionary({{"expression", expressionFor(script)},
                                                        {"returnByValue", true},
                                                        {"timeout", static_cast<long>(kScriptWaitSeconds * 1000)}}),
                                sessionId_, kScriptWaitSeconds);
    if (!a.ok()) {
        // A script still running (a loop) would keep the page from answering anything else.
        if (!sessionId_.empty()) send("Runtime.terminateExecution", fnd::Value::dictionary());
        return {};
    }
    if (a.result["exceptionDetails"]) return {};
    fnd::Value value = a.result["result"]["value"];
    // An empty result stands for failure, an oversized value and a truly empty string alike.
    if (!value.isString() || value.str().size() > kMaxScriptResultBytes) return {};
    return value.str();
}

std::string Page::visibleText() {
    // With no tab there is no document to read, so none is opened just to find it blank.
    if (sessionId_.empty()) return {};
    // A document without a body (an SVG picture) shows the text of its elements.
    return evaluate("document.body ? document.body.innerText : document.documentElement ? "
                    "document.documentElement.textContent : ''");
}

fnd::Bytes Page::picture() {
    // As with scripts: the browser would hold the call until the next document commits.
    if (main_ && !main_->committed) return {};
    if (!attach()) return {};
    auto a = browser().callSync("Page.captureScreenshot", fnd::Value::dictionary({{"format", "png"}}), sessionId_,
                                kScriptWaitSeconds);
    if (!a.ok()) return {};
    // Data that does not decode gives empty bytes, the same result as a failed capture.
    return fnd::crypto::base64Decode(a.result["data"].str()).value_or(fnd::Bytes{});
}

}  // namespace web
