// The JavaScript bridge: any URL navigated to by the account page's script or by a link, or by a
// page of another origin, and any task code with any JSON text handed to the task dispatcher on
// the web client's background queue, in the started application. A bridge URL is never loaded; one
// from a foreign page runs nothing (no file, launch value, restart or opened URL changes); a task
// opens at most one URL.
#include "fuzz/FuzzApplication.h"

#include "app/MainWebviewViewController.h"
#include "app/ServerAction.h"

#include "platform/device/Application.h"
#include "platform/ui/WebView.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <string>

namespace {

enum Caller { ScriptOfAccountPage, LinkOfAccountPage, ScriptOfForeignPage, Dispatcher };

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    (void)fuzz::StartedApplication::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::StartedApplication& app = fuzz::StartedApplication::shared();
    (void)app.reset();
    auto client = app.client();
    const auto webview = client->webview;

    fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const auto caller = static_cast<Caller>(flags % 4);
    if (caller == Dispatcher) {
        const std::string code(in.line());
        const std::string json(in.rest());
        client->backgroundQueue->async([code, json] { ServerAction::executeTask(code, json); });
        app.settle();
    } else {
        std::string url = (flags & 4) ? MainWebviewViewController::kBridgePrefix : "";
        url += in.rest();
        if (caller == ScriptOfForeignPage) app.showPage(fuzz::StartedApplication::kForeignRoot);
        const bool loaded = caller == LinkOfAccountPage ? webview->simulateLinkClick(url)
                                                        : webview->simulateScriptLocationChange(url);
        app.settle();
        auto decoded = fnd::url::removingPercentEncoding(url);
        const bool bridgeURL = decoded && fnd::text::hasPrefix(*decoded, MainWebviewViewController::kBridgePrefix);
        if (bridgeURL) fuzz::require(!loaded, "a bridge URL is never loaded");
        if (bridgeURL && caller == ScriptOfForeignPage) {
            fuzz::require(app.home().changed().empty(), "a foreign page's bridge call writes nothing");
            fuzz::require(dev::Application::sharedApplication().openedURLs().empty(), "a foreign page's bridge call opens nothing");
            fuzz::require(client->webview == webview && client->modifiedSendParameters().isAbsent() &&
                              !client->deepLinkPageType(),
                          "a foreign page's bridge call leaves the web client alone");
        }
    }
    fuzz::require(dev::Application::sharedApplication().openedURLs().size() <= 1, "a task opens at most one URL");
    return 0;
}
