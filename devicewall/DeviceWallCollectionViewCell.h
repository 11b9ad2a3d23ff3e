// The rows of the full comparison: one row cell per page kind ("memory", "os", "price", "battery",
// "rating", also their reuse identifiers) on a common base that holds the product name, the remove
// button and the page's completion handler. A page configures a row from one device entry of the
// compare reply; each configuration sets every text, size and visibility flag its kind uses, so a
// reused cell shows nothing of its earlier device. Sizes are 320-point design values scaled to the
// screen. Main thread only.
#pragma once

#include "devicewall/InStoreRatingGauges.h"
#include "services/InStoreWebImageView.h"
#include "catalogue/InStoreStarRatingView.h"
#include "catalogue/StarRatingView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

class DeviceWallCollectionViewCell : public ui::CollectionViewCell {
public:
    using CompletionHandler = std::function<void(const ui::IndexPath& indexPath, const std::string& deviceId)>;
    static constexpr const char* kDeviceFound = "Device Found";

    using ui::CollectionViewCell::CollectionViewCell;

    // The remove button's action: hands the page this row's index path and device id.
    void addToCompareDevice(ui::Button& sender);
    // The row's cart button does nothing.
    void addToCart(ui::Button& sender);

    // Fills the row from a device entry; `threshold` ({"category", "max"}) is read by the gauge rows.
    void configure(const fnd::Value& device, long row, const fnd::Value& threshold);

    void setIndexPath(const ui::IndexPath& path) { indexPath = path; }
    void setDeviceId(const std::string& identifier) { deviceId = identifier; }
    void setCompletionHandler(CompletionHandler handler) { completionHandler = std::move(handler); }

    std::weak_ptr<ui::Button> addToCompareDevicesBtn;
    std::weak_ptr<ui::Button> addToCartBtn;
    std::weak_ptr<ui::Label> productName;
    ui::IndexPath indexPath;
    std::string deviceId;
    std::weak_ptr<ui::View> backgroundColorView;
    CompletionHandler completionHandler;
    std::weak_ptr<ui::LayoutConstraint> addToCompareDevicesBtnTopSpacing;

protected:
    // The kind's own part, between the common steps.
    virtual void configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) = 0;

    // Design value `v` on this screen.
    static double scaled(double v);
    static void setFontSize(const std::weak_ptr<ui::Label>& label, double designSize);
    static void setConstant(const std::weak_ptr<ui::LayoutConstraint>& constraint, double designValue);
    static void setText(const std::weak_ptr<ui::Label>& label, const std::string& text);
    static void setHidden(const std::weak_ptr<ui::View>& view, bool hidden);
};
using DeviceWallCollectionViewCellRef = std::shared_ptr<DeviceWallCollectionViewCell>;

class MemoryCollectionViewCell : public DeviceWallCollectionViewCell {
public:
    using DeviceWallCollectionViewCell::DeviceWallCollectionViewCell;

    std::weak_ptr<InStoreMemoryCardRatingView> memoryView;
    std::weak_ptr<ui::ImageView> memoryImageView;
    std::weak_ptr<ui::View> memoryRating;
    std::weak_ptr<ui::Label> memoryCardLabelLabel, memoryCardLabelStaticLabel;
    std::weak_ptr<ui::Label> otherMemoryCardLabel, otherMemoryCardStaticLabel;
    std::weak_ptr<ui::LayoutConstraint> imageWidth, imageHeight, imageTopConstraint, memoryWidth, memoryHeight;

protected:
    void configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) override;
};

class OperatingSystemCollectionViewCell : public DeviceWallCollectionViewCell {
public:
    using DeviceWallCollectionViewCell::DeviceWallCollectionViewCell;

    // The bundle icon of an operating-system name, or "" when it names none of the known ones.
    static std::string iconNameForOS(const std::string& os);

    std::weak_ptr<InStoreWebImageView> productImage;
    std::weak_ptr<ui::Label> operatingSystemLabel;
    std::weak_ptr<ui::LayoutConstraint> imageWidth, imageHeight, imageTopConstraint;

protected:
    void configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) override;
};

class PriceCollectionViewCell : public DeviceWallCollectionViewCell {
public:
    using DeviceWallCollectionViewCell::DeviceWallCollectionViewCell;

    std::weak_ptr<InStoreWebImageView> productImage;
    std::weak_ptr<ui::Label> fullPriceLabel, contractPriceLabel, orvaneTABOPriceLabel;
    std::weak_ptr<ui::Label> fullPriceStaticLabel, contractPriceStaticLabel, orvaneTABOPriceStaticLabel;
    std::weak_ptr<ui::LayoutConstraint> imageWidth, imageHeight, imageTopConstraint;

protected:
    void configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) override;
};

class BatteryCollectionViewCell : public DeviceWallCollectionViewCell {
public:
    using DeviceWallCollectionViewCell::DeviceWallCollectionViewCell;

    std::weak_ptr<ui::View> batteryView, batteryRating;
    std::weak_ptr<InStoreBatteryRatingView> batteryScaleView;
    std::weak_ptr<ui::Label> batteryLabel, batteryStaticLabel;
    std::weak_ptr<ui::LayoutConstraint> imageWidth, imageHeight, imageTopConstraint, scaleViewWidth, scaleViewHeight;

protected:
    void configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) override;
};

class RatingCollectionViewCell : public DeviceWallCollectionViewCell {
public:
    using DeviceWallCollectionViewCell::DeviceWallCollectionViewCell;

    std::weak_ptr<InStoreStarRatingView> ratingView;
    std::weak_ptr<ui::Label> ratingNumberLabel;
    std::weak_ptr<ui::LayoutConstraint> ratingNumberTopSpacingContraint;
    // Only ever removed by the row.
    StarRatingViewRef starRatingView;

protected:
    void configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) override;
};
