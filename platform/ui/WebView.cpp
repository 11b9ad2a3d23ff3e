/*
 * Runs a web view over one of two back ends, picked at construction and kept for the view's life.
 * With the browser engine, calls go to a web::Page made on first use, and Engine turns that page's
 * callbacks into delegate calls. With the recording engine, begin() gives each load an id, posts
 * its start, and lets a Fetch or a posted task bring the outcome to finished() or
 * finishedContent(), which replace page_ for a main-frame load. Results are matched to loads by
 * id, so removing a Load is enough to silence whatever is still queued for it.
 */
#include "platform/ui/WebView.h"

#include "platform/ui/AlertView.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"

#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <algorithm>
#include <atomic>

namespace ui {

namespace {

std::atomic<WebViewEngine> gDefaultEngine{WebViewEngine::Browser};

// The simulated phone's web view names its system and model, as the page expects to see.
std::string webViewUserAgent() {
    // Dots become underscores, so a system version of 8.1 is sent as 8_1.
    std::string version = fnd::text::replaceAll(dev::Device::systemVersion(), ".", "_");
    std::string model = dev::Device::model();
    return "Mozilla/5.0 (" + model + "; CPU " + model + " OS " + version + ") Mobile/12B411";
}

// Answers a page's dialog from the alert's buttons (and its field, for a prompt).
class DialogAnswer : public AlertViewDelegate {
public:
    using Respond = std::function<void(bool, const std::string&)>;
    DialogAnswer(Respond respond, long acceptIndex) : respond_(std::move(respond)), acceptIndex_(acceptIndex) {}
    void alertViewClickedButtonAtIndex(AlertView& alert, long index) override { answer(alert, index); }
    void alertViewCancel(AlertView& alert) override { answer(alert, -1); }
    void alertViewDidDismissWithButtonIndex(AlertView& alert, long index) override { answer(alert, index); }

private:
    // One closing of an alert can arrive through more than one of the callbacks above, so the
    // first answers and empties respond_, and later ones stop at the guard. The explicit null
    // matters because a moved-from std::function has no specified state. A cancel comes in as -1,
    // which matches neither accept index in use (0 or 1) and so answers false. The field is read
    // only in the plain text style; otherwise the text is empty.
    void answer(AlertView& alert, long index) {
        if (!respond_) return;
        Respond respond = std::move(respond_);
        respond_ = nullptr;
        auto field = alert.alertViewStyle() == AlertViewStyle::PlainTextInput ? alert.textFieldAtIndex(0) : nullptr;
        respond(index == acceptIndex_, field ? field->text() : std::string{});
    }
    Respond respond_;
    long acceptIndex_;
};

}  // namespace

// What the browser's page tells its web view.
class WebView::Engine : public web::PageClient {
public:
    explicit Engine(std::weak_ptr<WebView> view) : view_(std::move(view)) {}
    bool pageShouldStartLoad(const net::URLRequest& request, web::NavigationType type) override {
        // A view that is gone has no delegate to ask, and the load is then allowed.
        auto view = view_.lock();
        return !view || view->shouldStart(request, type);
    }
    void pageOpenExternalURL(const std::string& url) override { dev::Application::sharedApplication().openURL(url); }
    void pageDidStartLoad() override {
        // The locked reference keeps the view alive through the callback, in which the delegate
        // may drop the last other one.
        if (auto view = view_.lock())
            if (auto d = view->delegate()) d->webViewDidStartLoad(*view);
    }
    void pageDidFinishLoad() override {
        if (auto view = view_.lock())
            if (auto d = view->delegate()) d->webViewDidFinishLoad(*view);
    }
    void pageDidFailLoad(const fnd::ErrorRef& error) override {
        if (auto view = view_.lock())
            if (auto d = view->delegate()) d->webViewDidFailLoadWithError(*view, error);
    }
    void pageRunDialog(web::DialogType type, const std::string& message, const std::string& defaultText,
                       std::function<void(bool, const std::string&)> answer) override {
        // The page's own dialogs show as the platform's alert: OK, or Cancel and OK.
        std::vector<std::string> others;
        // An alert has one button, OK, in the cancel place at index 0; confirm and prompt have
        // Cancel at 0 and OK at 1. The accept index given to DialogAnswer follows this numbering,
        // so the two must change together.
        if (type != web::DialogType::Alert) others.push_back("OK");
        auto delegate = std::make_shared<DialogAnswer>(std::move(answer), type == web::DialogType::Alert ? 0 : 1);
        auto alert = std::make_shared<AlertView>("", message, delegate, type == web::DialogType::Alert ? "OK" : "Cancel",
                                                 others);
        if (type == web::DialogType::Prompt) {
            alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
            if (auto field = alert->textFieldAtIndex(0)) field->setText(defaultText);
        }
        dialogs_.push_back(delegate);   // the alert holds its delegate weakly
        alert->show();
    }

private:
    std::weak_ptr<WebView> view_;
    std::vector<std::shared_ptr<DialogAnswer>> dialogs_;
};

void WebView::setDefaultEngine(WebViewEngine engine) { gDefaultEngine = engine; }
WebViewEngine WebView::defaultEngine() { return gDefaultEngine; }

void WebView::prepareEngine() {
    if (gDefaultEngine == WebViewEngine::Browser) web::Browser::shared().start();
}

// Makes the browser page on first use, so a view that is never loaded, scripted or pictured has
// none. The client refers to the view weakly: the view owns the client, and a strong reference
// back would keep both alive for good. The metrics go last because updateMetrics() does nothing
// until browserPage_ is set.
web::Page& WebView::page() {
    if (!browserPage_) {
        client_ = std::make_shared<Engine>(weakSelf<WebView>());
        browserPage_ = web::Page::create(client_);
        browserPage_->setUserAgent(webViewUserAgent());
        updateMetrics();
    }
    return *browserPage_;
}

// scalesPageToFit is a plain public field whose change notifies nobody, so the metrics are sent
// again before a load or a picture as well as on layout.
void WebView::updateMetrics() {
    if (browserPage_)
        browserPage_->setMetrics(bounds().width(), bounds().height(), dev::Screen::mainScreen().scale(), scalesPageToFit);
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    updateMetrics();
}

bool WebView::isLoading() const {
    // Only browser-engine paths call page(), so a set browserPage_ implies that engine. Before its
    // page exists, main_ and frames_ are empty too, and the answer is false.
    if (browserPage_) return browserPage_->isLoading();
    return main_.has_value() || !frames_.empty();
}

const net::URLRequest& WebView::request() const {
    if (browserPage_) return browserPage_->request();
    return main_ ? main_->request : page_.request;
}

const std::string& WebView::pageURL() const { return browserPage_ ? browserPage_->url() : page_.url; }

std::string WebView::pageText() const {
    if (engine_ == WebViewEngine::Browser) return browserPage_ ? browserPage_->visibleText() : std::string{};
    return page_.text;
}

fnd::Bytes WebView::pagePicture() {
    if (engine_ != WebViewEngine::Browser) return {};
    updateMetrics();
    return page().picture();
}

ImageRef WebView::shownPage() const {
    if (engine_ != WebViewEngine::Browser || !browserPage_ || browserPage_->url().empty()) return nullptr;
    // The browser pictures the page at the scale its metrics gave it. While the main frame is on
    // its way to the next document, the last picture stays, as the old page stays on screen.
    fnd::Bytes png = browserPage_->picture();
    // An empty picture from a page that is not loading clears the kept one, so an old image does
    // not outlive its page.
    if (!png.empty()) lastPicture_ = Image::imageWithData(png, dev::Screen::mainScreen().scale());
    else if (!browserPage_->isLoading()) lastPicture_ = nullptr;
    return lastPicture_;
}

// Collects one load's answer; the connection calls it on the main queue and not at all once
// cancelled.
class WebView::Fetch : public net::URLConnectionDelegate {
public:
    Fetch(std::weak_ptr<WebView> view, std::uint64_t id) : view_(std::move(view)), id_(id) {}

