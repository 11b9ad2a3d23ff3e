// The common base of the full-screen product, cart and checkout screens; it adds nothing to the
// platform's controller. Subclasses call the base first in every life-cycle operation they
// override.
#pragma once

#include "platform/ui/ViewController.h"

class InStoreRotationController : public ui::ViewController {
public:
    void viewDidLoad() override;
};
