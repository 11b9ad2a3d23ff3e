// The QA environment screen: before the first load of a QA build, testers choose the account
// server environment, the prepaid or postpay start page and a test subscriber number. The web
// client shows it over itself and is told the choice when the tester continues.
//
// Outside QA builds the environment lists are empty. Main thread only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Url.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TestViewController : public ui::ViewController,
                           public ui::PickerViewDataSource,
                           public ui::PickerViewDelegate {
public:
    static constexpr const char* kRecentMDNsKey = "recentMDNs";
    static constexpr const char* kRecentURLKey = "recentURL";
    static constexpr std::size_t kMaxRecentMDNs = 10;
    static constexpr long kPrepaidSegment = 0;

    // The account server roots of each account type, production first; empty outside QA builds.
    static std::vector<std::string> postpayServerRoots();
    static std::vector<std::string> prepaidServerRoots();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void updateViewConstraints() override;

    // Storyboard actions.
    void continueButtonPressed(ui::Button& sender);
    void prepayPostpayControlValueChange(ui::SegmentedControl& sender);
    void textFieldDoneEditing(ui::TextField& sender);

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    ui::ViewRef pickerViewViewForRowForComponentReusingView(ui::PickerView& pickerView, long row, long component,
                                                            const ui::ViewRef& reusingView) override;
    void pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, long row, long component) override;

    std::weak_ptr<ui::ScrollView> scroll;
    std::weak_ptr<ui::TextField> numberTextField;
    std::weak_ptr<ui::TextField> urlTextField;
    std::weak_ptr<ui::PickerView> recentNumberPicker;
    std::weak_ptr<ui::PickerView> urlPicker;
    std::weak_ptr<ui::Button> continueButton;
    std::weak_ptr<ui::Label> versionLabel;
    // Segment 0 prepaid, segment 1 postpay.
    std::weak_ptr<ui::SegmentedControl> prepayPostpayControl;
    std::weak_ptr<ui::LayoutConstraint> contentWidth;

    // The last test numbers, oldest first.
    std::vector<std::string> recentMDNs;
    std::vector<std::string> constantURLs;
    // The last server root entered ("" when the field was left empty); none before the first.
    std::optional<std::string> recentURL;

private:
    // The text a row of a picker shows.
    std::string rowText(ui::PickerView& pickerView, long row) const;
    void recordNumber(const std::string& number);
    std::optional<fnd::Url> startURL(const std::string& rootText) const;
};
