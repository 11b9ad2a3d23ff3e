// The hybrid client's two alerts: the reload alert (the account web application failed to load or
// timed out; its one button restarts it) and the connection warning (the keep-alive check could
// not reach the account server). While the in-store overlay or the sign-on busy overlay covers the
// web client the reload alert is held back off screen and the warning is not shown at all.
//
// Each alert is an alert controller presented by the window's root controller where the platform
// has alert controllers, else an alert view. One instance (sharedHandler). Main thread only.
#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Object.h"

#include <memory>
#include <string>

class AlertPopupHandler : public ui::AlertViewDelegate, public std::enable_shared_from_this<AlertPopupHandler> {
public:
    static constexpr const char* kReloadButtonTitle = "Reload App";
    static constexpr const char* kConnectionButtonTitle = "OK";
    // Dismisses an alert view without naming any of its buttons.
    static constexpr long kNoButtonIndex = -10;

    static std::shared_ptr<AlertPopupHandler> sharedHandler();

    // Shows a new reload alert unless one is on screen; while an overlay covers the web client the
    // new alert is held instead.
    void displayReloadPopup(const std::string& title, const std::string& message);
    // The reload alert is on screen.
    bool reloadAlertShowing() const;
    // Takes the reload alert off screen and keeps it; dismisses the connection warning.
    void supressJTKAlerts();
    // Puts a held reload alert back once neither overlay covers the web client.
    void unSupressJTKAlerts();

    // Shows the warning only while no reload alert is on screen and no overlay covers the client.
    void displayConnectionManagerPopup(const std::string& title, const std::string& message);
    bool connectionManagerPopupShowing() const;
    void dismissConnectionManagerPopup();

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // An alert controller or an alert view, by what the platform offers.
    std::shared_ptr<ui::Object> reloadAlert;
    std::shared_ptr<ui::Object> connectionManagerAlert;
    // The reload alert exists but is held back off screen.
    bool reloadAlertSupressed = false;

    AlertPopupHandler() = default;

private:
    bool isOnScreen(const std::shared_ptr<ui::Object>& alert) const;
    void present(const std::shared_ptr<ui::Object>& alert);
    void takeOffScreen(const std::shared_ptr<ui::Object>& alert);
    bool overlayShowing() const;
    void reloadPressed();
    void connectionWarningPressed();
};
