// The store home's trade-in card: a tap warns that the customer is leaving the application, and
// "OK" opens the card's link ("linkaway" element 0 "url") in the system, when it is https (plain
// http only to loopback hosts).
//
// Loaded from the nib "InStoreDeviceTradeCard" by the card mapper, scaled from the 320-point
// design while it loads. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"

#include <memory>

class InStoreDeviceTradeCardView : public InStoreCardBase, public ui::AlertViewDelegate {
public:
    static constexpr const char* kAlertTitle = "Information";
    static constexpr const char* kAlertMessage =
        "You are leaving My Orvane Mobile to go to another app or website, so data usage may apply.";

    using InStoreCardBase::InStoreCardBase;

    void awakeFromNib() override;
    void handleTap(ui::TapGestureRecognizer& recognizer);
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    float uiBaseSize = 320;
    // Width of the card's image.
    std::weak_ptr<ui::LayoutConstraint> imageWidth;
};
