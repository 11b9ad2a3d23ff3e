// One page of the browser: the engine behind one web view.
//
// Every request of the page is paused by the browser and answered here through the HTTP layer
// (its cookie store, URL cache, time-outs and transport rules). A frame's navigation asks the
// client first; a refused one is aborted before it reaches the network, which leaves the page as
// it was. URLs of other schemes than http(s) never reach the network: the client decides them
// and may open them elsewhere. The browser's own cookie jar mirrors the HTTP layer's store, the
// one jar: cookies a page's script sets are copied into the store before the page's next request
// is answered, and the store's cookies are put into the browser before an answer reaches it.
//
// Main thread only. Client callbacks run on the main thread, never from inside a call the client
// made, except the navigation decision, which may also run inside load() for its own request.
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"
#include "platform/web/Browser.h"

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class URLConnection;
}

namespace web {

enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

enum class DialogType { Alert, Confirm, Prompt };

class PageClient {
public:
    virtual ~PageClient() = default;
    virtual bool pageShouldStartLoad(const net::URLRequest& request, NavigationType type) = 0;
    // An allowed navigation of another scheme than http(s).
    virtual void pageOpenExternalURL(const std::string& url) = 0;
    virtual void pageDidStartLoad() = 0;
    virtual void pageDidFinishLoad() = 0;
    virtual void pageDidFailLoad(const fnd::ErrorRef& error) = 0;
    // The page's alert(), confirm() or prompt(); `answer` (accepted, prompt text) must be called
    // once, later, on the main thread.
    virtual void pageRunDialog(DialogType type, const std::string& message, const std::string& defaultText,
                               std::function<void(bool accepted, const std::string& text)> answer) = 0;
};

class Page : public std::enable_shared_from_this<Page> {
public:
    // Real seconds a script evaluation or a read of the page waits for its answer.
    static constexpr double kScriptWaitSeconds = 5.0;
    // Real seconds a load waits for the browser to make its page.
    static constexpr double kAttachWaitSeconds = 30.0;
    // Script results longer than this read as "".
    static constexpr std::size_t kMaxScriptResultBytes = 16u << 20;

    static std::shared_ptr<Page> create(std::weak_ptr<PageClient> client);
    ~Page();

    // Loads a request already allowed by the client: it goes out as built (method, body, headers).
    void load(const net::URLRequest& request);
    // Shows `data` as the document at `baseURL` (allowed already); without one at "about:blank".
    void loadData(const fnd::Bytes& data, const std::string& mimeType, const std::string& encoding,
                  const std::optional<std::string>& baseURL);
    // Stops the main frame's load and the requests under way; a started load fails as cancelled.
    void stop();
    bool isLoading() const { return main_.has_value() || !frames_.empty(); }
    // The main frame's request under way, else the request that brought the page on screen.
    const net::URLRequest& request() const { return main_ ? main_->request : committedRequest_; }
    // The document the main frame has committed to (its whole URL) and its origin.
    const std::string& url() const { return committedURL_; }
    const std::string& origin() const { return committedOrigin_; }

    // Evaluates a script in the current document: String(value), or "" for undefined, null, a
    // thrown exception, a result over the limit, or no answer in time. While the main frame
    // navigates (until the new document commits) nothing is evaluated and the answer is "".
    // A request the script makes synchronously cannot be answered while the main thread waits.
    std::string evaluate(const std::string& script);
    // document.body.innerText, "" while there is none.
    std::string visibleText();
    // A PNG picture of the page at its size and scale; empty when the browser gives none and
    // while the main frame navigates.
    fnd::Bytes picture();

    // The page's layout size in points and the screen's scale. `fitsWidth` lays a page without
    // its own viewport out wider and scales it down to fit, as a phone's web view does.
    void setMetrics(double width, double height, double scale, bool fitsWidth);
    void setUserAgent(const std::string& userAgent);

private:
    struct Load {
        std::uint64_t id = 0;
        net::URLRequest request;
        bool own = false;          // our navigation: decided already; its document answers with `request`
        bool started = false;      // didStartLoad was reported
        bool committed = false;    // the frame committed to its document
        std::string requestId;     // its document's paused request
        std::optional<fnd::Bytes> content;   // a document given as data
        std::string contentType;
    };
    struct Answer {
        long status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        fnd::Bytes body;
    };
    class Fetch;

    explicit Page(std::weak_ptr<PageClient> client);
    // Makes the page's target once per browser; a script waits for it only as long as for its answer.
    bool attach(bool forScript = false);
    void detach();
    bool configure(double bound);
    void handle(const std::string& method, const fnd::Value& params);
    void requestPaused(const fnd::Value& params);
    void requestedNavigation(const fnd::Value& params);
    void startedNavigating(const fnd::Value& params);
    void navigated(const fnd::Value& params);
    void loadFinished();
    void dialogOpening(const fnd::Value& params);
    void browserEnded();
    void beginMain(const net::URLRequest& request, bool own);
    void cancelMain();
    void failMain(const fnd::ErrorRef& error);
    void fetch(const std::string& requestId, net::URLRequest request, bool document, bool mainFrame);
    void answer(const std::string& requestId, const Answer& answer);
    void fail(const std::string& requestId, const char* reason);
    void fetched(const std::string& requestId, bool document, bool mainFrame, net::HTTPURLResponseRef response,
                 fnd::Bytes body, fnd::ErrorRef error);
    // Cookie mirror: the browser's jar into the store, then the store into the jar.
    void takeCookies(std::function<void()> then);
    void giveCookies();
    void post(std::function<void(Page&)> task);
    void send(const std::string& method, fnd::Value params, Browser::Callback callback = {});
    std::shared_ptr<PageClient> client() const { return client_.lock(); }

    std::weak_ptr<PageClient> client_;
    std::string targetId_, sessionId_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<void> terminationToken_;
    std::optional<Load> main_;
    std::vector<std::string> frames_;                // sub-frame document requests under way
    std::map<std::string, std::shared_ptr<net::URLConnection>> fetches_;
    std::map<std::string, NavigationType> frameNavigation_;   // per frame: the type of its next navigation
    std::map<std::string, Answer> redirected_;       // a redirected document's answer, by its URL
    std::uint64_t nextLoad_ = 0;
    net::URLRequest committedRequest_;
    std::string committedURL_, committedOrigin_;
    std::string userAgent_;
    double width_ = 320, height_ = 480, scale_ = 2;
    bool fitsWidth_ = false;
    bool metricsSent_ = false;   // to the page's current target
};

}  // namespace web
