// The fixture of the product-page tests: a window whose root stands in for the application's
// root controller, the in-store backend the lookups go to, a store with a ten-unit cart, a
// stand-in cart screen under "InStoreCart" / "cart", and product-page replies built from a few
// SKUs.
#pragma once

#include "catalogue/CurrentProduct.h"
#include "catalogue/InStoreProductBannerView.h"
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/InStoreProductDetailViewControllerWall.h"
#include "checkout/CartList.h"
#include "instore/InStoreCardMapper.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Screen.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

#include "tests/support/InStoreBackend.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TestEnvironment.h"

#include <memory>
#include <string>
#include <vector>

namespace cataloguetest {

// One SKU of a product: id, name, list price, discount, price after it, units in stock, images.
inline fnd::Value sku(const std::string& id, const std::string& name, const std::string& originalcost = "199.99",
                      const std::string& discount = "0", const std::string& netprice = "199.99",
                      const std::string& instockqty = "4", int images = 2) {
    fnd::Value urls = fnd::Value::array();
    for (int i = 1; i <= images; ++i) urls.append(id + "-picture-" + std::to_string(i));
    return fnd::Value::dictionary({{"sku", id},
                                   {"itemname", name},
                                   {"originalcost", originalcost},
                                   {"discount", discount},
                                   {"netprice", netprice},
                                   {"hbqtdiscount", "0"},
                                   {"instockqty", instockqty},
                                   {"instockdisplaymsg", instockqty == "0" ? "Out of stock" : "In stock"},
                                   {"itemurl", urls},
                                   {"color", id + " colour"}});
}

// The banner card of a product with one SKU shown and one swatch per entry of `colours`
// (SKU id, "#RRGGBB").
inline fnd::Value bannerCard(const fnd::Value& shown, const std::vector<std::pair<std::string, std::string>>& colours,
                             const fnd::Value& rating = fnd::Value("4.5"),
                             const std::string& maker = "Orvane &amp; Sons") {
    fnd::Value more = fnd::Value::array();
    for (const auto& [id, hex] : colours) more.append(fnd::Value::dictionary({{"sku", id}, {"color", hex}}));
    fnd::Value item = fnd::Value::dictionary({{"manufacturer", maker}, {"skus", fnd::Value::array({shown})}});
    if (!rating.isAbsent()) item.set("rating", rating);
    return fnd::Value::dictionary({{"templateid", "productBannerCard"},
                                   {"cardname", "banner"},
                                   {"iteminfo", fnd::Value::array({item})},
                                   {"moresku", more}});
}

inline fnd::Value card(const std::string& templateId, const std::string& cardName = "") {
    return fnd::Value::dictionary(
        {{"templateid", templateId}, {"cardname", cardName}, {"displaytitle", templateId + " " + cardName}});
}

// The "response" of a product lookup: rows of cards.
inline fnd::Value productResponse(const std::vector<std::vector<fnd::Value>>& rows) {
    fnd::Value cards = fnd::Value::array();
    for (const auto& row : rows) cards.append(fnd::Value::array(row));
    return fnd::Value::dictionary({{"cmd", "getOptProductDetailsPageInfo"}, {"statuscode", "200"}, {"cards", cards}});
}

inline std::string replyText(const fnd::Value& response) {
    return fnd::json::write(fnd::Value::dictionary({{"response", response}}));
}

// Black (SKU "BLK") and white ("WHT") colours of one phone.
inline const std::vector<std::pair<std::string, std::string>>& twoColours() {
    static const std::vector<std::pair<std::string, std::string>> colours{{"BLK", "#000000"}, {"WHT", "#FFFFFF"}};
    return colours;
}

class CatalogueTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A store whose cart takes up to ten units.
        fnd::UserDefaults::standard().setObject(
            "inStoreConfigResponse",
            fnd::Value::dictionary({{"shoppingcart", fnd::Value::dictionary({{"shoppingcartsize", "10"}})}}));
        ui::Image::registerNamed("Loader_000.png", ui::Size{30, 30});
        ui::Image::registerNamed("Overlay-Gradient-Explore-Video-Light-520", ui::Size{320, 520});
        ui::Storyboard::registerScene("InStoreCart", "cart",
                                      {[](ui::NibLoader& loader) {
                                           auto cart = loader.make<ui::ViewController>();
                                           cart->setTitle("cart");
                                           return cart;
                                       },
                                       nullptr,
                                       {}});
        showRoot();
    }

    // Presents a product page for the reply from `presenter` (the root when none), as a lookup does.
    template <class Page = InStoreProductDetailViewController>
    std::shared_ptr<Page> openPage(const fnd::Value& response, ui::ViewControllerRef presenter = nullptr) {
        const bool wall = std::is_same_v<Page, InStoreProductDetailViewControllerWall>;
        auto board = ui::Storyboard::storyboardWithName(wall ? "InStoreGetProductDetailsWall" : "InStoreGetProductDetails");
        auto page = std::dynamic_pointer_cast<Page>(
            board->instantiateViewControllerWithIdentifier(wall ? "inStoreProductDetailWall" : "inStoreProductDetail"));
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        page->m_json = wall ? response.mutableCopy() : response;
        (presenter ? presenter : root)->presentViewController(std::make_shared<ui::NavigationController>(page), false);
        driver.layout();
        return page;
    }

    // The banner card on a page, once laid out and drawn.
    static InStoreProductBannerViewRef bannerOf(const InStoreProductDetailViewControllerRef& page) {
        ui::TestDriver().layout();
        for (auto& cell : page->mainCollectionView->visibleCells()) {
            auto found = findIn<InStoreProductBannerView>(cell);
            if (found) return found;
        }
        return nullptr;
    }

    template <class T>
    static std::shared_ptr<T> findIn(const ui::ViewRef& view) {
        if (auto t = std::dynamic_pointer_cast<T>(view)) return t;
        for (auto& sub : view->subviews())
            if (auto t = findIn<T>(sub)) return t;
        return nullptr;
    }

    // Lets a lookup's reply arrive and be handled.
    bool waitForCommands(std::size_t n) {
        return runUntil([&] { return backend.requests("getOptProductDetailsPageInfo").size() >= n; });
    }

    ui::TestDriver driver;
};

}  // namespace cataloguetest
