/*
 * Fills a strip of zone pictures from the global zone list gInStoreZones, keeps it moving and
 * opens the zone screen on request. mList holds the order of the cells as zone types, and
 * imageList holds one model for each type; a cell finds its model through both, so repeated copies
 * of the list share their models and a picture that arrives late shows in each copy. Once the
 * strip is set up, one timer appends copies through reloadItem and the other moves the offset
 * through animationDo. Both depend on zoneCount_, the length of one copy, which
 * loadCollectionItems sets first.
 */
#include "instore/InStoreExploreViewController.h"

#include "instore/InStoreExploreZoneViewController.h"
#include "instore/InStoreToastNotification.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLConnection.h"

#include <algorithm>
#include <cmath>

// These refer to the same timers as the members of the screen that made them. The destructor stops
// timers through its own members, so an old screen that goes away late does not stop the pair of a
// newer one.
fnd::TimerRef gExploreReloadTimer;
fnd::TimerRef gExploreScrollTimer;
// This class does not reset the offset for a new screen, so a new strip carries on from where the
// last one stopped.
int gExploreScrollOffset = 0;

namespace {

constexpr const char* kNotInZoneType = "99";
// Design sizes for a 320-point screen.
constexpr double kItemWidth = 107, kItemHeight = 136, kItemInset = 2;
// Half the strip's width, less the screen's half, for one and for two zones.
constexpr double kOneZoneInset = 53, kTwoZoneInset = 110;
constexpr double kContainerVerticalInset = 10;

ui::ColorRef groupedBackgroundColor() { return ui::Color::colorWithRed(0.937, 0.937, 0.957, 1); }

// The strip's zones: those with a type other than "99".
bool isStripZone(const fnd::Value& zone) {
    // The type becomes a key of imageList and imageUrlList, so a zone whose type is neither text
    // nor a number is left out. The comparison is made on text, which excludes 99 whether it
    // arrives as a number or as a string.
    const fnd::Value type = zone["type"];
    return (type.isString() || type.isNumber()) && type.stringValue() != kNotInZoneType;
}

void setText(const std::weak_ptr<ui::Label>& outlet, const fnd::Value& text) {
    if (auto label = outlet.lock()) label->setText(text.stringValue());
}

}  // namespace

InStoreExploreViewController::~InStoreExploreViewController() {
    // The globals hold the timers too, so dropping the members alone would not end them. Both
    // members are null when the strip had too few zones to scroll.
    if (reloadTimer_) reloadTimer_->invalidate();
    if (scrollTimer_) scrollTimer_->invalidate();
}

void InStoreExploreViewController::viewDidLoad() {
    InStoreBaseViewController::viewDidLoad();
    initCollectionView();
    initText();
    if (auto toast = InStoreToastObject::createToastView(true)) view()->addSubview(toast);
    if (auto height = topViewHeight.lock()) height->setConstant(height->constant() * Utils::uiScreenPercentage(320));
}

void InStoreExploreViewController::initText() {
    // The texts are read once, while the view loads, so the store configuration must be in the
    // user defaults by then.
    const fnd::Value texts =
        fnd::UserDefaults::standard().objectForKey("inStoreConfigResponse")["zoneextras"]["startexplore"];
    setText(labelTitle, texts["displaytitle"]);
    setText(labelSubtitle, texts["displaysubtitle"]);
    setText(lableDescription, texts["displaydescription"]);
}

