// The bases of the pushed in-store screens (InStoreBackController: a back button that pops) and of
// the presented ones (InStoreCloseController: a close button that dismisses), both titled with
// displayTitle, which the opener sets before the screen shows.
//
// Subclasses call the base first in every life-cycle operation they override. Main thread only.
#pragma once

#include "instore/InStoreMasterController.h"

#include <string>

class InStoreBackController : public InStoreMasterController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // White bar items and the back arrow on the left.
    void customNavigationBackButton();
    // Pops this screen, animated.
    void pop();

    std::string displayTitle;
};

class InStoreCloseController : public InStoreMasterController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // White bar items and the close cross on the left.
    void customNavigationBackButton();
    // Dismisses this screen, animated.
    void pop();

    std::string displayTitle;
};
