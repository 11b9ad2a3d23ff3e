// The base of the cards of an explore zone's card stack: the card's JSON and image URL, the image
// arrival, the outlets the stack works with, the shorter layout of the iPhone 4S, a loading view
// and the default handlers of the device-list request.
//
// The stack loads a card from its nib and then calls, in order: parentView, cardJson and imageUrl
// are set, initBaseCard, initCard. From initBaseCard until the card is freed it hears the image
// arrivals for its imageUrl (through the image arrivals' index) and shows the image. Main thread
// only.
#pragma once

#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class InStoreExploreZoneViewController;

class InStoreCardStackBase : public ui::View, public ui::AlertViewDelegate {
public:
    static constexpr const char* kIphone4sModel = "iPhone4,1";
    // How much shorter a card is on the iPhone 4S (design points, not scaled).
    static constexpr double kIphone4sShortening = 85;
    static constexpr const char* kDefaultFailureMessage = "Unable to process. Please try later.";

    using ui::View::View;
    ~InStoreCardStackBase() override;

    // Tells whether the card runs on the iPhone 4S.
    void awakeFromNib() override;
    // The device's hardware model identifier ("" when the system cannot tell it).
    static std::string deviceModel();
    static bool checkIfIphone4s();

    // Starts hearing image arrivals, shortens the card on the iPhone 4S and takes the container's
    // frame.
    void initBaseCard();
    // Fills the card from cardJson; the base has nothing to fill.
    virtual void initCard() {}
    void returnedNewImage(const fnd::Notification& notification);

    // The loading view over the card's container.
    virtual void startIndicator();
    virtual void stopIndicator();

    // Default handlers of the device-list reply: the device list over the in-store root, or the
    // failure alert, made once and reused.
    virtual void requestStartCompareSucccess(const fnd::Notification& notification);
    virtual void requestStartCompareFailed(const fnd::Notification& notification);

    bool isIphone4s = false;
    std::weak_ptr<ui::LayoutConstraint> imageHeightConstraint;
    fnd::Value cardJson;
    std::weak_ptr<ui::ImageView> imageView;
    const std::string& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::string url);
    // The card's bottom strip: a touch on it drives the stack's swipe.
    std::weak_ptr<ui::View> bottomView;
    // The stack's container the card sits in.
    std::weak_ptr<ui::View> parentView;
    // Dims the card as it goes deeper in the stack.
    ui::ViewRef overlayView;
    std::shared_ptr<InStoreExploreZoneViewController> inStoreExploreZoneViewController;
    CustomActivityIndicatorViewRef customActivityIndicatorView;

protected:
    ui::AlertViewRef alert;

private:
    std::string imageUrl_;
};
using InStoreCardStackBaseRef = std::shared_ptr<InStoreCardStackBase>;