    void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponseRef& response) override {
        response_ = response;
    }
    void connectionDidReceiveData(net::URLConnection&, const fnd::Bytes& data) override {
        // The body may come in several pieces, which are joined in order of arrival.
        data_.insert(data_.end(), data.begin(), data.end());
    }
    void connectionDidFailWithError(net::URLConnection&, const fnd::ErrorRef& error) override {
        // A failure passes on neither the response nor the bytes received so far; the page on
        // screen stays as it was.
        if (auto view = view_.lock()) view->finished(id_, nullptr, {}, error);
    }
    void connectionDidFinishLoading(net::URLConnection&) override {
        if (auto view = view_.lock()) view->finished(id_, response_, std::move(data_), nullptr);
    }

private:
    std::weak_ptr<WebView> view_;
    std::uint64_t id_;
    net::HTTPURLResponseRef response_;
    fnd::Bytes data_;
};

WebView::WebView() : engine_(gDefaultEngine) { init(); }
WebView::WebView(const Rect& frame) : View(frame), engine_(gDefaultEngine) { init(); }

void WebView::init() {
    setBackgroundColor(Color::whiteColor());
    scrollView_ = std::make_shared<ScrollView>(Rect{{}, bounds().size});
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(scrollView_);
}

WebView::~WebView() {
    // The connections are cancelled without a report to the delegate, since a posted report would
    // find the view gone.
    if (main_ && main_->connection) main_->connection->cancel();
    for (auto& f : frames_)
        if (f.connection) f.connection->cancel();
}

