/*
 * Shows floor images in a web view and fits the view to each image by polling its size. floorURL
 * reads an address from cardJson, iniitWebView wraps it in a small HTML page, and the end of the
 * load starts a repeating timer. Each tick, checkWebContentSize compares the content height with
 * that of the tick before; after enough matches it stops the timer and sets the size, the leading
 * offset and the minimum zoom. deltaSizeHeight and varificationCount carry the state from tick to
 * tick.
 */
#include "instore/InStoreMapViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenMetrics.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr const char* kCloseImage = "Header-Icon-Close-Grey-24-Normal";
constexpr const char* kFirstSelected = "map_button_1st_select";
constexpr const char* kFirstNormal = "map_button_1st_normal";
constexpr const char* kSecondSelected = "map_button_2nd_select";
constexpr const char* kSecondNormal = "map_button_2nd_normal";
constexpr const char* kViewport =
    "<meta name='viewport'  content='initial-scale=0.0; maximum-scale=3.0; user-scalable=1;'/>";
constexpr double kMinimumContentHeight = 10;
// The leading offset of an image narrower than the screen, on a 320-point screen.
constexpr double kNarrowImageLeading = 100;

bool isWebURL(const std::string& text) {
    auto url = fnd::Url::parse(text);
    if (!url || url->host().empty()) return false;
    const std::string scheme = fnd::text::lowercase(url->scheme());
    return scheme == "http" || scheme == "https";
}

void setBackground(const ui::ButtonRef& button, const char* image) {
    if (button) button->setBackgroundImage(ui::Image::named(image));
}

}  // namespace

InStoreMapViewController::~InStoreMapViewController() {
    // The timer repeats until it is invalidated, so one still running has to be stopped here.
    if (mapSizeTimer) mapSizeTimer->invalidate();
}

void InStoreMapViewController::viewDidLoad() {
    InStoreMasterController::viewDidLoad();
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(kMapCountKey, defaults.integerForKey(kMapCountKey) + 1);
    defaults.synchronize();

    setTitle("Store Map");
    customNavigationBackButton();
    if (auto scroll = scrollView.lock()) scroll->setDelegate(selfAs<InStoreMapViewController>());
    if (webView) webView->setDelegate(selfAs<InStoreMapViewController>());

    const fnd::Value floors = cardJson["content"][0]["mapimages"];
    // A missing or non-list value counts as no floors. One floor is shown without buttons, since
    // there is nothing to switch to.
    const std::size_t count = floors.isArray() ? floors.count() : 0;
    if (buttonViews) buttonViews->setHidden(count < 2);
    if (count >= 2) {
        setBackground(button1, kFirstSelected);
        setBackground(button2, kSecondNormal);
    }
    if (count == 0) return;
    // If the first floor has no address, the buttons are hidden even when there are more floors.
    if (auto url = floorURL(0))
        iniitWebView(*url);
    else if (buttonViews)
        buttonViews->setHidden(true);
}

// Gives nothing when the index is past the end or the entry has no "imageurl"; callers respond to
// both by hiding the buttons.
std::optional<std::string> InStoreMapViewController::floorURL(std::size_t index) const {
    const fnd::Value floors = cardJson["content"][0]["mapimages"];
    if (!floors.isArray() || floors.count() <= index) return std::nullopt;
    const fnd::Value url = floors[index]["imageurl"];
    if (url.isAbsent()) return std::nullopt;
    return fnd::format("%@", url);
}

// The button pictures change before the address is looked up. A floor without one hides the button
// area and leaves the image already on show, because no new page is loaded.
void InStoreMapViewController::showFloor(std::size_t index, const char* button1Image, const char* button2Image) {
    setBackground(button1, button1Image);
    setBackground(button2, button2Image);
    if (auto url = floorURL(index))
        iniitWebView(*url);
    else if (buttonViews)
        buttonViews->setHidden(true);
}

void InStoreMapViewController::button1Clicked(ui::Button& /*sender*/) { showFloor(0, kFirstSelected, kSecondNormal); }

void InStoreMapViewController::button2Clicked(ui::Button& /*sender*/) { showFloor(1, kFirstNormal, kSecondSelected); }

void InStoreMapViewController::iniitWebView(const std::string& url) {
    // Only a web address goes into the page, and only as the image's source.
    if (url.empty() || !webView || !isWebURL(url)) return;
    // HTML escaping turns an "&" in the address into "&amp;", which the page reads back as "&". No
    // base URL is needed, because isWebURL lets only absolute addresses through.
    webView->loadHTMLString(fnd::format("<html>%@<img  src='%@'/></html>", kViewport, fnd::text::escapedForHTML(url)),
                            std::nullopt);
    webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    webView->scalesPageToFit = true;
    webView->setContentMode(ui::ContentMode::ScaleAspectFit);
    webView->setMultipleTouchEnabled(true);
}

