/*
 * Hosts an embedded navigation controller under a tab bar and swaps its root screen as tabs are
 * tapped. prepareForSegue stores the navigation controller and shows home; viewDidLoad then
 * becomes its delegate and builds the tabs from the store entry response. A tap closes
 * canPushNewView until the navigation controller reports the new screen shown, and selectedBarItem
 * holds the tab the bar must return to when a tap is refused. Separately, resize and maximizeView
 * slide the whole view between the top and the lower edge.
 */
#include "instore/InStoreViewController.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "instore/BeaconManager.h"
#include "instore/InStoreVisit.h"
#include "services/WebServiceManager.h"

#include "platform/device/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

#include <vector>

namespace {

constexpr const char* kTabFont = "OrvaneSorel-Medium";

// File names of a tab's icon in its normal and selected states.
struct TabImages {
    const char* image;
    const char* selected;
};
constexpr TabImages kHomeImages{"Navigation-Icon-Home-39-Inactive.png", "Navigation-Icon-Home-39-Active.png"};
constexpr TabImages kExploreImages{"Navigation-Icon-Explore-44-Inactive.png", "Navigation-Icon-Explore-44-Active.png"};
constexpr TabImages kFindImages{"Navigation-Icon-Find-44-Inactive.png", "Navigation-Icon-Find-44-Active.png"};

ui::ImageRef original(const char* name) {
    ui::ImageRef image = ui::Image::named(name);
    // AlwaysOriginal keeps the image's own colours, where a tab bar would otherwise tint it. An
    // image that is not found gives null.
    return image ? image->imageWithRenderingMode(ui::ImageRenderingMode::AlwaysOriginal) : nullptr;
}

ui::TabBarItemRef makeItem(const std::string& title, const TabImages& images) {
    return std::make_shared<ui::TabBarItem>(title, original(images.image), original(images.selected));
}

fnd::Value titleAttributes(double red, double green, double blue) {
    return fnd::Value::dictionary({
        {ui::kForegroundColorAttributeName, fnd::Value(ui::Color::colorWithRed(red, green, blue, 1))},
        {ui::kFontAttributeName, fnd::Value(ui::Font::fontWithName(kTabFont, 10))},
    });
}

void postOverlayStatus(int covering) {
    // The value is 1 when the view is about to slide up to the top and 0 when it is about to slide
    // down.
    fnd::NotificationCenter::defaultCenter().post(kOverlayStatusNotification, fnd::Value(covering));
}

}  // namespace

void InStoreViewController::prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& /*sender*/) {
    // A destination that is not a navigation controller leaves m_nav null, so the later uses of
    // m_nav check it first.
    m_nav = std::dynamic_pointer_cast<ui::NavigationController>(segue.destinationViewController());
    if (!m_nav) return;
    // Created through the homeController slot, so the Home tab later returns to this same screen.
    if (auto home = tabRoot(homeController, "InStore", "InStoreHome")) m_nav->pushViewController(home, true);
    if (auto spacing = topMenuTopSpacing.lock()) spacing->setConstant(m_nav->navigationBar()->bounds().height());
}

void InStoreViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    gInStoreRootController = selfAs<InStoreViewController>();
    canPushNewView = true;
    // Depends on prepareForSegue having stored m_nav already; the delegate call is what reopens
    // canPushNewView after a switch.
    if (m_nav) m_nav->setDelegate(selfAs<InStoreViewController>());
    if (auto bar = minimizedTitleBar.lock()) bar->setHidden(true);
    currentTitle = kWelcomeTitle;

    // The appearance applies to tab bar items in general, not to this bar alone, and is set before
    // the items are created.
    auto& appearance = ui::TabBarItem::appearance();
    appearance.setTitleTextAttributes(titleAttributes(0.651, 0.651, 0.651), ui::ControlStateBits::Normal);
    appearance.setTitleTextAttributes(titleAttributes(0.929, 0.11, 0.141), ui::ControlStateBits::Selected);
    setupTabBar();
}