std::string WebView::pageOrigin() const {
    if (engine_ == WebViewEngine::Browser) return browserPage_ ? browserPage_->origin() : std::string{};
    auto url = fnd::Url::parse(page_.url);
    return url ? url->origin() : std::string{};
}

// The queued task holds the view weakly, so it is dropped if the view dies before its turn. While
// it runs, the locked reference keeps the view alive, which lets tasks call the delegate without a
// reference of their own.
void WebView::post(std::function<void(WebView&)> task) {
    std::weak_ptr<WebView> weak = weakSelf<WebView>();
    fnd::RunLoop::main().post([weak, task = std::move(task)] {
        if (auto view = weak.lock()) task(*view);
    });
}

bool WebView::shouldStart(const net::URLRequest& request, WebViewNavigationType type) {
    // The extra reference covers a delegate that lets go of the view while it decides. With no
    // delegate the answer is yes.
    auto keep = selfAs<WebView>();
    auto d = delegate();
    return !d || d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type);
}

void WebView::loadRequest(const net::URLRequest& request) {
    if (!shouldStart(request, WebViewNavigationType::Other)) return;
    if (engine_ == WebViewEngine::Browser) {
        updateMetrics();
        page().load(request);
        return;
    }
    begin(request, true);
}

void WebView::loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
    loadData(fnd::Bytes(html.begin(), html.end()), "text/html", "utf-8", baseURL);
}

void WebView::loadData(const fnd::Bytes& data, const std::string& MIMEType, const std::string& textEncodingName,
                       const std::optional<std::string>& baseURL) {
    net::URLRequest request(baseURL.value_or("about:blank"));
    // The delegate is asked before anything is decoded or cancelled, so a refusal leaves the
    // current page and load untouched.
    if (!shouldStart(request, WebViewNavigationType::Other)) return;
    if (engine_ == WebViewEngine::Browser) {
        updateMetrics();
        this->page().loadData(data, MIMEType, textEncodingName, baseURL);
        return;
    }
    // The new page is complete here, text included, but travels with the posted task; page_
    // describes the old page until finishedContent() runs.
    Page page;
    page.request = request;
    page.url = request.url();
    page.mimeType = fnd::text::lowercase(MIMEType);
    page.data = data;
    page.text = net::decodeResponseText(data, page.mimeType, textEncodingName);
    begin(request, true, std::move(page));
}

