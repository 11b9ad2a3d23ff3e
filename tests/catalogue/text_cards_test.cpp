// The product text cards (overview, features, technical specifications) and the text page they
// open, with the page's bar and cart buttons that the pushed product screens share.
#include "catalogue/InStoreProductCommonCardView.h"
#include "catalogue/InStoreProductWebViewController.h"

#include "tests/catalogue/CardPageTest.h"

#include "platform/device/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cataloguetest::sku;

// An absent title or description leaves its key out of the card, so a test can tell a missing text
// from an empty one.
fnd::Value textCard(const std::string& name, const fnd::Value& title, const fnd::Value& description) {
    fnd::Value card = fnd::Value::dictionary({{"templateid", "productPageFeatureTab"}, {"cardname", name}});
    if (!title.isAbsent()) card.set("displaytitle", title);
    if (!description.isAbsent()) card.set("displaydescription", description);
    return card;
}

class TextCardsTest : public cataloguetest::CardPageTest {
protected:
    // Makes a card, taps it and returns the page that was pushed, or null if the card could not be
    // made or tapped, so callers assert on the result. The product page must already be open,
    // because the text page is pushed on top of it. The default description is there because a
    // card without one opens nothing.
    std::shared_ptr<InStoreProductWebViewController> openTextPage(const fnd::Value& title,
                                                                  const char* description = "<ul><li>5G</li></ul>") {
        auto card = mapped<InStoreProductCommonCardView>(textCard("feature", title, description));
        if (!card || !driver.tap(card)) return nullptr;
        return pushed<InStoreProductWebViewController>();
    }
};

TEST_F(TextCardsTest, EachTextCardShowsItsIconAndPlainTextsScaledToTheScreen) {
    // Sizes scale with the screen's width: the design height of 120 at 320 points becomes 120 *
    // 375 / 320 = 140.625 at 375.
    struct Case {
        double screenWidth;
        const char* name;
        const char* icon;   // "" keeps the nib's, which has none
        ui::Size size;
    } cases[] = {
        {320, "overview", "Product-Icon-Overview-32", {320, 120}},
        {375, "feature", "Product-Icon-Features-32", {375, 140.625}},
        {320, "techSpecs", "Product-Icon-Techspecs-32", {320, 120}},
        // Not a text card: the empty placeholder.
        {320, "gallery", "", {320, 1}},
    };
    openProduct();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width is set before the card is made, since the card's frame and font size are
        // worked out from it.
        dev::Screen::mainScreen().setSize(c.screenWidth, 667);
        auto card = mapped<InStoreProductCommonCardView>(
            textCard(c.name, "Ready &amp; <b>able</b>", "Up to 20 hours&nbsp;of &quot;talk&quot;"));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->frame().size, c.size);
        auto icon = card->cardIcon.lock()->image();
        EXPECT_EQ(icon ? icon->name() : "", c.icon);
        // The placeholder is checked for its size and missing icon only; the texts do not apply to
        // it.
        if (std::string(c.icon).empty()) continue;
        EXPECT_EQ(card->cardNameLabel.lock()->text(), "Ready & able");
        // The entity for a non-breaking space becomes the character U+00A0 and not an ordinary
        // space, so the expected text has to spell it out.
        EXPECT_EQ(card->cardDescriptionLabel.lock()->text(), "Up to 20 hours\u00a0of \"talk\"");
        // The 14-point design size stays 14 at a width of 320 and becomes 16.40625 at 375.
        EXPECT_DOUBLE_EQ(card->cardNameLabel.lock()->font()->pointSize, 14 * c.screenWidth / 320);
    }
}

TEST_F(TextCardsTest, TheTextPageShowsTheDescriptionUnderTheTitleWhoseMarkupCharactersStayText) {
    openProduct();
    auto textPage = openTextPage("Size &lt;5&quot; &amp; up", "<ul><li>5G &amp; Wi-Fi</li></ul>");
    ASSERT_TRUE(textPage);
    // The header is the decoded title. In the page's HTML below, its <, quote and & are escaped
    // again; put in raw, the "<5" would be read as the start of a tag.
    EXPECT_EQ(textPage->header, "Size <5\" & up");
    // The description is markup already, so it is passed on unchanged and its "&amp;" is neither
    // decoded nor escaped a second time.
    EXPECT_EQ(textPage->htmlString, "<ul><li>5G &amp; Wi-Fi</li></ul>");
    // The page text is not there at once after the push, so the test waits for it before
    // comparing.
    ASSERT_TRUE(runUntil([&] { return !textPage->webView->pageText().empty(); }));
    EXPECT_EQ(textPage->webView->pageText(),
              "<div id ='foo' align='justify' style='font-size:14px; font-family:OrvaneSorel-Book; color:#333333';>"
              "<p style='font-size:14px; font-family:OrvaneSorel-Bold; color:#333333'; > Size &lt;5&quot; &amp; up </p>"
              " <ul><li>5G &amp; Wi-Fi</li></ul> <div>");
    EXPECT_EQ(textPage->webView->pageURL(), "about:blank");
    EXPECT_EQ(textPage->title(), "Orvane One & Case");

    ASSERT_TRUE(driver.tapBarButtonItem(textPage->navigationItem()->leftBarButtonItem()));
    // Lets the pop animation finish before the top controller is checked.
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(page->navigationController()->topViewController(), page);
}