void InStoreExploreViewController::initCollectionView() {
    auto strip = collectionView.lock();
    if (strip) {
        strip->setUserInteractionEnabled(false);
        strip->setDataSource(selfAs<InStoreExploreViewController>());
        strip->setDelegate(selfAs<InStoreExploreViewController>());
    }
    // loadCollectionItems clears mList and the zone count itself but only adds to these two, so
    // they are emptied here.
    imageList.clear();
    imageUrlList = fnd::Value::dictionary();
    loadCollectionItems(gInStoreZones);
    if (strip)
        if (auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(strip->collectionViewLayout()))
            flow->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);

    const std::size_t zones = gInStoreZones.count();
    if (zones < 3) {
        for (const auto& overlay : {overlayImgLeft, overlayImgRight})
            if (auto image = overlay.lock()) image->setHidden(true);
        const ui::Size screen = view()->frame().size;
        double d = screen.width;
        // The screen width cancels out when the container is sized: on a 320-point screen one zone
        // gives d = 160 - 53 = 107 and a width of 320 - 214 = 106, and two zones give d = 50 and a
        // width of 220. Without zones d stays at the full width, and the negative result is raised
        // to 0.
        if (zones == 1) d = screen.width / 2 - kOneZoneInset;
        if (zones == 2) d = screen.width / 2 - kTwoZoneInset;
        // Without zones there is nothing to show: the container shrinks to nothing.
        if (auto container = containerCollection.lock())
            container->setBounds({0, 0, std::max(0.0, screen.width - 2 * d),
                                  std::max(0.0, screen.height - 2 * kContainerVerticalInset)});
        return;
    }

    // The list already holds one copy, so these two calls make three, and cycleWidth has a second
    // copy to measure from the start. With four strip zones the list goes from 4 to 12 entries
    // here, then gains 4 at each timer tick until it reaches 8 * 4 = 32.
    reloadItem();
    reloadItem();
    // The timers hold the screen weakly. A strong capture would keep it alive through the timers,
    // and the destructor that stops them would never run.
    std::weak_ptr<InStoreExploreViewController> weak = weakSelf<InStoreExploreViewController>();
    reloadTimer_ = fnd::Timer::scheduled(kReloadInterval, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) self->reloadItem();
    });
    scrollTimer_ = fnd::Timer::scheduled(kScrollInterval, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock()) self->animationDo();
    });
    gExploreReloadTimer = reloadTimer_;
    gExploreScrollTimer = scrollTimer_;
}

void InStoreExploreViewController::loadCollectionItems(const fnd::Value& zones) {
    mList.clear();
    zoneCount_ = 0;
    std::weak_ptr<InStoreExploreViewController> weak = weakSelf<InStoreExploreViewController>();
    for (const fnd::Value& zone : zones.elements()) {
        if (!isStripZone(zone)) continue;
        const std::string type = zone["type"].stringValue();
        auto model = std::make_shared<CarouselModel>();
        const fnd::Value beaconIds = zone["beaconids"];
        if (beaconIds.isArray() && beaconIds.count() > 0) model->beaconId = beaconIds[0].stringValue();
        model->name = zone["name"].stringValue();
        // Two zones of one type share this entry although each adds its own position to mList, so
        // both positions show the same name and picture.
        imageList[type] = model;
        const fnd::Value url = zone["imageurl"];
        if (!url.isAbsent()) imageUrlList.set(type, url);
        mList.push_back(type);
        ++zoneCount_;

        // A zone without a picture asks for none.
        if (!url.isString() || url.str().empty()) continue;
        // The answer may come after the screen is gone, hence the weak reference. A failed
        // download leaves the model without a picture, and its cells go on showing the name alone.
        downloadImageWithURL(url.str(), [weak, type, model](bool succeeded, const ui::ImageRef& image) {
            auto self = weak.lock();
            if (!self || !succeeded || !image) return;
            model->image = image;
            self->imageList[type] = model;
            if (auto strip = self->collectionView.lock()) strip->reloadData();
        });
    }
}

void InStoreExploreViewController::reloadItem() {
    // A bounded list: the offset wraps by one copy's width, so more copies add nothing.
    if (mList.size() < kMaxZoneListCopies * zoneCount_)
        for (const fnd::Value& zone : gInStoreZones.elements())
            if (isStripZone(zone)) mList.push_back(zone["type"].stringValue());
    if (auto strip = collectionView.lock()) strip->reloadData();
}

// Measures from item 0 to the item one copy later, which shows the same zone, so item scaling and
// gaps are included without being computed here. Three items of 107 points with, say, 10-point
// gaps in a single row give 3 * 117 = 351. The result is also 0 when the layout has no attributes
// for either item, and the caller then does not wrap.
double InStoreExploreViewController::cycleWidth() {
    auto strip = collectionView.lock();
    if (!strip || zoneCount_ == 0 || mList.size() <= zoneCount_) return 0;
    auto first = strip->layoutAttributesForItemAtIndexPath(ui::IndexPath::indexPathForItem(0, 0));
    auto next = strip->layoutAttributesForItemAtIndexPath(ui::IndexPath::indexPathForItem(static_cast<long>(zoneCount_), 0));
    if (!first || !next) return 0;
    return next->frame.x() - first->frame.x();
}

