// The in-store pickup screen (storyboard "InStorePickup", identifier "InStorePickupController"):
// the pickup card's title and a cancel button, in its own navigation controller presented over
// the in-store root. The card sets strLbl before the screen loads. Main thread only.
#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class InStorePickupViewController : public ui::ViewController {
public:
    // The red bar with white titles (this screen's bar only) and strLbl in orderLbl.
    void viewDidLoad() override;
    // Dismisses the screen, animated.
    void onCancel(ui::BarButtonItem& sender);

    std::string strLbl;
    std::weak_ptr<ui::Label> orderLbl;
};
