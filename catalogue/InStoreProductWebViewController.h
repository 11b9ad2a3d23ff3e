// The text page of a product text card: the card's HTML description in a web view, headed by the
// card's title, under the product page's bar with the cart button and the add-to-cart buttons.
// Pushed by the card with htmlString and header set; scene "inStoreWebView" of the product pages'
// storyboards. Main thread only.
#pragma once

#include "catalogue/InStoreProductSubPage.h"

#include "platform/ui/WebView.h"

#include <memory>
#include <string>

class InStoreProductWebViewController : public InStoreProductSubPage {
public:
    // The page in the templates below, loaded with no base URL.
    static constexpr const char* kHeaderTemplate =
        "<p style='font-size:14px; font-family:OrvaneSorel-Bold; color:#333333'; > %@ </p>";
    static constexpr const char* kPageTemplate =
        "<div id ='foo' align='justify' style='font-size:14px; font-family:OrvaneSorel-Book; color:#333333';>%@ %@ <div>";

    // Loads the page: the header as text in the header template, then the description as HTML.
    void viewDidLoad() override;
    // The page as it is loaded.
    std::string pageHTML() const;

    ui::WebViewRef webView;
    // The card's "displaydescription", HTML as the reply gave it.
    std::string htmlString;
    // The card's title as plain text.
    std::string header;
};
using InStoreProductWebViewControllerRef = std::shared_ptr<InStoreProductWebViewController>;
