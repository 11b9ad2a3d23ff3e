// The store home's store-map card: its title and a fixed picture from the application's
// resources (the card's own image is never shown); a tap presents the interactive store map over
// the in-store root.
//
// Loaded from the nib "InStoreMapCardTemplate" by the card mapper. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <memory>

class InStoreMapCardView : public InStoreCardBase {
public:
    static constexpr const char* kPicture = "destination_home_sample";

    using InStoreCardBase::InStoreCardBase;

    // The title as the card gives it (no line breaks made), the resource picture, the frame
    // scaled from the 320-point design.
    void setCardDetails() override;
    void cardTouched(ui::Button& sender);
    // Image arrivals are ignored: the card shows its resource picture only.
    void returnedNewImage(const fnd::Notification& notification) override;

    std::weak_ptr<ui::ImageView> backgroundImageView;
};
