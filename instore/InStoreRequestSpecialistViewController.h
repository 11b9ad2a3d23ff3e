// Request a specialist: the customer's name from the store entry, editable, sent with the getHelp
// request. A success closes the screen (and greys out the top bars' request buttons); a failure,
// or no answer within kTimeoutInterval of the send, shows an alert whose OK closes the screen.
//
// Storyboard "InStoreRequestSpecialist", identifier "RequestSpecialist" (in a navigation
// controller), presented over the in-store root. Its observations and its check end when the
// screen closes. Main thread only.
#pragma once

#include "instore/InStoreRotationController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <memory>
#include <string>
#include <vector>

class InStoreRequestSpecialistViewController : public InStoreRotationController,
                                               public ui::TextFieldDelegate,
                                               public ui::AlertViewDelegate {
public:
    static constexpr const char* kAlertTitle = "Request A Specialist";
    static constexpr const char* kFailedMessage = "Get Help Failed. Pleae try again later";
    static constexpr const char* kNoAnswerMessage = "Unable to fulfill your request at this moment. Pleae try again later";

    ~InStoreRequestSpecialistViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Sends the request with the field's name, covers the form and turns the spinner.
    void confirmRequest(ui::Button& sender);
    // Closes the screen; a request already sent keeps running.
    void cancelRequest(ui::BarButtonItem& sender);
    void getHelpSuccess(const fnd::Notification& notification);
    void getHelpFailed();
    // The response check: without an answer to a running request, the no-answer alert.
    void checkingResponse();
    void startIndicator();
    void stopIndicator();
    // Enables the confirm button for a name that is not blank.
    void valideNameField(const std::string& text);
    void handleSingleTap(ui::GestureRecognizer& recognizer);
    // Moves the form up so the name field stays above the keyboard.
    void keyboardChangeState(const fnd::Notification& notification);

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    std::weak_ptr<ui::TextField> nameTextField;
    std::weak_ptr<ui::Button> btnConfirm;
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::LayoutConstraint> scrollViewTopConstraint;
    std::weak_ptr<ui::ImageView> activityIndicator;
    bool m_bSpinning = false;
    fnd::TimerRef timeout;

private:
    void setConfirmEnabled(bool enabled, const ui::ColorRef& disabledColour);
    void showAlert(const char* message);
    void moveForm(double constant);
    // Ends the check and the observations and dismisses the screen.
    void close();

    std::vector<fnd::ObserverTokenRef> observations_;
    ui::AlertViewRef alert_;
};