TEST_F(TextCardsTest, ACardWithoutADescriptionOpensNothing) {
    openProduct();
    // The three ways a description can be missing: no key in the card, an empty text and a null.
    for (const fnd::Value& description : {fnd::Value(), fnd::Value(""), fnd::Value::null()}) {
        auto card = mapped<InStoreProductCommonCardView>(textCard("overview", "Overview", description));
        ASSERT_TRUE(card);
        // The card still takes the tap; it is the push that does not happen, so the product page
        // stays on top.
        EXPECT_TRUE(driver.tap(card));
        EXPECT_EQ(pushed<ui::ViewController>(), page);
    }
}

TEST_F(TextCardsTest, TheCartButtonsFollowTheStockAndTheCart) {
    // The badge counts the units of all products: 2 of this one and 1 of another show "3". The add
    // button is hidden only when this product itself is in the cart, so 12 units of another leave
    // it visible. With no stock and an empty cart neither button can be used.
    struct Case {
        const char* instockqty;
        int unitsOfThisSku, unitsOfAnother;
        CartState state;
    } cases[] = {
        {"4", 0, 0, {false, true, true, "", "Navigation-Icon-Cart-Empty-Grey-29-Normal"}},
        {"0", 0, 0, {false, false, false, "", "Navigation-Icon-Cart-Empty-Grey-29-Normal"}},
        {"4", 0, 12, {false, true, true, "12", "Navigation-Icon-Cart-Full-Grey-46-Normal"}},
        {"4", 2, 1, {true, true, true, "3", "Navigation-Icon-Cart-Full-Grey-46-Normal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.instockqty) + " " + std::to_string(c.unitsOfThisSku));
        // The cart is global and would otherwise carry the units of one case over into the next.
        gCartItems = fnd::Value();
        const fnd::Value shown = sku("BLK", "Orvane One", "199.99", "0", "199.99", c.instockqty);
        // The cart is filled before the pages open, so this checks the state they start with; the
        // next test covers a change while the page is showing.
        if (c.unitsOfThisSku) putInCart(shown, c.unitsOfThisSku);
        if (c.unitsOfAnother) putInCart(sku("WHT", "Orvane One"), c.unitsOfAnother);
        openProduct(shown);
        auto textPage = openTextPage("Features");
        ASSERT_TRUE(textPage);
        const CartState state = cartStateOf(*textPage);
        EXPECT_EQ(state.addHidden, c.state.addHidden);
        EXPECT_EQ(state.addEnabled, c.state.addEnabled);
        EXPECT_EQ(state.editTakesTouches, c.state.editTakesTouches);
        EXPECT_EQ(state.badge, c.state.badge);
        EXPECT_EQ(state.cartImage, c.state.cartImage);
        // Closes the screens of this case so that the next one can open its product afresh.
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(TextCardsTest, AddingFromTheTextPageHidesTheButtonAndCountsOnTheBadge) {
    openProduct();
    auto textPage = openTextPage("Features");
    ASSERT_TRUE(textPage);
    ASSERT_TRUE(driver.tap(textPage->addToCartButton.lock()));
    EXPECT_EQ(CartList::getCartQty(), 1);
    EXPECT_EQ(gCartItems[0].objectAs<CartObject>()->discount.str(), "0");
    // Read again after the tap, on the same page, to show that the buttons and the badge follow
    // the cart without the page being reopened.
    CartState state = cartStateOf(*textPage);
    EXPECT_TRUE(state.addHidden);
    EXPECT_EQ(state.badge, "1");

    // The cart opens from both the bar and the go-to-cart button.
    ASSERT_TRUE(driver.tap(textPage->editToCartButton.lock()));
    // The cart is presented with a transition, so time is moved on by its length before the
    // presented controller is examined.
    advance(ui::ViewController::kTransitionDuration);
    ASSERT_TRUE(textPage->presentedViewController());
    EXPECT_EQ(textPage->presentedViewController()->title(), "cart");
}

}  // namespace