void InStoreViewController::setupTabBar() {
    m_titleHome = "Home";
    m_titleExplore = "Explore";
    m_titleFind = "Find";
    // Without a matching entry in the configuration, a tab keeps its default title and stays
    // enabled.
    bool exploreEnabled = true, findEnabled = true;
    fnd::Value buttons = BeaconManager::sharedInstance()->m_storeEntryResponse["config"]["buttons"];
    for (const fnd::Value& button : buttons.elements()) {
        std::string type = button["type"].str();
        std::string text = button["text"].str();
        // Only the title is read for Home, so the configuration cannot remove that tab. The Find
        // tab is configured under the type "Search".
        if (type == "Home") {
            m_titleHome = text;
        } else if (type == "Explore") {
            m_titleExplore = text;
            exploreEnabled = button["enabled"].boolValue();
        } else if (type == "Search") {
            m_titleFind = text;
            findEnabled = button["enabled"].boolValue();
        }
    }

    homeItem_ = makeItem(m_titleHome, kHomeImages);
    // A disabled tab has a null item. It is left out of the bar, and the address comparisons in
    // tabBarDidSelectItem cannot match it.
    exploreItem_ = exploreEnabled ? makeItem(m_titleExplore, kExploreImages) : nullptr;
    findItem_ = findEnabled ? makeItem(m_titleFind, kFindImages) : nullptr;
    // Home goes in first and unconditionally, so items.front() below exists and is the Home tab.
    // With Explore disabled the bar holds Home and Find.
    std::vector<ui::TabBarItemRef> items{homeItem_};
    if (exploreItem_) items.push_back(exploreItem_);
    if (findItem_) items.push_back(findItem_);

    auto bar = tabBar.lock();
    if (!bar) return;
    bar->setItems(items);
    bar->setDelegate(selfAs<InStoreViewController>());
    bar->setSelectedItem(items.front());
    selectedBarItem = items.front();
}

ui::ViewControllerRef InStoreViewController::tabRoot(ui::ViewControllerRef& slot, const char* storyboard,
                                                     const char* identifier) {
    // The slot is taken by reference and filled on first use, so a tab's screen keeps its state
    // between visits. A failed load leaves the slot null and is tried again on the next tap.
    if (!slot)
        if (auto board = ui::Storyboard::storyboardWithName(storyboard))
            slot = board->instantiateViewControllerWithIdentifier(identifier);
    return slot;
}

void InStoreViewController::tabBarDidSelectItem(ui::TabBar& bar, ui::TabBarItem& item) {
    if (!canPushNewView) {
        // The bar has already moved its selection to the tapped item; the switch under way keeps
        // its own.
        bar.setSelectedItem(selectedBarItem);
        return;
    }
    ui::TabBarItemRef tapped;
    ui::ViewControllerRef chosen;
    // Items are told apart by address, not by title, because the titles come from the
    // configuration.
    if (&item == homeItem_.get()) {
        tapped = homeItem_;
        currentTitle = kWelcomeTitle;
        chosen = tabRoot(homeController, "InStore", "InStoreHome");
    } else if (&item == findItem_.get()) {
        tapped = findItem_;
        currentTitle = kWelcomeTitle;
        chosen = tabRoot(searchController, "InStoreSearch", "search");
    } else if (&item == exploreItem_.get()) {
        tapped = exploreItem_;
        // Counted for each tap accepted here, including one on Explore while it already shows.
        WebServiceManager::sharedWebServiceManager().doCountHit("ExploreMode");
        currentTitle = kExploreTitle;
        chosen = tabRoot(exploreController, "InStoreExplore", "ExploreHome");
    }
    if (!chosen || !m_nav) {
        // No screen for this tab: the bar goes back to the tab that shows.
        bar.setSelectedItem(selectedBarItem);
        return;
    }
    selectedBarItem = tapped;
    // Closed before the switch begins, so that a further tap is refused until the did-show
    // callback opens it again.
    canPushNewView = false;
    // A root that is already on top brings no new screen, so reopening is not left to the
    // callback.
    if (chosen == m_nav->topViewController()) canPushNewView = true;
    // Replaces the whole stack, dropping screens pushed over the previous root. The roots
    // themselves stay held in their slots.
    m_nav->setViewControllers({chosen}, false);
}

