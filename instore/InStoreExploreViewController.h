// The explore start screen, root of the in-store Explore tab: the store's invitation to explore
// above a strip of its explore zones (picture and name) that scrolls by itself, without end, and
// takes no touches. Its start control pushes the explore zone screen with the zones' pictures as
// cover images.
//
// With three zones or more the strip grows by one copy of the zone list every 5 s up to a bound
// and moves 1 point every 0.05 s; its offset wraps by one copy's width, so it never runs out of
// content. The screen's timers stop when it goes away. Main thread only.
#pragma once

#include "instore/InStoreBaseViewController.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One zone of the strip.
class CarouselModel : public fnd::Object {
public:
    std::string name;
    std::string beaconId;
    ui::ImageRef image;
};
using CarouselModelRef = std::shared_ptr<CarouselModel>;

// A cell of the strip (reuse identifier "carousel").
class CarouselItem : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "carousel";
    using ui::CollectionViewCell::CollectionViewCell;

    std::weak_ptr<ui::ImageView> imageView;
    std::weak_ptr<ui::Label> bottomTitle;
    std::weak_ptr<ui::View> box;
};

// The strip's two timers (the last pair made) and its scroll position in points.
extern fnd::TimerRef gExploreReloadTimer;
extern fnd::TimerRef gExploreScrollTimer;
extern int gExploreScrollOffset;

class InStoreExploreViewController : public InStoreBaseViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double kReloadInterval = 5.0, kScrollInterval = 0.05;
    // How many copies of the zone list the strip holds at most.
    static constexpr std::size_t kMaxZoneListCopies = 8;

    ~InStoreExploreViewController() override;

    void viewDidLoad() override;
    void initCollectionView();
    void initText();
    void loadCollectionItems(const fnd::Value& zones);
    void reloadItem();
    void animationDo();
    using ImageCompletion = std::function<void(bool succeeded, const ui::ImageRef& image)>;
    void downloadImageWithURL(const std::string& url, ImageCompletion completionBlock);
    void onStartExplore(ui::Object& sender);

    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    ui::EdgeInsets collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView& collectionView,
                                                              ui::CollectionViewLayout& layout, long section) override;

    std::weak_ptr<ui::Label> labelTitle, labelSubtitle, lableDescription;
    std::weak_ptr<ui::CollectionView> collectionView;
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::View> containerCollection;
    std::weak_ptr<ui::ImageView> overlayImgLeft, overlayImgRight;
    std::weak_ptr<ui::LayoutConstraint> topViewHeight;

    // Zone types (decimal text) in strip order.
    std::vector<std::string> mList;
    std::map<std::string, CarouselModelRef> imageList;
    // Zone type -> "imageurl": the explore zone screen's cover photos.
    fnd::Value imageUrlList;

private:
    // The width of one copy of the zone list in the strip; 0 while the strip holds no second copy.
    double cycleWidth();

    std::size_t zoneCount_ = 0;
    fnd::TimerRef reloadTimer_, scrollTimer_;
};
