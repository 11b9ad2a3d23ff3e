/*
 * Drives a screen from one JSON reply, taken from the beacon manager at load: the "cards" rows
 * become collection sections and the "ui" entries answer the action buttons by tag. viewDidLoad
 * fills the row caches before it attaches the controller as data source, because the collection
 * callbacks take counts and insets from the caches and go back to the reply only for the card
 * itself. A valid button press stores its entry in m_button, which buttonUrl, the help alert and
 * the scan handler read later. A scanned code waits in m_barcode until a page has finished loading
 * and is then passed to it by script.
 */
#include "instore/InStoreHomeController.h"

#include "app/ScriptText.h"
#include "instore/InStoreCardCollectionViewCell.h"
#include "instore/InStoreCardMapper.h"
#include "instore/InStorePagedCards.h"
#include "instore/InStoreStyle.h"
#include "services/Utils.h"

#include "platform/net/URLError.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <cmath>

namespace {

constexpr const char* kBannerRow = "banner";
constexpr double kBannerBottomInset = 10, kCardInset = 15;

ui::ColorRef cellBorderGrey() { return ui::Color::colorWithRed(0.714, 0.714, 0.714, 1); }

}  // namespace

void InStoreHomeController::viewDidLoad() {
    InStoreBaseViewController::viewDidLoad();
    uiPercentDifference = Utils::uiScreenPercentage(320);

    auto& center = fnd::NotificationCenter::defaultCenter();
    // The handlers capture the controller weakly, so they don't prolong its life, and a
    // notification that comes after it is gone does nothing.
    std::weak_ptr<InStoreHomeController> weak = weakSelf<InStoreHomeController>();
    center.addObserver(selfAs<InStoreHomeController>(), "NOTIFICATION_DID_SCAN_BARCODE", fnd::Value(),
                       [weak](const fnd::Notification& n) {
                           if (auto self = weak.lock()) self->barcodeScanSuccess(n);
                       });
    center.addObserver(selfAs<InStoreHomeController>(), "NOTIFICATION_BARCODE_SCAN_FAILED", fnd::Value(),
                       [weak](const fnd::Notification& n) {
                           if (auto self = weak.lock()) self->barcodeScanFailed(n);
                       });

    m_beaconManager = BeaconManager::sharedInstance();
    m_json = m_beaconManager->m_storeEntryResponse;
    setTitle(m_json["welcomebanner"]["text"].str());

    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->setBarTintColor(InStoreStyle::red());
        bar->setBackgroundColor(InStoreStyle::red());
        bar->setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
        bar->setTranslucent(false);
    }

    const std::vector<fnd::Value> rows = m_json["cards"].elements();
    // Held as a float and cast back to long for the section count; a float keeps whole numbers
    // exact up to 16,777,216, far beyond a number of rows.
    userActionCount = static_cast<float>(rows.size());
    // Both lists get one entry per row, so a section number indexes either of them. They are
    // emptied first so that a second run can't append to old rows and shift that match.
    cardsPerRow.clear();
    cardTypesRow.clear();
    for (const fnd::Value& row : rows) {
        cardsPerRow.push_back(static_cast<long>(row.count()));
        std::string kind;
        // The last card's type wins unless a banner came earlier, which then sticks: types "a",
        // "b" give "b", while "a", "banner", "b" give "banner". A row without cards leaves an
        // empty kind and is laid out like an ordinary card row.
        for (const fnd::Value& card : row.elements())
            if (kind != kBannerRow) kind = card["cardtype"].str();
        cardTypesRow.push_back(kind);
    }

    // Attached only now, when the counts and kinds are ready; a collection that asked earlier
    // would find no rows.
    if (auto cards = mainCollectionView.lock()) {
        cards->setDataSource(selfAs<InStoreHomeController>());
        cards->setDelegate(selfAs<InStoreHomeController>());
    }
    if (auto strip = promotionsCollectionView.lock()) strip->setDelegate(selfAs<InStoreHomeController>());
}

void InStoreHomeController::viewWillAppear(bool animated) { InStoreBaseViewController::viewWillAppear(animated); }

void InStoreHomeController::viewDidAppear(bool animated) { InStoreBaseViewController::viewDidAppear(animated); }

// Section picks the row and item the card within it, the same order in which viewDidLoad counted
// them, so an index path built from those counts points at an existing card.
fnd::Value InStoreHomeController::cardAt(const ui::IndexPath& indexPath) const {
    return m_json["cards"][indexPath.section][indexPath.item()];
}

