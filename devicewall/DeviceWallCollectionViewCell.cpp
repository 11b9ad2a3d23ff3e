/*
 * Fills one row of the device comparison from a device entry of the reply. The base class does the
 * common part: background, product name and button spacing, then it calls the kind's configureKind
 * and lays the row out. Each kind has a branch for a device that was not found, which blanks or
 * hides its fields and returns early or skips the rest. Cells are reused, so both branches have to
 * set again whatever the other may have changed. The small static setters at the top do most of
 * the writing to the views.
 */
#include "devicewall/DeviceWallCollectionViewCell.h"

#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Color.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"

#include <array>
#include <utility>

namespace {

// What a field shows: its "%@" text, or nothing when the reply left it out.
std::string shown(const fnd::Value& v) {
    if (v.isAbsent() || v.isNull()) return "";
    return v.description();
}

// A missing value or a number never matches, because the type is tested before the text is
// compared.
bool isText(const fnd::Value& v, const char* text) { return v.isString() && v.stringValue() == text; }

}  // namespace

// With a screen factor of 1.25, a design value of 16 becomes 20.
double DeviceWallCollectionViewCell::scaled(double v) { return v * Utils::uiScreenPercentage(320); }

// Starts from the design size and not from the label's present size, so configuring a reused cell
// again does not scale its font twice. The typeface is kept, and a label that no longer exists is
// skipped.
void DeviceWallCollectionViewCell::setFontSize(const std::weak_ptr<ui::Label>& label, double designSize) {
    if (auto l = label.lock()) l->setFont(l->font()->fontWithSize(scaled(designSize)));
}

void DeviceWallCollectionViewCell::setConstant(const std::weak_ptr<ui::LayoutConstraint>& constraint,
                                               double designValue) {
    if (auto c = constraint.lock()) c->setConstant(scaled(designValue));
}

void DeviceWallCollectionViewCell::setText(const std::weak_ptr<ui::Label>& label, const std::string& text) {
    if (auto l = label.lock()) l->setText(text);
}

void DeviceWallCollectionViewCell::setHidden(const std::weak_ptr<ui::View>& view, bool hidden) {
    if (auto v = view.lock()) v->setHidden(hidden);
}

void DeviceWallCollectionViewCell::addToCompareDevice(ui::Button&) {
    // The handler removes this row, which may reuse or free the cell: call a copy.
    CompletionHandler handler = completionHandler;
    // A row without a handler ignores the tap. The handler gets references to this cell's own
    // fields, so it must read them before it causes the cell to be reused.
    if (handler) handler(indexPath, deviceId);
}

void DeviceWallCollectionViewCell::addToCart(ui::Button&) {}

// Rows alternate in colour: row 0 is grey, row 1 white, row 2 grey. The layout pass comes last so
// that it takes in the constants set here and by the kind.
void DeviceWallCollectionViewCell::configure(const fnd::Value& device, long row, const fnd::Value& threshold) {
    if (auto background = backgroundColorView.lock()) {
        background->setBackgroundColor(row % 2 != 0 ? ui::Color::whiteColor()
                                                    : ui::Color::groupTableViewBackgroundColor());
    }
    // Only the exact status text counts as found; a missing status takes the not-found path as
    // well.
    const bool found = isText(device["status"], kDeviceFound);
    setFontSize(productName, 16);
    setText(productName, found ? shown(device["deviceName"]) : "Device not found");
    setConstant(addToCompareDevicesBtnTopSpacing, 15);
    configureKind(device, found, threshold);
    layoutIfNeeded();
}

