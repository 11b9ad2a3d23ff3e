#include "catalogue/InStoreProductWebViewController.h"

#include "platform/foundation/Format.h"

#include <optional>

namespace {

// The title is plain text: its markup characters must not become markup of the page.
std::string escapedForHTML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

void InStoreProductWebViewController::viewDidLoad() {
    InStoreProductSubPage::viewDidLoad();
    if (webView) webView->loadHTMLString(pageHTML(), std::nullopt);
}

std::string InStoreProductWebViewController::pageHTML() const {
    const std::string filledHeader = fnd::format(kHeaderTemplate, escapedForHTML(header));
    return fnd::format(kPageTemplate, filledHeader, htmlString);
}