long InStoreHomeController::numberOfSectionsInCollectionView(ui::CollectionView& /*collectionView*/) {
    return static_cast<long>(userActionCount);
}

long InStoreHomeController::collectionViewNumberOfItemsInSection(ui::CollectionView& /*collectionView*/, long section) {
    // The range is tested before the cast, since a negative section would turn into a huge
    // unsigned index.
    if (section < 0 || section >= static_cast<long>(cardsPerRow.size())) return 0;
    return cardsPerRow[static_cast<std::size_t>(section)];
}

ui::CollectionViewCellRef InStoreHomeController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                      const ui::IndexPath& indexPath) {
    auto dequeued = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    // A cell of another class gets no card, but still receives the border and shadow below.
    if (auto cell = std::dynamic_pointer_cast<InStoreCardCollectionViewCell>(dequeued)) {
        cell->cardJson = cardAt(indexPath);
        cell->parentViewController = selfAs<InStoreHomeController>();
        cell->addCardBaseSubview();
    }
    const ui::LayerRef& layer = dequeued->layer();
    layer->setBorderColor(cellBorderGrey());
    layer->setBorderWidth(0.5);
    layer->setShadowColor(cellBorderGrey());
    layer->setShadowOffset({1, 1});
    layer->setShadowOpacity(0.1f);
    // The collection shows every row; the screen's scroll view does the scrolling.
    if (auto height = mainCollectionHeight.lock()) height->setConstant(collectionView.collectionViewContentSize().height);
    return dequeued;
}

ui::Size InStoreHomeController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& /*collectionView*/,
                                                                           ui::CollectionViewLayout& /*layout*/,
                                                                           const ui::IndexPath& indexPath) {
    // The size is only known once the card's view exists, so each size query builds one through a
    // mapper of its own and reads its bounds. Anything costly in building a card is therefore paid
    // here as well as when its cell is filled.
    auto mapper = std::make_shared<InStoreCardMapper>();
    mapper->cardInfoJson = cardAt(indexPath);
    mapper->setCard();
    // A card for which the mapper made no view takes no room.
    if (!mapper->cardContentView) return {0, 0};
    const ui::Rect bounds = mapper->cardContentView->bounds();
    // A view of 159.9 by 120.5 points is reported as 159 by 120.
    return {std::trunc(bounds.width()), std::trunc(bounds.height())};
}

ui::EdgeInsets InStoreHomeController::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView& /*collectionView*/,
                                                                                 ui::CollectionViewLayout& /*layout*/,
                                                                                 long section) {
    const double s = uiPercentDifference;
    // The bounds test comes first and cuts the lookup short, so a section outside the list falls
    // through to the ordinary card insets.
    const bool banner = section >= 0 && section < static_cast<long>(cardTypesRow.size()) &&
                        cardTypesRow[static_cast<std::size_t>(section)] == kBannerRow;
    // A banner runs to both screen edges and has space below it only. On a 400-point screen the
    // scale is 400 / 320 = 1.25, so that space is 12.5 points, and the card rows below get 18.75
    // at the sides and bottom. No row has a top inset, so the gap between two rows is just the
    // upper row's bottom inset.
    if (banner) return {0, 0, kBannerBottomInset * s, 0};
    return {0, kCardInset * s, kCardInset * s, kCardInset * s};
}

void InStoreHomeController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto strip = promotionsCollectionView.lock();
    auto pages = promotionsPageControl.lock();
    // The controller is also the delegate of the main collection, whose scrolling arrives here
    // too; comparing addresses lets only the strip move the page control.
    if (strip && pages && &scrollView == strip.get()) pagedcards::followScrollPosition(*pages, *strip);
}

