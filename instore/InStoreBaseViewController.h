// The base of the in-store tab roots and zone screens: besides the master's bar and cart button,
// the top bar under the navigation bar, the zone toast near the bottom and the up/down button that
// slides the in-store root over the web client or down to its title bar.
//
// The screen sits in the navigation controller embedded in the in-store root. Subclasses call the
// base first in every life-cycle operation they override. Main thread only.
#pragma once

#include "instore/InStoreMasterController.h"
#include "instore/topBarController.h"

#include "platform/ui/BarButtonItem.h"

#include <memory>

class InStoreViewController;

class InStoreBaseViewController : public InStoreMasterController {
public:
    static constexpr const char* kArrowUpImage = "Header-Icon-Arrow-Up-White-16-Normal.png";
    static constexpr const char* kArrowDownImage = "Header-Icon-Arrow-Down-White-16-Normal.png";

    // Adds the top bar, the up/down button and the zone toast.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    // The up/down button's action: slides the in-store root up when it is down, else down.
    void navUpDown(ui::BarButtonItem& sender);

    // The layout's placeholder that receives the top bar.
    std::weak_ptr<topBarContainerController> topBarContainer;
    std::shared_ptr<::topBarController> topBarController;
    ui::BarButtonItemRef m_navUpDown;

private:
    // The in-store root: the parent of this screen's navigation controller.
    std::shared_ptr<InStoreViewController> inStoreRoot() const;
    void slideUp(InStoreViewController& root);
    void slideDown(InStoreViewController& root);
};