// The start is posted before the outcome is posted or the connection made, so the delegate hears
// them in that order. A main-frame load first cancels the one it replaces, whose error is thus
// queued ahead of the new start. For example, if load 1 is replaced by load 2 before started(1)
// had its turn, no error is posted, started(1) finds no load, and the delegate hears only of load
// 2.
void WebView::begin(const net::URLRequest& request, bool mainFrame, std::optional<Page> content) {
    auto keep = selfAs<WebView>();
    if (mainFrame) cancelMain(true);
    Load load;
    load.id = ++nextId_;
    load.request = request;
    std::uint64_t id = load.id;
    post([id](WebView& v) { v.started(id); });
    auto url = fnd::Url::parse(request.url());
    std::string scheme = url ? fnd::text::lowercase(url->scheme()) : std::string{};
    // An about URL without content shows an empty page. loadData() without a base URL also arrives
    // as about:blank but brings its own content, which the first test preserves.
    if (!content && scheme == "about") {
        content = Page{request, request.url(), "text/html", "", {}, nullptr};
    }
    if (content) {
        post([id, page = std::move(*content)](WebView& v) { v.finishedContent(id, page); });
    } else if (scheme == "http" || scheme == "https") {
        // The main document URL is filled in on a copy, so load.request, and later page_.request,
        // stay as the caller made them.
        net::URLRequest sent = request;
        if (mainFrame && sent.mainDocumentURL().empty()) sent.setMainDocumentURL(request.url());
        load.connection = net::URLConnection::connectionWithRequest(sent, std::make_shared<Fetch>(weakSelf<WebView>(), id));
    } else {
        // Nothing but web pages loads here; other schemes are the delegate's to handle.
        auto error = net::makeURLError(url ? net::kURLErrorUnsupportedURL : net::kURLErrorBadURL, request.url());
        post([id, error](WebView& v) { v.finished(id, nullptr, {}, error); });
    }
    // The load can be stored last because the posted tasks and the connection's callbacks come on
    // later turns of the main queue, when find() will see it.
    if (mainFrame) main_ = std::move(load);
    else frames_.push_back(std::move(load));
}

// Only a load whose start was reported fails with the cancelled error; one still waiting for its
// start disappears silently. The URL is copied before the reset because the posted report runs
// after the load is gone.
void WebView::cancelMain(bool report) {
    if (!main_) return;
    if (main_->connection) main_->connection->cancel();
    bool wasStarted = main_->started;
    std::string url = main_->request.url();
    main_.reset();
    if (report && wasStarted)
        post([url](WebView& v) {
            if (auto d = v.delegate()) d->webViewDidFailLoadWithError(v, net::makeURLError(net::kURLErrorCancelled, url));
        });
}

void WebView::stopLoading() {
    if (engine_ == WebViewEngine::Browser) {
        if (browserPage_) browserPage_->stop();
        return;
    }
    cancelMain(true);
    // The list is emptied before the connections are cancelled, so from here on none of these
    // loads can be found by id. Frames follow the same rule as the main frame: no start reported,
    // no error.
    auto frames = std::move(frames_);
    frames_.clear();
    for (auto& f : frames) {
        if (f.connection) f.connection->cancel();
        if (!f.started) continue;
        std::string url = f.request.url();
        post([url](WebView& v) {
            if (auto d = v.delegate()) d->webViewDidFailLoadWithError(v, net::makeURLError(net::kURLErrorCancelled, url));
        });
    }
}

// The pointer reaches into main_ or frames_ and holds only until that container changes, so
// callers must copy what they need before they reset, erase or add a load.
WebView::Load* WebView::find(std::uint64_t id) {
    if (main_ && main_->id == id) return &*main_;
    for (auto& f : frames_)
        if (f.id == id) return &f;
    return nullptr;
}