void InStoreHomeController::touchButton(ui::Button& sender) {
    const fnd::Value buttons = m_json["ui"];
    // With three entries, tags 0 to 2 pass. A rejected tag returns before m_button is touched, so
    // the previous button's entry stays current.
    if (sender.tag() < 0 || static_cast<std::size_t>(sender.tag()) >= buttons.count()) return;
    // Stored before the choice by id, because buttonUrl reads it at once for a web page and the
    // help alert reads it only when the user answers. An id not handled below still becomes the
    // current entry, and a scan that follows uses its URL.
    m_button = buttons[sender.tag()];
    const std::string id = m_button["id"].str();
    const fnd::Value message = m_button["action"]["message"];
    if (id == "GetHelp") {
        // This alert names the controller as its delegate, which brings the answer to
        // alertViewClickedButtonAtIndex; the pickup alert below passes none, as it has nothing to
        // report.
        auto alert = std::make_shared<ui::AlertView>(message["title"].str(), message["content"].str(),
                                                     selfAs<InStoreHomeController>(), "Cancel",
                                                     std::vector<std::string>{"Continue"});
        // The plain text style supplies the field that the answer handler reads at index 0.
        alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        alert->show();
    } else if (id == "ISPU") {
        auto alert = std::make_shared<ui::AlertView>(message["title"].str(), message["content"].str(), nullptr, "OK");
        alert->show();
    } else if (id == "TradeIn" || id == "Workshop") {
        webPage(buttonUrl());
    }
}

void InStoreHomeController::touchBanner(ui::Button& sender) {
    fnd::log("touchBanner " + std::to_string(sender.tag()));
}

std::string InStoreHomeController::buttonUrl() const { return m_button["action"]["launchUrl"].str(); }

void InStoreHomeController::webPage(const std::string& url) {
    // The address comes from the store's reply: only https (plain http to loopback hosts) opens.
    if (auto refusal = net::transportRefusal(url)) {
        fnd::log("InStoreHomeController: not opening " + refusal->description());
        return;
    }
    auto page = std::make_shared<ui::ViewController>();
    m_webView = std::make_shared<ui::WebView>(ui::Rect{{0, 0}, view()->bounds().size});
    // The delegate is set before the request starts, so the link filter and the finish handler
    // cover the first load as well.
    m_webView->setDelegate(selfAs<InStoreHomeController>());
    page->setView(m_webView);
    m_webView->loadRequest(net::URLRequest(url));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void InStoreHomeController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // "Cancel" is button 0 and "Continue" button 1. An empty name ends the request too, without a
    // message.
    if (buttonIndex != 1) return;
    auto field = alertView.textFieldAtIndex(0);
    const std::string name = field ? field->text() : "";
    if (name.empty()) return;

    // The body starts from a new dictionary filled with the reply's request entries; the names go
    // in last, so they replace entries with the same keys.
    fnd::Value body = fnd::Value::dictionary();
    body.addEntries(m_button["action"]["request"]);
    const std::vector<std::string> words = fnd::text::split(name, " ");
    // Only the outer words are sent: "X Y Z" gives first name X and last name Z, and a single word
    // "X" is sent as both.
    body.set("firstName", words.front());
    body.set("lastName", words.back());
    BeaconManager::sharedInstance()->postDictCompletionHandler(buttonUrl(), body, nullptr);
}

bool InStoreHomeController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& /*webView*/,
                                                                            const net::URLRequest& request,
                                                                            ui::WebViewNavigationType /*navigationType*/) {
    const std::string& url = request.url();
    if (!fnd::text::hasPrefix(url, kNativeLinkPrefix)) return true;
    if (url == kReloadHomeLink)
        if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    return false;
}

void InStoreHomeController::webViewDidFinishLoad(ui::WebView& webView) {
    // Scripts belong to the loaded document, so they are put in again after every finished load.
    // The second defines executeClientTask; when the page calls it with 10058, it moves to the
    // reload link, which the filter above catches and turns into a return to the root screen.
    webView.stringByEvaluatingJavaScriptFromString(kNoSelectionScript);
    webView.stringByEvaluatingJavaScriptFromString(kClientTaskScript);
    if (m_barcode) {
        // The code is outside text: it goes in as a string literal and cannot end the call.
        webView.stringByEvaluatingJavaScriptFromString("loadProduct(\"" + scriptStringLiteralContent(*m_barcode) + "\")");
        // Cleared once handed over, so following a link inside the page doesn't load the same
        // product again.
        m_barcode.reset();
    }
}

void InStoreHomeController::barcodeScanSuccess(const fnd::Notification& notification) {
    // Kept before the page is opened, so the finish handler finds it. An object that isn't text
    // leaves the waiting code as it was, and the page is opened all the same.
    if (notification.object.isString()) m_barcode = notification.object.str();
    webPage(buttonUrl());
}

// A failed scan opens no page and leaves a code that is already waiting in place.
void InStoreHomeController::barcodeScanFailed(const fnd::Notification& /*notification*/) {}