void InStoreExploreViewController::animationDo() {
    auto strip = collectionView.lock();
    if (!strip) return;
    gExploreScrollOffset += 1;
    const double cycle = cycleWidth();
    // The lower limit keeps an unmeasured cycle of 0 out of fmod. With a cycle of 351 the offset
    // runs to 350 and the next step returns it to 0. The remainder also brings a far larger
    // offset, left by an earlier strip, into range at once: 1000 becomes 298.
    if (cycle >= 1 && gExploreScrollOffset >= cycle) {
        // One copy on, the strip looks the same: jump back without a visible move.
        gExploreScrollOffset = static_cast<int>(std::fmod(gExploreScrollOffset, cycle));
        strip->setContentOffset({static_cast<double>(gExploreScrollOffset), strip->contentOffset().y}, false);
        return;
    }
    strip->setContentOffset({static_cast<double>(gExploreScrollOffset), strip->contentOffset().y}, true);
}

void InStoreExploreViewController::downloadImageWithURL(const std::string& url, ImageCompletion completionBlock) {
    // The session cookie goes only to the backend's own origin.
    net::URLRequest request = WebServiceManager::imageRequestForURL(url);
    request.setHTTPShouldHandleCookies(true);
    net::URLConnection::sendAsynchronousRequest(
        request, nullptr,
        [completionBlock = std::move(completionBlock)](const net::HTTPURLResponseRef&, const fnd::Bytes& data,
                                                       const fnd::ErrorRef& error) {
            if (!completionBlock) return;
            // Success means only that no error was reported. The response is not looked at and the
            // data may not be a picture, so the completion has to check the image as well.
            if (error)
                completionBlock(false, nullptr);
            else
                completionBlock(true, ui::Image::imageWithData(data));
        });
}

void InStoreExploreViewController::onStartExplore(ui::Object& /*sender*/) {
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName("InStoreExplore");
    auto zone = board ? std::dynamic_pointer_cast<InStoreExploreZoneViewController>(
                            board->instantiateViewControllerWithIdentifier("ExploreZone"))
                      : nullptr;
    auto nav = navigationController();
    if (!zone || !nav) return;
    // The covers are handed over before the push, so they are in place when the zone screen shows
    // its first stack.
    zone->coverPhotos = imageUrlList;
    nav->pushViewController(zone, true);
}

long InStoreExploreViewController::collectionViewNumberOfItemsInSection(ui::CollectionView& /*collectionView*/,
                                                                        long /*section*/) {
    return static_cast<long>(mList.size());
}

ui::CollectionViewCellRef InStoreExploreViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& strip, const ui::IndexPath& indexPath) {
    ui::CollectionViewCellRef cell = strip.dequeueReusableCellWithReuseIdentifier(CarouselItem::kReuseIdentifier, indexPath);
    auto item = std::dynamic_pointer_cast<CarouselItem>(cell);
    const auto row = static_cast<std::size_t>(indexPath.item());
    // A row past the end of the list, or a cell of another class, gets its cell back unfilled
    // instead of reading beyond mList.
    if (!item || row >= mList.size()) return cell;
    auto found = imageList.find(mList[row]);
    const CarouselModelRef model = found == imageList.end() ? nullptr : found->second;
    // The image is set even when there is none, because a reused cell would otherwise keep the
    // picture of the zone it showed before.
    if (auto image = item->imageView.lock()) image->setImage(model ? model->image : nullptr);
    if (auto title = item->bottomTitle.lock()) {
        title->setText(model ? model->name : std::string());
        title->setNumberOfLines(1);
        title->setLineBreakMode(ui::LineBreakMode::Clip);
        title->adjustsFontSizeToFitWidth = true;
    }
    if (auto box = item->box.lock()) {
        box->layer()->setBorderWidth(1);
        box->layer()->setBorderColor(groupedBackgroundColor());
    }
    return cell;
}

ui::Size InStoreExploreViewController::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& /*collectionView*/,
                                                                                  ui::CollectionViewLayout& /*layout*/,
                                                                                  const ui::IndexPath& /*indexPath*/) {
    // With a factor of 1.2 an item measures 128.4 by 163.2 points. cycleWidth reads the laid-out
    // frames and so follows a change made here.
    const double s = Utils::uiScreenPercentage(320);
    return {kItemWidth * s, kItemHeight * s};
}

ui::EdgeInsets InStoreExploreViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView& /*collectionView*/, ui::CollectionViewLayout& /*layout*/, long /*section*/) {
    // The insets are not scaled. They lie around the whole section and not between copies, so they
    // do not affect the wrap distance.
    return {kItemInset, kItemInset, kItemInset, kItemInset};
}
