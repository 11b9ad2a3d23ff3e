// The fixture of the cart and checkout screens: a window whose root presents the cart's
// navigation stack (storyboard "InStoreCart", "cart"), the in-store backend the checkout commands
// go to, an image host for the thumbnails, a store whose cart takes ten units with five choices
// per item, the customer of the visit, and helpers for cart items and backend replies.
#pragma once

#include "checkout/CartList.h"
#include "checkout/CartProductCollectionCell.h"
#include "checkout/InStoreCarttProductViewController.h"
#include "checkout/InStoreReceiptViewController.h"
#include "checkout/InStoreReviewOrderViewController.h"
#include "checkout/InStoreUnsuccessfulController.h"
#include "instore/InStoreVisit.h"
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/device/Screen.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace checkouttest {

struct Item {
    std::string sku;
    int quantity = 1;
    std::string netprice = "10";
    std::string discount = "0";
    std::string originalcost = "12";
    std::string name = "Phone";
    std::string url = "";   // the thumbnail's URL, none when empty
};

// The backend's "response" of a command, as the reply text.
inline std::string reply(const fnd::Value& response) {
    return fnd::json::write(fnd::Value::dictionary({{"response", response}}));
}
inline std::string checkOutReply(bool cc, bool bta, bool savedCc, const std::string& total = "21.60",
                                 const std::string& tax = "1.60") {
    return reply(fnd::Value::dictionary(
        {{"cmd", "checkOut"},
         {"statuscode", "200"},
         {"checkOutDetails",
          fnd::Value::dictionary({{"total", total},
                                  {"totalTax", tax},
                                  {"condition", fnd::Value::dictionary({{"enableCC", cc ? "Y" : "N"},
                                                                        {"enableBTA", bta ? "Y" : "N"},
                                                                        {"enableSavedCC", savedCc ? "Y" : "N"}})}})}}));
}
inline std::string paidReply(const std::string& order = "ORD-77", const std::string& total = "21.60",
                             const std::string& tax = "1.60") {
    return reply(fnd::Value::dictionary(
        {{"cmd", "processPayment"},
         {"statuscode", "200"},
         {"orderDetail", fnd::Value::dictionary({{"total", total}, {"totalTax", tax}, {"ordernumber", order}})}}));
}
inline std::string refusedReply(const std::string& message = "Card declined", const std::string& txnid = "TX-9") {
    return reply(fnd::Value::dictionary(
        {{"cmd", "processPayment"}, {"statuscode", "500"}, {"statusmessage", message}, {"txnid", txnid}}));
}

class CheckoutTest : public testsupport::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        storeConfig(10, 5);
        gInStoreCustomerInfo = fnd::Value::dictionary({{"firstname", "Ana"}, {"emailid", "ana@example.com"}});
        gInStoreStore = fnd::Value::dictionary({{"storename", "Main Street"}, {"state", "WA"}});
        for (const char* name : {"Header-Icon-Arrow-Back-White-16-Normal", "Header-Icon-Close-Grey-24-Normal",
                                 "Loader_000.png", "Overlay-Gradient-Explore-Video-Light-520"})
            ui::Image::registerNamed(name, ui::Size{16, 16});
        showRoot();
    }

    static void storeConfig(long cartSize, long choicesPerItem) {
        fnd::Value cart = fnd::Value::dictionary({{"shoppingcartsize", cartSize}});
        if (choicesPerItem >= 0) cart.set("shoppingcartsizepersku", fnd::format("%ld", choicesPerItem));
        fnd::UserDefaults::standard().setObject("inStoreConfigResponse", fnd::Value::dictionary({{"shoppingcart", cart}}));
    }
    CartObjectRef makeItem(const Item& spec) const {
        auto item = std::make_shared<CartObject>();
        item->sku = spec.sku;
        item->selectedQuantity = spec.quantity;
        item->netprice = spec.netprice;
        item->discount = spec.discount;
        item->originalcost = spec.originalcost;
        item->itemname = spec.name;
        item->itemurls = fnd::Value::array();
        if (!spec.url.empty()) item->itemurls.append(images.url(spec.url));
        return item;
    }
    // The cart as the product pages fill it.
    void fillCart(const std::vector<Item>& items) {
        gCartItems = fnd::Value::array();
        for (const Item& spec : items) gCartItems.append(fnd::Value(makeItem(spec)));
    }
    std::vector<std::string> cartSkus() const {
        std::vector<std::string> skus;
        for (const fnd::Value& element : gCartItems.elements()) skus.push_back(element.objectAs<CartObject>()->sku.str());
        return skus;
    }

    // Presents the cart over the root, as a cart button does, and lets it come into view.
    std::shared_ptr<InStoreCarttProductViewController> openCart() {
        auto scene = ui::Storyboard::storyboardWithName("InStoreCart")->instantiateViewControllerWithIdentifier("cart");
        cartNav = std::dynamic_pointer_cast<ui::NavigationController>(scene);
        EXPECT_TRUE(cartNav);
        if (!cartNav) return nullptr;
        root->presentViewController(cartNav, true);
        settle();
        return std::dynamic_pointer_cast<InStoreCarttProductViewController>(cartNav->viewControllers().front());
    }
    // Ends the running transitions and lets the next turn's work run.
    void settle() {
        advance(ui::ViewController::kTransitionDuration);
        runUntil([] { return true; }, 0.05);
        driver.layout();
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return cartNav ? std::dynamic_pointer_cast<Screen>(cartNav->topViewController()) : nullptr;
    }
    // Waits for the outcome notification of a command and lets the screens act on it.
    void waitFor(const std::string& notification) {
        waitForNotification(notification);
        settle();
    }

    // The rows of a list, in order.
    std::vector<CartProductCollectionCellRef> rows(const std::weak_ptr<ui::CollectionView>& list) const {
        std::vector<CartProductCollectionCellRef> out;
        driver.layout();
        if (auto l = list.lock())
            for (auto& cell : l->visibleCells())
                if (auto row = std::dynamic_pointer_cast<CartProductCollectionCell>(cell)) out.push_back(row);
        return out;
    }
    static std::string text(const std::weak_ptr<ui::Label>& label) {
        auto l = label.lock();
        return l ? l->text() : "<none>";
    }
    static bool shows(const std::weak_ptr<ui::View>& view) {
        auto v = view.lock();
        return v && !v->isHidden();
    }

    testsupport::ImageHost images;
    ui::NavigationControllerRef cartNav;
    ui::TestDriver driver;
};

}  // namespace checkouttest
