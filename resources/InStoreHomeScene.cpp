// Storyboard "InStore", scene "InStoreHome": the store home. Under the top bar a scroll view holds
// the action buttons the store offers (one button per "ui" entry this layout knows, tagged with
// the entry's index), the rows of cards, grown by its height constraint to show every row, and the
// paged promotions strip with its page control.
#include "instore/BeaconManager.h"
#include "instore/InStoreCardCollectionViewCell.h"
#include "instore/InStoreHomeController.h"
#include "instore/InStoreStyle.h"
#include "resources/HomeCardLayout.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Builds the store home's view tree and registers it as a storyboard scene. The action buttons
// come from the store entry response held by BeaconManager, read once while the view is built. Two
// layout functions then place everything: the root's sets the top bar and the scroll view, and the
// scroll view's stacks buttons, cards and the promotions strip and sets the content size. Both
// read their heights and gaps from constraints that are also handed to the controller or the top
// bar, so changing a constant there moves the views at the next layout.
constexpr double kButtonRowHeight = 44;

// The action buttons this layout shows, by "id"; scan and pay lives in the top bar.
const std::map<std::string, std::string>& buttonTitles() {
    // Built on the first call and shared afterwards. Returning a reference matters: the caller
    // compares an iterator from one call with end() from another, which is valid only within the
    // same map.
    static const std::map<std::string, std::string> titles{
        {"GetHelp", "Get Help"}, {"ISPU", "In-Store Pickup"}, {"TradeIn", "Trade In"}, {"Workshop", "Workshops"}};
    return titles;
}

// The store entry response has to be in place before the view is built; with no entries the result
// is empty and the layout leaves out the button row.
std::vector<ui::ButtonRef> makeActionButtons(InStoreHomeController& home, ui::NibLoader& loader) {
    std::vector<ui::ButtonRef> buttons;
    const std::vector<fnd::Value> entries = BeaconManager::sharedInstance()->m_storeEntryResponse["ui"].elements();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        auto title = buttonTitles().find(entries[index]["id"].str());
        // An id this layout has no title for gets no button, but it still uses up its index.
        if (title == buttonTitles().end()) continue;
        auto button = loader.make<ui::Button>();
        button->setTitle(title->second);
        button->setTitleColor(InStoreStyle::darkGrey());
        button->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 13));
        // The tag is the position in the response, not among the buttons. For the ids "GetHelp",
        // "Other" and "TradeIn" two buttons are made, tagged 0 and 2, so a tag can index the "ui"
        // entries directly.
        button->setTag(static_cast<long>(index));
        button->addTarget(home.selfAs<InStoreHomeController>(), &InStoreHomeController::touchButton,
                          ui::ControlEvent::TouchUpInside);
        buttons.push_back(button);
    }
    return buttons;
}

