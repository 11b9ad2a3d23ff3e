// Storyboard "InStoreCart", scene "review": the order review. A scroll view stacks the item list
// (as tall as its rows), the tax and total box, the contact box, the card section (the full or the
// short card view, over one another) and the confirm button. The payment choice is a panel in the
// middle of the screen, hidden until asked for, with its three tagged choices and a cancel button.
#include "checkout/InStoreReviewOrderViewController.h"
#include "instore/InStoreStyle.h"
#include "resources/CheckoutScenes.h"

#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace checkoutscenes;

// Builds the order review in code and registers it as a storyboard scene. buildReview makes two
// layers under the root: a scroll view whose boxes are stacked by layOutColumn, and above it the
// hidden payment panel, which the root's layout function keeps centred. Four constraints (list
// height, card height, panel width and panel height) are shared with the controller, so their
// constants are where those sizes are changed. The last step wires actions and fields, and is
// skipped if the controller is not of the expected class.
constexpr double kBoxWidth = 300;
// The card section starts at the full height. The two values are also the heights of the two card
// views that lie in it.
constexpr double kFullCardHeight = 100, kShortCardHeight = 50;
constexpr double kPanelWidth = 280, kPanelHeight = 250;

ui::ViewRef buildReview(ui::ViewController& controller, ui::NibLoader& loader) {
    auto review = controller.selfAs<InStoreReviewOrderViewController>();
    auto root = makeRoot(loader);
    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(scroll);

    // One row first, so that the list asks for a row and grows to all of them.
    auto list = makeItemList(loader, {kMargin, kMargin, kBoxWidth, 70});
    // Scrolling is left to the outer scroll view, as the list is to be as tall as its rows.
    list->setScrollEnabled(false);
    scroll->addSubview(list);
    // This constraint has no second item, so its constant is the height itself. It starts at 70 to
    // match the frame above.
    auto listHeight = loader.constraint(scroll, list, ui::LayoutAttribute::Height, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, 70, "CollectionViewHeightlayoutConstraint");

    auto prices = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, 60});
    auto taxes = addRow(loader, prices, 8, "Taxes");
    auto total = addRow(loader, prices, 32, "Total");
    scroll->addSubview(prices);

    auto contact = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, 60});
    auto phone = addRow(loader, contact, 8, "Phone");
    auto email = addRow(loader, contact, 32, "Email");
    scroll->addSubview(contact);

    auto card = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, kFullCardHeight});
    // The full view is 100 tall. If the section shrinks to 50, clipping keeps the lower rows from
    // being drawn over the confirm button.
    card->setClipsToBounds(true);
    auto full = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, kFullCardHeight});
    full->setBackgroundColor(ui::Color::whiteColor());
    full->setAutoresizingMask(ui::FlexibleWidth);
    // The four rows are 24 apart, at 4, 28, 52 and 76, so the last one ends its step at 100, the
    // height of the full view.
    auto fullName = addRow(loader, full, 4, "Name");
    auto fullNumber = addRow(loader, full, 28, "Card");
    auto fullCode = addRow(loader, full, 52, "Security code");
    // A fixed mask stands in the row from the start, so no digits of the code are put on screen
    // here.
    fullCode->setText("xxx");
    auto fullExpiry = addRow(loader, full, 76, "Expires");
    card->addSubview(full);
    // Both card views start at the same corner, and this one is added later, so it covers the
    // upper 50 points of the full one. Neither is hidden here; the controller gets both and has to
    // choose.
    auto half = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, kShortCardHeight});
    half->setBackgroundColor(ui::Color::whiteColor());
    half->setAutoresizingMask(ui::FlexibleWidth);
    auto icon = loader.make<ui::ImageView>(ui::Rect{kMargin, 10, 45, 30});
    half->addSubview(icon);
    // The text starts at 65 and is 300 - 75 = 225 wide, so it ends at 290, 10 short of the box's
    // edge.
    auto cardName = makeLabel(loader, {65, 15, kBoxWidth - 75, 20}, "", 14);
    half->addSubview(cardName);
    card->addSubview(half);
    scroll->addSubview(card);
    // The column layout and the controller get this same object. Its constant has to agree with
    // the card view that is showing: 100 for the full one, 50 for the short one.
    auto cardHeight = loader.constraint(scroll, card, ui::LayoutAttribute::Height, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, kFullCardHeight,
                                        "creditCardParentViewHeightConstraint");

    auto confirm = makeButton(loader, {0, 0, kBoxWidth, kButtonHeight}, "Confirm and Pay");
    scroll->addSubview(confirm);
    // The order of the entries is the order on screen. Only the list and the card section carry a
    // height constraint; the other boxes pass none.
    layOutColumn(scroll, {{list, listHeight}, {prices, {}}, {contact, {}}, {card, cardHeight}, {confirm, {}}});

    // The payment choice.
    auto panel = loader.make<ui::View>(ui::Rect{0, 0, kPanelWidth, kPanelHeight});
    panel->setBackgroundColor(ui::Color::whiteColor());
    panel->setHidden(true);
    auto alertTotal = makeLabel(loader, {kMargin, 10, kPanelWidth - 2 * kMargin, 24}, "", 16, true);
    alertTotal->setTextAlignment(ui::TextAlignment::Center);
    panel->addSubview(alertTotal);
    // Ties a button's tag and title to the controller method it calls, so that one loop can build
    // the choices alike.
    struct Choice {
        long tag;
        const char* title;
        void (InStoreReviewOrderViewController::*action)(ui::Button&);
    };
    // The tags come from the controller's own constants, so code that looks a button up by tag
    // agrees with the buttons made here. A new choice also needs 48 more points of panel height.
    const Choice choices[] = {
        {InStoreReviewOrderViewController::kBillToAccountTag, "Bill to my account",
         &InStoreReviewOrderViewController::billToOrvaneAccount},
        {InStoreReviewOrderViewController::kNewCardTag, "Pay with a new card",
         &InStoreReviewOrderViewController::payWithTheNewCreditCard},
        {InStoreReviewOrderViewController::kSavedCardTag, "Pay with a saved card",
         &InStoreReviewOrderViewController::payWithTheSavedCreditCard},
    };
    // The total label ends at 10 + 24 = 34, and the buttons start 10 below it. With a step of 48
    // they stand at 44, 92 and 140.
    double y = 44;
    for (const Choice& choice : choices) {
        auto button = makeButton(loader, {kMargin, y, kPanelWidth - 2 * kMargin, 40}, choice.title);
        button->setTag(choice.tag);
        // Sets the title colour for the disabled state, so a choice that is switched off looks
        // different from the others.
        button->setTitleColor(InStoreStyle::lightGrey(), ui::ControlStateBits::Disabled);
        if (review) button->addTarget(review, choice.action, ui::ControlEvent::TouchUpInside);
        panel->addSubview(button);
        y += 48;
    }
    // After the loop y is 44 + 3 * 48 = 188, so this button ends at 228, inside the panel's 250.
    auto cancel = loader.make<ui::Button>(ui::Rect{kMargin, y, kPanelWidth - 2 * kMargin, 40});
    cancel->setTitle("Cancel");
    cancel->setTitleColor(InStoreStyle::darkGrey());
    panel->addSubview(cancel);
    // The panel belongs to the root and not to the scroll view, and is added after it. It
    // therefore lies above the content and stays in place while that scrolls.
    root->addSubview(panel);
    auto panelWidth = loader.constraint(root, panel, ui::LayoutAttribute::Width, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, kPanelWidth, "paymentSubViewWidth");
    auto panelHeight = loader.constraint(root, panel, ui::LayoutAttribute::Height, nullptr,
                                         ui::LayoutAttribute::NotAnAttribute, kPanelHeight, "paymentSubViewHeight");
    // Weak references keep the layout function, which the root stores, from holding the panel and
    // its constraints alive.
    std::weak_ptr<ui::View> weakPanel = panel;
    std::weak_ptr<ui::LayoutConstraint> weakWidth = panelWidth, weakHeight = panelHeight;
    root->setLayoutFunction([weakPanel, weakWidth, weakHeight](ui::View& v) {
        auto p = weakPanel.lock();
        if (!p) return;
        // If a constraint is gone, the size the panel was built with is used in its place.
        const double pw = weakWidth.lock() ? weakWidth.lock()->constant() : kPanelWidth;
        const double ph = weakHeight.lock() ? weakHeight.lock()->constant() : kPanelHeight;
        // On a root of 320 by 480, a panel of 280 by 250 is placed at (20, 115). With a height
        // constant of 200 it would move to y = 140 and so stay centred.
        p->setFrame({(v.bounds().width() - pw) / 2, (v.bounds().height() - ph) / 2, pw, ph});
    });

    // Without a controller the choices have no target either, as the loop above makes the same
    // test.
    if (review) {
        list->setDataSource(review);
        list->setDelegate(review);
        scroll->setDelegate(review);
        confirm->addTarget(review, &InStoreReviewOrderViewController::confirmAndPay, ui::ControlEvent::TouchUpInside);
        cancel->addTarget(review, &InStoreReviewOrderViewController::cancelPayment, ui::ControlEvent::TouchUpInside);
        review->productTableView = list;
        // The spelling of this field and of those below must match the controller's declarations,
        // odd as some are.
        review->CollectionViewHeightlayoutConstraint = listHeight;
        review->priceView = prices;
        review->taxesLable = taxes;
        review->totalPriceLable = total;
        review->contactInformationView = contact;
        review->phoneNumber = phone;
        review->emailAddress = email;
        review->creditCardParentView = card;
        review->creditCardParentViewHeightConstraint = cardHeight;
        review->creditCardFullInformationView = full;
        review->fullName = fullName;
        review->fullCardNumber = fullNumber;
        review->fullCardVerficationNumber = fullCode;
        review->fullCardExpiry = fullExpiry;
        review->creditCardHalfInformationView = half;
        review->halfCardIcon = icon;
        review->halfCardDisplayName = cardName;
        review->paymentSubView = panel;
        review->totalPriceAlerLabel = alertTotal;
        review->paymentSubViewHeight = panelHeight;
        review->paymentSubViewWidth = panelWidth;
    }
    return root;
}

// The factory makes the controller class that buildReview asks for, so the typed reference there
// matches.
const ui::StoryboardRegistrar reviewScene(
    "InStoreCart", "review",
    {[](ui::NibLoader& loader) { return loader.make<InStoreReviewOrderViewController>(); }, buildReview, {}});

}  // namespace
