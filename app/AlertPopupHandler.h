// The hybrid client's two alerts: the reload alert (the account web application failed to load or
// timed out; its one button restarts it) and the connection warning (the keep-alive check could
// not reach the account server). Both are held back while the in-store overlay or the sign-on
// busy overlay covers the web client.
//
// One instance (sharedHandler). Main thread only.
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

    static std::shared_ptr<AlertPopupHandler> sharedHandler();

    void displayReloadPopup(const std::string& title, const std::string& message);
    // The reload alert is on screen.
    bool reloadAlertShowing() const;
    // Takes the reload alert off screen and keeps it; dismisses the connection warning.
    void supressJTKAlerts();
    // Puts a held reload alert back once neither overlay covers the web client.
    void unSupressJTKAlerts();

    void displayConnectionManagerPopup(const std::string& title, const std::string& message);
    bool connectionManagerPopupShowing() const;
    void dismissConnectionManagerPopup();

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // An alert controller or an alert view, by what the platform offers.
    std::shared_ptr<ui::Object> reloadAlert;
    std::shared_ptr<ui::Object> connectionManagerAlert;
    bool reloadAlertSupressed = false;

    AlertPopupHandler() = default;

private:
    bool isOnScreen(const std::shared_ptr<ui::Object>& alert) const;
    void present(const std::shared_ptr<ui::Object>& alert);
    void takeOffScreen(const std::shared_ptr<ui::Object>& alert);
    bool overlayShowing() const;
    void reloadPressed();
};
