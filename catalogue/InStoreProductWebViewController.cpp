/*
 * Builds one HTML page from a plain-text title, which is escaped, and a description inserted as
 * markup, and loads it once the base's own set-up has run.
 */
#include "catalogue/InStoreProductWebViewController.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"

#include <optional>

void InStoreProductWebViewController::viewDidLoad() {
    InStoreProductSubPage::viewDidLoad();
    if (webView) webView->loadHTMLString(pageHTML(), std::nullopt);
}

std::string InStoreProductWebViewController::pageHTML() const {
    const std::string filledHeader = fnd::format(kHeaderTemplate, fnd::text::escapedForHTML(header));
    return fnd::format(kPageTemplate, filledHeader, htmlString);
}
