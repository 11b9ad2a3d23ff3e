// The device-protection plan screen (storyboard "InStorePromotionsCards", identifier
// "PromotionProtectionController"), opened by the promotions card in its own navigation
// controller over the in-store root. Its button asks for a specialist; once a request has
// succeeded in this run the button shows "Request Sent" and stays off. Main thread only.
#pragma once

#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/Button.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>

class PromotionProtectionController : public InStoreCloseController {
public:
    static constexpr const char* kSentTitle = "Request Sent";

    void viewDidLoad() override;
    // Opens the request-a-specialist screen over this one.
    void onSpecialist(ui::Button& sender);
    // The request succeeded: the button is sent and the in-store root shows again.
    void getHelpSuccess(const fnd::Notification& notification);

    std::weak_ptr<ui::Button> requestBtn;

private:
    void showRequestSent();

    fnd::ObserverTokenRef getHelpObservation_;
};
