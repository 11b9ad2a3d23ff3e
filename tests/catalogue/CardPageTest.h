// The fixture of the product page's content cards: a product page open on a product with one
// SKU, and the cards a page makes, mapped for that page and placed on it so that they can be
// tapped.
#pragma once

#include "catalogue/InStoreProductSubPage.h"
#include "instore/InStoreCardMapper.h"

#include "tests/catalogue/CatalogueTest.h"

#include "platform/ui/BadgeView.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/UserDefaults.h"

#include <memory>
#include <string>

namespace cataloguetest {

class CardPageTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        fnd::UserDefaults::standard().setObject(
            "inStoreConfigResponse",
            fnd::Value::dictionary({{"shoppingcart", fnd::Value::dictionary({{"shoppingcartsize", "20"}})}}));
    }

    // Opens the page of a product whose one SKU is `shown`.
    void openProduct(const fnd::Value& shown = sku("BLK", "Orvane One &amp; Case")) {
        page = openPage(productResponse({{bannerCard(shown, {})}}));
        ASSERT_TRUE(page);
    }

    // The card the page makes for `card`, on the page below its bar.
    template <class Card>
    std::shared_ptr<Card> mapped(const fnd::Value& card) {
        auto mapper = std::make_shared<InStoreCardMapper>(ui::Rect{0, 100, 320, 200});
        mapper->cardInfoJson = card;
        mapper->setCardForProductDetail(page);
        page->view()->addSubview(mapper);
        driver.layout();
        auto view = mapper->cardContentView;
        if (!view) return nullptr;
        if (auto found = std::dynamic_pointer_cast<Card>(view)) return found;
        return findIn<Card>(view);
    }

    // The screen on top of the page's navigation stack, once the push has ended.
    template <class Screen>
    std::shared_ptr<Screen> pushed() {
        advance(ui::ViewController::kTransitionDuration);
        driver.layout();
        return std::dynamic_pointer_cast<Screen>(page->navigationController()->topViewController());
    }

    // What a pushed screen's bar and cart buttons show.
    struct CartState {
        bool addHidden, addEnabled, editTakesTouches;
        std::string badge;   // "" without a badge
        std::string cartImage;
    };
    static CartState cartStateOf(const InStoreProductSubPage& screen) {
        auto add = screen.addToCartButton.lock();
        auto edit = screen.editToCartButton.lock();
        std::string badge;
        for (const auto& sub : screen.cartBtn->subviews())
            if (auto b = std::dynamic_pointer_cast<ui::BadgeView>(sub)) badge = b->badgeText();
        auto image = screen.cartBtn->imageForState(ui::ControlStateBits::Normal);
        return {add->isHidden(), add->isEnabled(), edit->isUserInteractionEnabled(), badge, image ? image->name() : ""};
    }
    static void putInCart(const fnd::Value& skuRecord, int quantity) {
        auto item = cartItemForSku(skuRecord);
        item->selectedQuantity = quantity;
        ASSERT_TRUE(CartList::addToCart(item));
    }

    InStoreProductDetailViewControllerRef page;
};

}  // namespace cataloguetest
