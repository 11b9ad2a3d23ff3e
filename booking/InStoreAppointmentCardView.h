// The store home's workshops and appointments card (card names "workshop" and "appointment"):
// the card's texts and picture, a count circle with the number of items the customer has booked
// of its kind, and a tap that opens the booking flow of that kind over the in-store root: the
// booked list, or the empty screen when nothing is booked.
//
// Loaded from the nib "AppointmentCardTemplates" by the card mapper. The booked items are read
// once, at setCardDetails. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class InStoreAppointmentCardView : public InStoreCardBase {
public:
    using InStoreCardBase::InStoreCardBase;

    // Rounds the circle, scales the fonts and the frame from the 320-point design, keeps the
    // card's "content" and shows its count (or hides the circle when there is none).
    void setCardDetails() override;
    void cardTouched(ui::Button& sender);

    std::weak_ptr<ui::View> circleView;
    std::weak_ptr<ui::Label> circleLabel;
    // The card's "content": the customer's booked items of this kind.
    fnd::Value bookedList;
    std::size_t bookedCount = 0;
    // "linkaway" element 0 "url".
    std::string link;
    float uiBaseSize = 320;
};