// Shows everything first and then hides what this device lacks, since the cell's last device may
// have left any of these views hidden.
void MemoryCollectionViewCell::configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) {
    const std::array<std::weak_ptr<ui::Label>, 4> labels{memoryCardLabelLabel, memoryCardLabelStaticLabel,
                                                         otherMemoryCardLabel, otherMemoryCardStaticLabel};
    setHidden(memoryView, false);
    for (const auto& label : labels) setHidden(label, false);
    setConstant(imageHeight, 70);
    setConstant(imageWidth, 82);
    setConstant(memoryHeight, 70);
    setConstant(memoryWidth, 82);
    // The gauge is laid out with its new constants before updateRating is called on it below.
    if (auto gauge = memoryView.lock()) gauge->layoutIfNeeded();
    if (!found) {
        // The explicit conversions give the braced list a single element type, which the range
        // loop needs.
        for (const std::weak_ptr<ui::View>& view : {std::weak_ptr<ui::View>(memoryImageView), memoryRating,
                                                   std::weak_ptr<ui::View>(memoryView)}) {
            setHidden(view, true);
        }
        for (const auto& label : labels) setHidden(label, true);
        return;
    }
    setConstant(imageTopConstraint, 57);
    setHidden(memoryImageView, false);
    setHidden(memoryRating, false);
    setFontSize(memoryCardLabelLabel, 28);
    setFontSize(memoryCardLabelStaticLabel, 12);
    setFontSize(otherMemoryCardLabel, 15);
    setFontSize(otherMemoryCardStaticLabel, 15);

    // The first capacity is the headline and the others share one smaller label. Capacities 16, 32
    // and 64 give "16 GB" and " 32GB 64GB", each later entry bringing its own leading space.
    const std::vector<fnd::Value> capacity = device["memory"]["capacity"].elements();
    if (!capacity.empty()) {
        setText(memoryCardLabelLabel, fnd::format("%@ GB", capacity[0]));
    } else {
        setHidden(memoryCardLabelLabel, true);
        setHidden(memoryCardLabelStaticLabel, true);
    }
    std::string others;
    for (std::size_t i = 1; i < capacity.size(); ++i) others = fnd::format("%@ %@GB", others, capacity[i]);
    setText(otherMemoryCardLabel, others);
    // With fewer than two capacities the text for the others is empty, so its caption is hidden
    // too.
    if (capacity.size() < 2) setHidden(otherMemoryCardStaticLabel, true);

    if (auto gauge = memoryView.lock()) {
        gauge->updateRating(device["memory"]["memoryRating"].floatValue(), threshold["max"].floatValue());
        gauge->setHidden(false);
    }
}

// Matches by substring in lower case, and the first needle found wins: "Android 4.4" contains
// "droid" and gives "Icon-OS-Android".
std::string OperatingSystemCollectionViewCell::iconNameForOS(const std::string& os) {
    static const std::pair<const char*, const char*> icons[] = {
        {"windows", "Icon-OS-Windows"}, {"blackberry", "Icon-OS-Blackberry"},
        {"droid", "Icon-OS-Android"}, {"ios", "Icon-OS-Apple"}};
    const std::string lower = fnd::text::lowercase(os);
    for (const auto& [needle, icon] : icons) {
        if (lower.find(needle) != std::string::npos) return icon;
    }
    return "";
}

void OperatingSystemCollectionViewCell::configureKind(const fnd::Value& device, bool found, const fnd::Value&) {
    auto image = productImage.lock();
    if (!found) {
        if (image) image->setImage(nullptr);
        setText(operatingSystemLabel, "");
        return;
    }
    const std::string os = shown(device["os"]);
    setText(operatingSystemLabel, ui::plainTextFromHTML(os));
    setConstant(imageHeight, 90);
    setConstant(imageWidth, 90);
    setConstant(imageTopConstraint, 30);
    setFontSize(operatingSystemLabel, 20);
    // The icon is looked up from the raw reply text, not from the plain text shown in the label.
    // An unknown system clears the image, so the icon of an earlier device does not stay.
    const std::string icon = iconNameForOS(os);
    if (image) image->setImage(icon.empty() ? nullptr : ui::Image::named(icon));
}

