// A web view. Two engines stand behind it, chosen when it is made (setDefaultEngine):
//
// - The browser engine (the application's): a page of the headless browser (platform/web) runs
//   the page and its scripts; every request of the page is answered through the HTTP layer with
//   the shared cookie store; every navigation of a frame asks the delegate first with its type,
//   a server redirect asks again as "other", and URLs of other schemes than http(s) that the
//   delegate allows go to the application's URL opening. Scripts are evaluated synchronously in
//   the current document (at most 5 seconds of real time); the page's alert(), confirm() and
//   prompt() show as alerts whose answer the page gets. pageURL and pageOrigin are the document
//   the main frame has committed to; pageText is its visible text.
// - The recording engine (unit tests that need no page script): it loads pages through the HTTP
//   layer, keeps the page it shows (URL, bytes, text), and runs no scripts:
//   stringByEvaluatingJavaScriptFromString records each script in order and answers what a test
//   scripted, else "". Tests drive the page's own navigations with the simulate calls. Redirects
//   are followed by the HTTP layer without asking the delegate.
//
// With either, loads made in code ask the delegate as "other". An allowed load reports
// didStartLoad and, on later turns, didFinishLoad (the page is then on screen) or
// didFailLoadWithError; an HTTP error status still finishes, as the platform shows the server's
// page. A main-frame load that is stopped, or replaced by another, fails with the cancelled error
// (-999) if it had reported its start. Every callback runs on the main queue, to the delegate set
// at that moment. Main thread only.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include "platform/web/Page.h"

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

using WebViewNavigationType = web::NavigationType;

enum class WebViewEngine { Browser, Recording };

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

    // The engine of web views made from now on: the browser unless set (the application's),
    // the recording one for unit tests that need no page script.
    static void setDefaultEngine(WebViewEngine engine);
    static WebViewEngine defaultEngine();
    // Launches the browser in the background when it is the default engine, so the first page
    // does not wait for it.
    static void prepareEngine();
    WebViewEngine engine() const { return engine_; }
    // The page is laid out at the view's size.
    void layoutSubviews() override;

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
    bool isLoading() const;
    // The request of the main-frame load under way, else of the page on screen (as it was made,
    // before any redirect).
    const net::URLRequest& request() const;

    // The page on screen (empty before the first load finishes; with the browser, the document
    // the main frame has committed to).
    const std::string& pageURL() const;
    // "scheme://host[:port]" of the page on screen; "" when it has no host (a string loaded
    // without a base URL, or nothing yet).
    std::string pageOrigin() const;
    // Recording engine only: the bytes of the page on screen.
    const fnd::Bytes& pageData() const { return page_.data; }
    // The page's text as UTF-8: its visible text with the browser, its HTML when recording.
    std::string pageText() const;
    // A PNG picture of the page at the view's size and the screen's scale (browser only).
    fnd::Bytes pagePicture();
    // The page as the browser shows it, to draw the view with: none with the recording engine or
    // before the first document commits; while the main frame is on its way to the next document,
    // the last picture it gave.
    ImageRef shownPage() const;
    const std::string& pageMIMEType() const { return page_.mimeType; }
    // The HTTP answer that brought the page, or null for a string or data.
    const net::HTTPURLResponseRef& pageResponse() const { return page_.response; }

    // Recorded in order. The browser runs it in the current document and answers String(value),
    // "" for undefined, null, a thrown exception or no answer in time. The recording engine
    // answers the one scripted for exactly this script, else for the longest scripted prefix it
    // starts with, else "".
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    void clearEvaluatedScripts() { scripts_.clear(); }
    void answerScript(const std::string& script, std::string result) { exactAnswers_[script] = std::move(result); }
    void answerScriptsWithPrefix(const std::string& prefix, std::string result) {
        prefixAnswers_[prefix] = std::move(result);
    }

    // The page navigates; true when the delegate let the navigation load. With the browser the
    // page's script itself clicks the link or sets the location (the delegate then decides on a
    // later turn), and the answer is whether the script ran; a frame's load is not simulated.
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
    class Engine;

    void init();
    web::Page& page();
    void updateMetrics();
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
    WebViewEngine engine_;
    std::shared_ptr<Engine> client_;
    std::shared_ptr<web::Page> browserPage_;
    mutable ImageRef lastPicture_;   // what shownPage() gave last
};
using WebViewRef = std::shared_ptr<WebView>;

}  // namespace ui