void InStoreMapViewController::webViewDidFinishLoad(ui::WebView& /*webView*/) {
    // One check at a time: a later load (the other floor) replaces the running one.
    if (mapSizeTimer) mapSizeTimer->invalidate();
    std::weak_ptr<InStoreMapViewController> weak = weakSelf<InStoreMapViewController>();
    // The image's final size may not be settled when the page reports its load finished, hence
    // repeated checks instead of a single reading. The timer's closure holds the controller
    // weakly, so it doesn't keep a closed screen alive.
    mapSizeTimer = fnd::Timer::scheduled(kSizeCheckInterval, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) self->checkWebContentSize();
    });
}

void InStoreMapViewController::checkWebContentSize() {
    auto height = webViewHeight.lock();
    auto width = webViewWidth.lock();
    auto scroll = scrollView.lock();
    // A web view doesn't report content smaller than its own frame, so it is shrunk to one point
    // to keep an earlier, larger size from hiding the true one. This happens on every tick; the
    // settled branch below puts the real size in.
    if (height) height->setConstant(1);
    if (width) width->setConstant(1);
    if (scroll) scroll->setContentOffset({0, 0}, false);
    if (!webView) return;
    contentSize = webView->scrollView()->contentSize();

    const auto contentHeight = static_cast<float>(contentSize.height);
    // The minimum height keeps a page that is still empty from passing as settled just because its
    // height doesn't change.
    if (contentHeight == deltaSizeHeight && contentSize.height > kMinimumContentHeight) {
        ++varificationCount;
        if (varificationCount == kSettledChecks) {
            // Stopped as soon as the size is settled, because another tick would shrink the view
            // to one point again.
            if (mapSizeTimer) mapSizeTimer->invalidate();
            const ui::Rect screen = ui::screenBounds();
            // The longer side is fitted to the screen. On a 400 by 800 screen, content of 600 by
            // 1200 gives 800 / 1200, about 0.67, and content of 800 by 400 gives 400 / 800 = 0.5.
            // Square content goes by the width.
            const double ratio = contentSize.height > contentSize.width ? screen.height() / contentSize.height
                                                                        : screen.width() / contentSize.width;
            if (height) height->setConstant(contentSize.height);
            if (width) width->setConstant(contentSize.width);
            if (auto leading = webViewLeading.lock()) leading->setConstant(calculateLeadingOffset());
            if (scroll) scroll->setMinimumZoomScale(scroll->minimumZoomScale() * ratio);
            // The next load starts its count from zero.
            varificationCount = 0;
        }
    }
    // Recorded on every tick, matched or not, as the height the next tick compares with.
    deltaSizeHeight = contentHeight;
}

float InStoreMapViewController::calculateLeadingOffset() {
    const double screenWidth = ui::screenBounds().width();
    fnd::log(fnd::format("SW %f, W %f", screenWidth, contentSize.width));
    // Content wider than the screen starts at the left edge. Otherwise the offset grows with the
    // screen: 100 points at a width of 320, and 100 * 375 / 320 = 117.1875 at 375.
    if (contentSize.width > screenWidth) return 0;
    return static_cast<float>(kNarrowImageLeading * (screenWidth / 320));
}

ui::ViewRef InStoreMapViewController::viewForZoomingInScrollView(ui::ScrollView& scroll) {
    // Any other scroll view gets no view to zoom. For the screen's own, the leading offset is set
    // again from the last measured content size before scaleView is returned.
    if (&scroll != scrollView.lock().get()) return nullptr;
    if (auto leading = webViewLeading.lock()) leading->setConstant(calculateLeadingOffset());
    return scaleView.lock();
}

void InStoreMapViewController::customNavigationBackButton() {
    if (auto nav = navigationController()) nav->navigationBar()->setTintColor(ui::Color::colorWithRed(1, 1, 1, 1));
    auto close = std::make_shared<ui::BarButtonItem>(ui::Image::named(kCloseImage), ui::BarButtonItemStyle::Plain);
    close->setTarget(selfAs<InStoreMapViewController>(), &InStoreMapViewController::pop);
    navigationItem()->setLeftBarButtonItem(close);
}

// Only dismisses the screen; a size check still running ends when the size settles or in the
// destructor.
void InStoreMapViewController::pop() { dismissViewControllerAnimated(true); }