void InStoreViewController::navigationControllerDidShowViewControllerAnimated(ui::NavigationController&,
                                                                              ui::ViewController&, bool) {
    // Also runs after ordinary pushes and pops, where it just confirms the open state and the
    // selected tab.
    canPushNewView = true;
    if (auto bar = tabBar.lock()) bar->setSelectedItem(selectedBarItem);
}

void InStoreViewController::resize(const ui::ViewRef& webView) {
    if (!webView) return;
    ui::Rect f = webView->frame();
    double barHeight = m_nav ? m_nav->navigationBar()->frame().height() : 0;
    if (m_nav) {
        // These fractions round to 0.929, 0.11 and 0.141, the components of InStoreStyle::red().
        m_nav->navigationBar()->setBarTintColor(ui::Color::colorWithRed(237 / 255.0, 28 / 255.0, 36 / 255.0, 1));
        m_nav->navigationBar()->setTintColor(ui::Color::whiteColor());
    }
    ui::ViewRef root = view();
    // Starts level with the web view's height and rises by the bar's height. For a height of 500
    // and a bar of 44, the top moves from 500 to 456, leaving the navigation bar in sight.
    root->setFrame({f.x(), f.height(), f.width(), f.height()});
    ui::View::animateWithDuration(
        0.2, 0, ui::AnimationOption::CurveEaseIn,
        [root, f, barHeight] { root->setFrame({f.x(), f.height() - barHeight, f.width(), f.height()}); }, nullptr);
}

void InStoreViewController::maximizeView() {
    double height = view()->frame().height();
    // The current position decides the direction: any top edge other than 0 counts as lowered and
    // goes up, while 0 goes down until kMinimizedHeight is left showing.
    if (view()->frame().y() != 0) {
        postOverlayStatus(1);
        slide(0, 22, static_cast<int>(dev::StatusBarStyle::LightContent));
    } else {
        postOverlayStatus(0);
        slide(height - kMinimizedHeight, height - kMinimizedHeight - 22, static_cast<int>(dev::StatusBarStyle::BlackOpaque));
    }
}

void InStoreViewController::slide(double first, double overshoot, int statusBarStyle) {
    std::weak_ptr<ui::View> weakRoot = view();
    // Reads the frame afresh at each step and changes only its y, so a new size set between steps
    // is kept.
    auto moveTo = [weakRoot](double y) {
        if (auto root = weakRoot.lock()) {
            ui::Rect f = root->frame();
            root->setFrame({f.x(), y, f.width(), f.height()});
        }
    };
    // Three moves in a chain: 0.3 s to the target, 0.15 s to the overshoot, 0.15 s back. Going up,
    // the top edge passes through 0, 22 and 0. The status bar changes style once the first move
    // ends.
    ui::View::animateWithDuration(
        0.3, 0, ui::AnimationOption::CurveEaseIn, [moveTo, first] { moveTo(first); },
        [moveTo, first, overshoot, statusBarStyle](bool) {
            dev::Application::sharedApplication().setStatusBarStyle(static_cast<dev::StatusBarStyle>(statusBarStyle));
            ui::View::animateWithDuration(0.15, [moveTo, overshoot] { moveTo(overshoot); }, [moveTo, first](bool) {
                ui::View::animateWithDuration(0.15, [moveTo, first] { moveTo(first); });
            });
        });
}

void InStoreViewController::hitMinimizedTitleBar(ui::Object& /*sender*/) {
    // The content is made visible before the slide, so it is seen while the view rises.
    // maximizeView toggles, so it raises the view here only if the view is lowered at that moment.
    if (auto container = mainContainerView.lock()) container->setHidden(false);
    if (auto bar = minimizedTitleBar.lock()) bar->setHidden(true);
    maximizeView();
}

void InStoreViewController::beaconTypeDetected(int beaconType) {
    // Displays the number only; the tabs and the current screen are not affected.
    if (auto label = btypeLabel.lock()) label->setText(fnd::format("%i", beaconType));
}

void InStoreViewController::showHideTopAndTabMenus(bool /*show*/) {}