void WebView::started(std::uint64_t id) {
    Load* load = find(id);
    if (!load) return;
    // Set before the delegate is told, so a stopLoading() from inside the callback reports the
    // cancellation. That call may also remove the load, so the pointer must not be used after it.
    load->started = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

// An unknown id means the load was stopped or replaced, and its late result is ignored. The load
// is removed before the delegate is called, so isLoading() no longer counts it and a load begun
// from the callback is not disturbed afterwards.
void WebView::finished(std::uint64_t id, net::HTTPURLResponseRef response, fnd::Bytes data, fnd::ErrorRef error) {
    Load* load = find(id);
    if (!load) return;
    auto keep = selfAs<WebView>();
    bool mainFrame = main_ && main_->id == id;
    // Copied now, because load dangles once its entry is removed below.
    net::URLRequest request = load->request;
    if (mainFrame) main_.reset();
    else frames_.erase(std::find_if(frames_.begin(), frames_.end(), [id](const Load& l) { return l.id == id; }));
    if (error) {
        if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
        return;
    }
    // Only the main frame replaces the page on screen; a frame's bytes are dropped, though its
    // finish is still reported.
    if (mainFrame) {
        Page page;
        page.request = request;
        // After a redirect the response names the final URL, while page.request keeps the one
        // first asked for.
        page.url = response ? response->URL() : request.url();
        page.mimeType = response ? response->MIMEType() : std::string{};
        // Decoding reads both data and response, so it must come before they are moved into the
        // page.
        page.text = net::decodeResponseText(data, page.mimeType, response ? response->textEncodingName() : std::string{});
        page.data = std::move(data);
        page.response = std::move(response);
        page_ = std::move(page);
    }
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

// The counterpart of finished() for content that needed no connection. An about page loaded in a
// frame ends that frame's load and leaves page_ alone.
void WebView::finishedContent(std::uint64_t id, Page page) {
    if (!find(id)) return;
    auto keep = selfAs<WebView>();
    if (main_ && main_->id == id) {
        main_.reset();
        page_ = std::move(page);
    } else {
        frames_.erase(std::find_if(frames_.begin(), frames_.end(), [id](const Load& l) { return l.id == id; }));
    }
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    scripts_.push_back(script);
    if (engine_ == WebViewEngine::Browser) return page().evaluate(script);
    if (auto it = exactAnswers_.find(script); it != exactAnswers_.end()) return it->second;
    const std::string* best = nullptr;
    std::size_t bestLength = 0;
    // The longest matching prefix wins, whatever the map's order: with answers for "get" and
    // "getItem(", the script "getItem(3)" takes the second, 8 characters against 3. A prefix
    // longer than the script cannot match, as compare() then sees a shorter piece.
    for (auto& [prefix, answer] : prefixAnswers_)
        if (script.compare(0, prefix.size(), prefix) == 0 && (!best || prefix.size() > bestLength)) {
            best = &answer;
            bestLength = prefix.size();
        }
    return best ? *best : std::string{};
}

bool WebView::simulateNavigation(const net::URLRequest& request, WebViewNavigationType type, bool mainFrame) {
    if (engine_ == WebViewEngine::Browser) {
        if (!mainFrame) return false;
        // Writing the URL as JSON quotes and escapes it, so a quote or backslash in it cannot end
        // the string literal in the script early.
        std::string url = fnd::json::write(fnd::Value(request.url()));
        std::string script = type == WebViewNavigationType::LinkClicked
                                 ? "(function(){var a=document.createElement('a');a.href=" + url +
                                       ";document.documentElement.appendChild(a);a.click();a.remove();return 'ran';})()"
                                 : "(function(){window.location=" + url + ";return 'ran';})()";
        // The word comes back only if the script reached its return statement, so an exception on
        // the way answers false.
        return page().evaluate(script) == "ran";
    }
    net::URLRequest r = request;
    // A frame's request names the page on screen as its main document unless the caller already
    // set one.
    if (!mainFrame && r.mainDocumentURL().empty()) r.setMainDocumentURL(page_.url);
    if (!shouldStart(r, type)) return false;
    begin(r, mainFrame);
    return true;
}

bool WebView::simulateLinkClick(const std::string& url) {
    return simulateNavigation(net::URLRequest(url), WebViewNavigationType::LinkClicked);
}

bool WebView::simulateScriptLocationChange(const std::string& url) {
    return simulateNavigation(net::URLRequest(url), WebViewNavigationType::Other);
}

bool WebView::simulateFrameLoad(const std::string& url) {
    return simulateNavigation(net::URLRequest(url), WebViewNavigationType::Other, false);
}

}  // namespace ui
