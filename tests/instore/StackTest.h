// The fixture of the card stack tests: a 260 x 300 stack on the in-store root's view on a
// 320-point screen, the customer in zone 5 ("Phones"), stack JSONs with any number of items, and a
// finger that drags the front card by its bottom strip.
#pragma once

#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "instore/cardStackView.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Screen.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Value.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace instoretest {

class StackTest : public testsupport::AppTest {
protected:
    static constexpr double kStackWidth = 260, kStackHeight = 300;

    void SetUp() override {
        AppTest::SetUp();
        dev::Screen::mainScreen().setSize(320, 568);
        gInStoreZones = fnd::Value::array({fnd::Value::dictionary(
            {{"type", "5"}, {"name", "Phones"}, {"displaydescription", "Every phone we sell, to try."}})});
        gInStoreBeaconType = 5;
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        // The in-store root, with a plain view: product cards present their pages on it.
        host = std::make_shared<InStoreViewController>();
        host->setViewLoader([](ui::ViewController& c) { c.setView(std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568})); });
        gInStoreRootController = host;
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        makeStack();
    }
    void TearDown() override {
        window->setHidden(true);
        AppTest::TearDown();
    }

    // A new stack in place of the current one (after a change of screen width, say).
    void makeStack() {
        if (stack) stack->removeFromSuperview();
        stack = std::make_shared<cardStackView>(ui::Rect{30, 60, kStackWidth, kStackHeight});
        stack->awakeFromNib();
        pages = std::make_shared<ui::PageControl>(ui::Rect{0, 370, 320, 20});
        stack->stackPageControl = pages;
        host->view()->addSubview(stack);
        host->view()->addSubview(pages);
    }

    // Item k has the SKU "S<k>".
    static fnd::Value item(int k) {
        return fnd::Value::dictionary({{"skus", fnd::Value::array({fnd::Value::dictionary({
                                                    {"sku", fnd::format("S%d", k)},
                                                    {"productname", fnd::format("Item %d", k)},
                                                    {"netprice", "99.99"},
                                                    {"rating", 4},
                                                    {"itemurl", fnd::Value::array()},
                                                })})}});
    }
    static fnd::Value stackJson(int items, const char* templateId = "zonecardtemplate") {
        fnd::Value list = fnd::Value::array();
        for (int k = 0; k < items; ++k) list.append(item(k));
        return fnd::Value::dictionary({{"templateid", templateId},
                                       {"cardtype", "zonecover"},
                                       {"beacontype", 5},
                                       {"displaytitle", "Phones"},
                                       {"iteminfo", list}});
    }
    void build(int items) {
        stack->stackJson = stackJson(items);
        stack->coverImageUrl = "Explore-Cover-Phones";
        stack->initCardStack();
        settle();
    }
    // Lets every animation end.
    void settle() { advance(2); }

    // "cover" or the SKU of the card in front.
    std::string front() const { return nameOf(stack->cardContentViews().front()); }
    static std::string nameOf(const InStoreCardStackBaseRef& card) {
        if (!card) return "none";
        fnd::Value sku = card->cardJson["skus"][0]["sku"];
        return sku.isString() ? sku.str() : "cover";
    }
    // The card containers among the stack's subviews.
    std::size_t containers() const { return stack->subviews().size(); }

    // Where the front card's bottom strip is, in the stack's space.
    ui::Point handle() const {
        auto strip = stack->cardContentViews().front()->bottomView.lock();
        return strip->convertPointToView(strip->bounds().center(), stack.get());
    }
    // A finger on the front card's strip, moved `dx` in `steps` equal moves, then lifted.
    bool drag(double dx, int steps) {
        const ui::Point from = handle();
        return driver.drag(stack, from, {from.x + dx, from.y}, steps);
    }

    ui::WindowRef window;
    std::shared_ptr<InStoreViewController> host;
    cardStackViewRef stack;
    std::shared_ptr<ui::PageControl> pages;
    ui::TestDriver driver;
};

}  // namespace instoretest
