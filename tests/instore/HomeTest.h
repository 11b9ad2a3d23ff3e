// The fixture of the store-home tests: the in-store root in a window (InStoreScreenTest), the
// loopback in-store backend, a store web server for the pages and the help request, an image
// host, and the store-entry reply of tests/data/instore/store-entry.json with its example hosts
// pointed at those servers. openHome() holds a reply for the visit and pushes the home built from
// it; cards() lists what its rows show.
#pragma once

#include "instore/BeaconManager.h"
#include "instore/InStoreCardCollectionViewCell.h"
#include "instore/InStoreHomeController.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace instoretest {

class HomeTest : public InStoreScreenTest {
protected:
    void SetUp() override {
        InStoreScreenTest::SetUp();
        kInStoreServerRoot.set(backend.baseUrl());
        gSpecialistRequested = false;
        storeWeb.setFallback([](const testsupport::RecordedRequest& request) {
            return testsupport::Reply::html("<html><body>" + request.path + "</body></html>");
        });
    }
    void TearDown() override {
        BeaconManager::sharedInstance()->m_storeEntryResponse = fnd::Value();
        storeWeb.stop();
        images.stop();
        backend.stop();
        InStoreScreenTest::TearDown();
    }

    // The "response" of the store-entry fixture, its example hosts pointed at the test servers.
    fnd::Value storeEntry() const {
        std::string text;
        EXPECT_TRUE(fnd::files::readText(std::string(MYORVANE_TEST_DATA) + "/instore/store-entry.json", text));
        text = fnd::text::replaceAll(text, "https://store.example.com/", storeWeb.baseUrl());
        text = fnd::text::replaceAll(text, "https://images.example.com/", images.baseUrl());
        return fnd::json::parse(text)["response"];
    }
    // The fixture with its "cards" replaced.
    fnd::Value entryWithCards(const std::string& cardsJson) const {
        fnd::Value entry = storeEntry().mutableCopy();
        entry.set("cards", fnd::json::parse(cardsJson));
        return entry;
    }

    // Holds `entry` for the visit and shows the home made from it on the root's navigation stack.
    std::shared_ptr<InStoreHomeController> openHome(const fnd::Value& entry) {
        BeaconManager::sharedInstance()->m_storeEntryResponse = entry;
        storeConfig(entry["config"]);
        auto board = ui::Storyboard::storyboardWithName("InStore");
        home = std::dynamic_pointer_cast<InStoreHomeController>(
            board ? board->instantiateViewControllerWithIdentifier("InStoreHome") : nullptr);
        EXPECT_TRUE(home);
        if (!home) return nullptr;
        nav->setViewControllers({home}, false);
        settle();
        return home;
    }
    // Layout passes until the rows have grown to show every card.
    void settle() {
        for (int pass = 0; pass < 4; ++pass) driver.layout();
    }

    ui::CollectionViewRef rows() const { return home->mainCollectionView.lock(); }
    // The cells of the rows, in row order.
    std::vector<std::shared_ptr<InStoreCardCollectionViewCell>> cells() const {
        std::vector<std::shared_ptr<InStoreCardCollectionViewCell>> out;
        for (const auto& cell : rows()->visibleCells())
            if (auto card = std::dynamic_pointer_cast<InStoreCardCollectionViewCell>(cell)) out.push_back(card);
        return out;
    }
    // The card view a row's cell shows, as the class the test expects.
    template <class Card>
    std::shared_ptr<Card> card(long row, long item = 0) const {
        auto cell = std::dynamic_pointer_cast<InStoreCardCollectionViewCell>(
            rows()->cellForItemAtIndexPath(ui::IndexPath::indexPathForItem(item, row)));
        if (!cell || !cell->cardMapper) return nullptr;
        auto view = cell->cardMapper->cardContentView;
        if (auto direct = std::dynamic_pointer_cast<Card>(view)) return direct;
        // Storyboard cards: the card view inside the controller's view.
        for (const ui::ViewRef& sub : view ? view->subviews() : std::vector<ui::ViewRef>{})
            if (auto inner = std::dynamic_pointer_cast<Card>(sub)) return inner;
        return nullptr;
    }

    static long hits(const std::string& name) {
        return WebServiceManager::sharedWebServiceManager().getCounterDictionary()[name].integerValue();
    }
    // The controller on top of what the in-store root presents (inside its navigation controller).
    ui::ViewControllerRef presentedScreen() const {
        auto presented = root->presentedViewController();
        if (auto presentedNav = std::dynamic_pointer_cast<ui::NavigationController>(presented))
            return presentedNav->topViewController();
        return presented;
    }
    // The web page the home pushed last, once its load has finished.
    ui::WebViewRef loadedPage() {
        auto page = home->m_webView;
        if (!page) return nullptr;
        EXPECT_TRUE(runUntil([&] { return !page->isLoading() && !page->pageURL().empty(); }));
        return page;
    }

    testsupport::InStoreBackend backend;
    testsupport::LoopbackServer storeWeb;
    testsupport::ImageHost images;
    std::shared_ptr<InStoreHomeController> home;
};

}  // namespace instoretest