void PriceCollectionViewCell::configureKind(const fnd::Value& device, bool found, const fnd::Value&) {
    auto image = productImage.lock();
    if (!found) {
        // The URL is cleared along with the picture, so the view no longer names the earlier
        // device's image.
        if (image) {
            image->setCurrentImageUrl("");
            image->setImage(nullptr);
        }
        for (const auto& label : {fullPriceLabel, contractPriceLabel, orvaneTABOPriceLabel, fullPriceStaticLabel,
                                  contractPriceStaticLabel, orvaneTABOPriceStaticLabel}) {
            setText(label, "");
        }
        return;
    }
    const fnd::Value plans = device["plans"];
    // "N/A" is shown as it is, while a price such as 199.99 becomes "$199.99".
    const auto price = [](const fnd::Value& v) { return isText(v, "N/A") ? shown(v) : "$" + shown(v); };
    setText(fullPriceLabel, price(plans["fullRetailPrice"]["price"]));
    setText(fullPriceStaticLabel, shown(plans["fullRetailPrice"]["label"]));
    setText(contractPriceLabel, price(plans["twoYearPrice"]["price"]));
    setText(contractPriceStaticLabel, shown(plans["twoYearPrice"]["label"]));
    // The monthly price is optional: when it is missing, null or "failed", both the price and its
    // caption are blanked. "N/A" keeps the caption, and 25 reads "$25 /mo".
    const fnd::Value monthly = plans["taboRemainingMonth"]["price"];
    if (monthly.isAbsent() || monthly.isNull() || isText(monthly, "failed")) {
        setText(orvaneTABOPriceLabel, "");
        setText(orvaneTABOPriceStaticLabel, "");
    } else {
        setText(orvaneTABOPriceLabel, isText(monthly, "N/A") ? shown(monthly) : fnd::format("$%@ /mo", monthly));
        setText(orvaneTABOPriceStaticLabel, shown(plans["taboRemainingMonth"]["label"]));
    }
    setConstant(imageHeight, 120);
    setConstant(imageWidth, 70);
    setConstant(imageTopConstraint, 30);
    setFontSize(fullPriceLabel, 28);
    setFontSize(contractPriceLabel, 15);
    setFontSize(orvaneTABOPriceLabel, 16);
    for (const auto& label : {fullPriceStaticLabel, contractPriceStaticLabel, orvaneTABOPriceStaticLabel}) {
        setFontSize(label, 12);
    }
    const std::string url = device["image"].stringValue();
    if (image) {
        // A reused row must not show the picture of the device it showed before.
        image->setImage(nullptr);
        image->setCurrentImageUrl(url);
    }
    // The view is told its URL before the download is requested. A URL of five characters or fewer
    // is not requested, and the row then stays without a picture.
    if (url.size() > 5) WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(url);
}

// The picture and the scale get the same size, 70 by 120 design points, so these two pairs of
// constants should change together.
void BatteryCollectionViewCell::configureKind(const fnd::Value& device, bool found, const fnd::Value& threshold) {
    setHidden(batteryView, false);
    setHidden(batteryStaticLabel, false);
    setHidden(batteryRating, false);
    setConstant(imageHeight, 120);
    setConstant(imageWidth, 70);
    setConstant(scaleViewHeight, 120);
    setConstant(scaleViewWidth, 70);
    setConstant(imageTopConstraint, 30);
    if (auto gauge = batteryScaleView.lock()) gauge->layoutIfNeeded();
    if (!found) {
        setHidden(batteryRating, true);
        setHidden(batteryView, true);
        setHidden(batteryStaticLabel, true);
        setText(batteryLabel, "");
        return;
    }
    setText(batteryLabel, shown(device["battery"]["usage_Time"]) + " hours");
    setHidden(batteryRating, false);
    setHidden(batteryView, false);
    // The rating is passed together with the "max" of the battery threshold, which the page
    // supplies through configure.
    if (auto gauge = batteryScaleView.lock()) {
        gauge->updateBatteryRating(device["battery"]["batteryRating"].floatValue(), threshold["max"].floatValue());
    }
}

void RatingCollectionViewCell::configureKind(const fnd::Value& device, bool found, const fnd::Value&) {
    // Stars start hidden and are shown again only for a found device whose rating is not "N/A";
    // the number label still shows "N/A" itself.
    setHidden(ratingView, true);
    if (!found) {
        setText(ratingNumberLabel, "");
        if (starRatingView) {
            starRatingView->removeFromSuperview();
            starRatingView.reset();
        }
    } else {
        const fnd::Value rating = device["rating"];
        setText(ratingNumberLabel, shown(rating));
        setFontSize(ratingNumberLabel, 28);
        if (!isText(rating, "N/A")) {
            setConstant(ratingNumberTopSpacingContraint, 29);
            // Applies the new spacing before the stars are shown and updated.
            layoutIfNeeded();
            if (auto stars = ratingView.lock()) {
                stars->setHidden(false);
                stars->updateStarRating(rating.floatValue());
            }
        }
    }
    // Gives the same spacing to rows that skipped the star branch, those not found or rated "N/A".
    setConstant(ratingNumberTopSpacingContraint, 29);
}
