// The JavaScript bridge: the script functions injected into the page, the navigation decisions
// that turn "http://jshandler/" navigations into bridge tasks, and the home toolbar.
#include "app/MainWebviewViewController.h"

#include "app/ScriptText.h"
#include "app/ServerAction.h"

#include "platform/ui/LayoutConstraint.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

namespace {

struct BridgeCall {
    std::string command, parameter, jsonText;
};

// "command/parameter/json": the command and the parameter end at the first two separators, the
// JSON text keeps its own slashes. A missing separator makes the part hold everything.
BridgeCall splitBridgeCall(const std::string& rest) {
    BridgeCall call;
    std::string remainder;
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        call.command = remainder = rest;
    } else {
        call.command = rest.substr(0, slash);
        remainder = rest.substr(slash + 1);
    }
    if (remainder.empty()) return call;
    slash = remainder.find('/');
    if (slash == std::string::npos) {
        call.parameter = call.jsonText = remainder;
    } else {
        call.parameter = remainder.substr(0, slash);
        call.jsonText = remainder.substr(slash + 1);
    }
    return call;
}

}  // namespace

std::shared_ptr<ui::WebView> MainWebviewViewController::createWebview(const std::string& postData,
                                                                      const std::string& cacheVersion) {
    ui::ViewRef container = viewForWebview.lock();
    if (!container) container = view();
    auto web = std::make_shared<ui::WebView>(container->bounds());
    web->setDelegate(self());
    web->scrollView()->setBounces(false);
    web->dataDetectorTypes = ui::DataDetectorTypeNone;
    web->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    container->addSubview(web);
    web->stringByEvaluatingJavaScriptFromString(
        fnd::format("function getClientVersion() { return '%@'; }; ", scriptStringLiteralContent(cacheVersion)));
    web->stringByEvaluatingJavaScriptFromString(
        fnd::format("function sendParams() { return '%@'; }; ", scriptStringLiteralContent(postData)));
    web->stringByEvaluatingJavaScriptFromString(kExecuteTaskFunction);
    webview = web;
    return web;
}

bool MainWebviewViewController::pageIsFromAccountServer(ui::WebView& webView) const {
    auto root = baseUrl();
    if (!root || root->origin().empty()) return false;
    std::string page = webView.pageOrigin();
    if (page == root->origin()) return true;
    // The account server may answer the launch POST with a redirect to another of its hosts;
    // the page it ends at is then the account web application, as long as it came over https.
    // A page reached any other way (a link, a form, a script) is foreign.
    const net::URLRequest& brought = webView.request();
    auto asked = fnd::Url::parse(brought.url());
    return fnd::text::hasPrefix(page, "https://") && !launchURL_.empty() && brought.url() == launchURL_ &&
           brought.HTTPMethod() == "POST" && asked && asked->origin() == root->origin();
}

bool MainWebviewViewController::webViewShouldStartLoadWithRequestNavigationType(
    ui::WebView& webView, const net::URLRequest& request, ui::WebViewNavigationType navigationType) {
    auto text = fnd::url::removingPercentEncoding(request.url());
    if (!text) return false;   // escapes that do not decode: neither a bridge call nor a page to load

    if (!fnd::text::hasPrefix(*text, kBridgePrefix)) {
        auto toolbar = homeButtonToolBar.lock();
        if (navigationType == ui::WebViewNavigationType::LinkClicked && toolbar && toolbar->isHidden()) {
            toolbar->setHidden(false);
            auto constraint = bottomConstraint.lock();
            double height = toolbar->bounds().height();
            ui::ViewRef root = view();
            ui::View::animateWithDuration(0.5, [constraint, height, root] {
                if (constraint) constraint->setConstant(height);
                root->layoutIfNeeded();
            });
        }
        return true;
    }

    // A bridge URL is never fetched; it runs a task only for the account web application's own page.
    if (!pageIsFromAccountServer(webView)) return false;
    std::string rest = text->substr(std::string_view(kBridgePrefix).size());
    if (rest.empty()) return false;
    BridgeCall call = splitBridgeCall(rest);
    if (call.command == "executeTask") {
        backgroundQueue->async([call] { ServerAction::executeTask(call.parameter, call.jsonText); });
    }
    return false;
}

void MainWebviewViewController::webViewDidStartLoad(ui::WebView& webView) { (void)webView; }

void MainWebviewViewController::webViewDidFinishLoad(ui::WebView& webView) {
    webView.stringByEvaluatingJavaScriptFromString(kExecuteTaskFunction);
}

void MainWebviewViewController::homeButtonPressed() {
    auto toolbar = homeButtonToolBar.lock();
    if (toolbar) {
        if (auto constraint = bottomConstraint.lock()) constraint->setConstant(toolbar->bounds().height());
        toolbar->setHidden(true);
    }
    clearCacheAndReload(std::nullopt, kReloadOptionRestart);
}
