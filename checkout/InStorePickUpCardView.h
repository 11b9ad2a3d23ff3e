// The store home's in-store pickup card: the card's texts and picture, scaled from the 320-point
// design while it loads; a tap opens the pickup screen over the in-store root.
//
// Loaded from the nib "InStorePickupCards" by the card mapper. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"

#include "platform/ui/GestureRecognizer.h"

class InStorePickUpCardView : public InStoreCardBase {
public:
    using InStoreCardBase::InStoreCardBase;

    void awakeFromNib() override;
    void handleTap(ui::TapGestureRecognizer& recognizer);
};
