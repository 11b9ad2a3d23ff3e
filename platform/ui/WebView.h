// A headless web view: it loads pages through the HTTP layer (the request as built, with the
// shared cookie store) or from a string or data, keeps the page it shows (URL, bytes, text), and
// runs no scripts: stringByEvaluatingJavaScriptFromString records each script in order and
// answers what a test scripted, else "".
//
// Every navigation asks the delegate first (shouldStartLoadWithRequest): loads made in code
// and a script's location change as "other", link clicks as "link clicked", a frame's load as
// "other" with the page as the main document. Tests drive the page's own navigations with the
// simulate calls. An allowed load then reports didStartLoad and, on later turns, didFinishLoad
// (the page is then on screen) or didFailLoadWithError; an HTTP error status still finishes, as
// the platform shows the server's page. A main-frame load that is stopped, or replaced by
// another, fails with the cancelled error (-999) if it had reported its start. Redirects are
// followed by the HTTP layer without asking the delegate. Every callback runs on the main queue,
// to the delegate set at that moment. Main thread only.
#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class URLConnection;
}

namespace ui {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Bits, as the platform's data detector types.
enum DataDetectorTypes : unsigned {
    DataDetectorTypeNone = 0,
    DataDetectorTypePhoneNumber = 1 << 0,
    DataDetectorTypeLink = 1 << 1,
    DataDetectorTypeAddress = 1 << 2,
    DataDetectorTypeCalendarEvent = 1 << 3,
    DataDetectorTypeAll = ~0u,
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView& webView, const net::URLRequest& request,
                                                                 WebViewNavigationType navigationType) {
        (void)webView;
        (void)request;
        (void)navigationType;
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
    virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
    virtual void webViewDidFailLoadWithError(WebView& webView, const fnd::ErrorRef& error) {
        (void)webView;
        (void)error;
    }
};

class WebView : public View {
public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }

    // Fills the web view; tests set its content size as a page's would be.
    const ScrollViewRef& scrollView() const { return scrollView_; }
    bool scalesPageToFit = false;
    unsigned dataDetectorTypes = DataDetectorTypePhoneNumber;
    bool allowsInlineMediaPlayback = false;
    bool mediaPlaybackRequiresUserAction = true;

    void loadRequest(const net::URLRequest& request);
    // Without a base URL the page is "about:blank".
    void loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL);
    // An empty encoding name reads text by the MIME type's default.
    void loadData(const fnd::Bytes& data, const std::string& MIMEType, const std::string& textEncodingName,
                  const std::optional<std::string>& baseURL);
    void stopLoading();
    bool isLoading() const { return main_.has_value() || !frames_.empty(); }
    // The request of the main-frame load under way, else of the page on screen.
    const net::URLRequest& request() const { return main_ ? main_->request : page_.request; }

    // The page on screen (empty before the first load finishes).
    const std::string& pageURL() const { return page_.url; }
    // "scheme://host[:port]" of the page on screen; "" when it has no host (a string loaded
    // without a base URL, or nothing yet).
    std::string pageOrigin() const;
    const fnd::Bytes& pageData() const { return page_.data; }
    // The page's text as UTF-8 (its HTML for a web page).
    const std::string& pageText() const { return page_.text; }
    const std::string& pageMIMEType() const { return page_.mimeType; }
    // The HTTP answer that brought the page, or null for a string or data.
    const net::HTTPURLResponseRef& pageResponse() const { return page_.response; }

    // Recorded, never run. The answer is the one scripted for exactly this script, else for the
    // longest scripted prefix it starts with, else "".
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    void clearEvaluatedScripts() { scripts_.clear(); }
    void answerScript(const std::string& script, std::string result) { exactAnswers_[script] = std::move(result); }
    void answerScriptsWithPrefix(const std::string& prefix, std::string result) {
        prefixAnswers_[prefix] = std::move(result);
    }

    // The page navigates; true when the delegate let the navigation load.
    bool simulateNavigation(const net::URLRequest& request, WebViewNavigationType type, bool mainFrame = true);
    bool simulateLinkClick(const std::string& url);
    // A script sets window.location.
    bool simulateScriptLocationChange(const std::string& url);
    // A frame of the page loads; the page on screen stays.
    bool simulateFrameLoad(const std::string& url);

private:
    struct Load {
        std::uint64_t id = 0;
        net::URLRequest request;
        std::shared_ptr<net::URLConnection> connection;
        bool started = false;   // didStartLoad was reported
    };
    struct Page {
        net::URLRequest request;
        std::string url, mimeType, text;
        fnd::Bytes data;
        net::HTTPURLResponseRef response;
    };
    class Fetch;

    void init();
    bool shouldStart(const net::URLRequest& request, WebViewNavigationType type);
    // Starts an allowed load: the main frame's replaces the one under way.
    void begin(const net::URLRequest& request, bool mainFrame, std::optional<Page> content = std::nullopt);
    void cancelMain(bool report);
    Load* find(std::uint64_t id);
    void started(std::uint64_t id);
    void finished(std::uint64_t id, net::HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error);
    void finishedContent(std::uint64_t id, Page page);
    void post(std::function<void(WebView&)> task);

    std::weak_ptr<WebViewDelegate> delegate_;
    ScrollViewRef scrollView_;
    std::optional<Load> main_;
    std::vector<Load> frames_;
    std::uint64_t nextId_ = 0;
    Page page_;
    std::vector<std::string> scripts_;
    std::map<std::string, std::string> exactAnswers_, prefixAnswers_;
};
using WebViewRef = std::shared_ptr<WebView>;

}  // namespace ui