ui::ViewRef buildHome(ui::ViewController& controller, ui::NibLoader& loader) {
    // The cast holds because the registration at the end pairs this builder with a maker of
    // InStoreHomeController.
    auto& home = static_cast<InStoreHomeController&>(controller);
    const ui::Rect screen = ui::screenBounds();
    const double width = screen.width();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, screen.size});
    root->setBackgroundColor(ui::Color::whiteColor());

    auto topBar = loader.make<topBarContainerController>(ui::Rect{0, 0, width, 0});
    root->addSubview(topBar);
    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    root->addSubview(scroll);
    // The bar starts with no height; the root's layout function takes it from this constant, which
    // the bar itself also receives below.
    auto topBarHeight = loader.constraint(root, topBar, ui::LayoutAttribute::Height, nullptr,
                                          ui::LayoutAttribute::NotAnAttribute, 0, "topBarHeight");
    auto spacing = loader.constraint(root, scroll, ui::LayoutAttribute::Top, topBar, ui::LayoutAttribute::Bottom, 0,
                                     "topScrollViewSpacing");

    std::vector<ui::ButtonRef> buttons = makeActionButtons(home, loader);
    for (const ui::ButtonRef& button : buttons) scroll->addSubview(button);

    auto cardsLayout = ui::CollectionViewFlowLayout::layout();
    auto cards = loader.make<ui::CollectionView>(ui::Rect{0, 0, width, 0}, cardsLayout);
    cards->setBackgroundColor(ui::Color::whiteColor());
    // The outer scroll view does the scrolling, so the collection view must be as tall as its
    // rows: whatever exceeds its height constraint could not be scrolled into view.
    cards->setScrollEnabled(false);
    cards->registerClass<InStoreCardCollectionViewCell>(InStoreHomeController::kCellIdentifier);
    scroll->addSubview(cards);
    // As tall as the screen until the first card shows and sets the rows' own height.
    auto cardsHeight = loader.constraint(scroll, cards, ui::LayoutAttribute::Height, nullptr,
                                         ui::LayoutAttribute::NotAnAttribute, screen.height(), "mainCollectionHeight");

    auto strip = homecards::pagedStrip(loader, {0, 0, width, 0});
    scroll->addSubview(strip);
    auto pages = loader.make<ui::PageControl>(ui::Rect{0, 0, width, 0});
    pages->hidesForSinglePage = true;
    scroll->addSubview(pages);

    std::weak_ptr<ui::View> weakTopBar = topBar, weakScroll = scroll;
    std::weak_ptr<ui::LayoutConstraint> weakTopBarHeight = topBarHeight, weakSpacing = spacing;
    root->setLayoutFunction([weakTopBar, weakScroll, weakTopBarHeight, weakSpacing](ui::View& view) {
        auto bar = weakTopBar.lock();
        auto content = weakScroll.lock();
        auto barHeight = weakTopBarHeight.lock();
        auto gap = weakSpacing.lock();
        if (!bar || !content || !barHeight || !gap) return;
        const ui::Rect b = view.bounds();
        bar->setFrame({0, 0, b.width(), barHeight->constant()});
        // With a bar of 64, a gap of 0 and a root 568 high, the scroll view starts at 64 and is
        // 504 high, ending at the root's bottom edge.
        const double top = barHeight->constant() + gap->constant();
        content->setFrame({0, top, b.width(), b.height() - top});
    });

    std::vector<std::weak_ptr<ui::Button>> weakButtons(buttons.begin(), buttons.end());
    std::weak_ptr<ui::View> weakCards = cards, weakStrip = strip, weakPages = pages;
    std::weak_ptr<ui::LayoutConstraint> weakCardsHeight = cardsHeight;
    scroll->setLayoutFunction([weakButtons, weakCards, weakStrip, weakPages, weakCardsHeight](ui::View& view) {
        // Safe to cast, as this function is set on the scroll view alone.
        auto content = static_cast<ui::ScrollView*>(&view);
        const double w = view.bounds().width();
        double y = 0;
        // The check avoids a division by zero; without buttons y stays 0 and the cards start at
        // the very top.
        if (!weakButtons.empty()) {
            const double buttonWidth = w / static_cast<double>(weakButtons.size());
            double x = 0;
            for (const auto& weak : weakButtons) {
                if (auto button = weak.lock()) button->setFrame({x, 0, buttonWidth, kButtonRowHeight});
                // The step is taken even when a button is gone, so the others keep their places.
                // Four buttons in a width of 320 get 80 points each.
                x += buttonWidth;
            }
            y = kButtonRowHeight;
        }
        auto cardRows = weakCards.lock();
        auto height = weakCardsHeight.lock();
        if (cardRows && height) {
            cardRows->setFrame({0, y, w, height->constant()});
            y += height->constant();
        }
        // The strip has no pages of its own here; it keeps its place without taking room.
        if (auto s = weakStrip.lock()) s->setFrame({0, y, w, 0});
        if (auto p = weakPages.lock()) p->setFrame({0, y, w, 0});
        // The height is the sum of what was stacked: a 44 point button row and cards of 568 give
        // 612. The width equals the view's own, so the content scrolls only vertically.
        content->setContentSize({w, y});
    });

    // The bar and the controller get the same constraint objects the layout functions read, not
    // copies of their values.
    topBar->height = topBarHeight;
    home.topBarContainer = topBar;
    home.scrollView = scroll;
    home.mainCollectionView = cards;
    home.mainCollectionHeight = cardsHeight;
    home.promotionsCollectionView = strip;
    home.promotionsPageControl = pages;
    home.topScrollViewSpacing = spacing;
    return root;
}

// Ties the storyboard and scene names to the function that makes the controller and the one that
// builds its view; the two must agree on the controller's class.
const ui::StoryboardRegistrar homeScene(
    "InStore", "InStoreHome",
    {[](ui::NibLoader& loader) { return loader.make<InStoreHomeController>(); }, buildHome, {}});

}  // namespace
