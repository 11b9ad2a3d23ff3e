/*
 * Lets a tester pick or type a number and a server root, then hands both to the web client that
 * contains this screen. Loading the view fills the lists and the fields from the build's roots and
 * the user defaults, then reloads the pickers, whose row counts and texts come from those lists.
 * Choosing a row merely copies its text into a field, so continueButtonPressed reads the fields
 * alone. That step records and saves the entries before it passes them on. recentMDNs runs from
 * oldest to newest, an order that the stored list, the prefilled field and the picker rows all
 * rely on.
 */
#include "app/TestViewController.h"

#include "app/BuildSettings.h"
#include "app/MainWebviewViewController.h"
#include "app/Support.h"
#include "instore/BeaconManager.h"

#include "platform/device/Device.h"
#include "platform/ui/Font.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

namespace {

// Hosts of the carrier's test environments; production is the build's account server root.
constexpr const char* kPreProductionRoot = "https://preprod.mobile.myorvane.invalid/";
// This host and the two below serve as bases for numbered roots, while the pre-production and user
// acceptance roots are used as they stand.
constexpr const char* kDevelopmentHost = "https://dev.mobile.myorvane.invalid/";
constexpr const char* kIntegrationHost = "https://sit.mobile.myorvane.invalid/";
constexpr const char* kQAHost = "https://qa.mobile.myorvane.invalid/";
constexpr const char* kUserAcceptanceRoot = "https://uat.mobile.myorvane.invalid/";

void appendNumbered(std::vector<std::string>& roots, const std::string& host, const char* prefix) {
    // The prefix "dev" gives the paths dev01/ to dev04/; the fixed "0" suits single digits only.
    // The closing slash matters when a relative path is resolved against the root, since without
    // it the last segment would be replaced.
    for (int i = 1; i <= 4; ++i) roots.push_back(host + prefix + "0" + std::to_string(i) + "/");
}

// Production, pre-production, development and system integration: what both account types have.
std::vector<std::string> commonRoots() {
    // The build's own root comes first because viewDidLoad puts the front entry in the field when
    // no recent root is stored.
    std::vector<std::string> roots{accountServerRoot(), kPreProductionRoot};
    appendNumbered(roots, kDevelopmentHost, "dev");
    appendNumbered(roots, kIntegrationHost, "sit");
    return roots;
}

constexpr double kRowFontSize = 12;
constexpr double kTabletRowFontSize = 17;
constexpr double kRowInset = 20;
constexpr double kRowHeight = 20;

}  // namespace

// A QA build gets 15 roots here: ten common ones, four for QA and one for user acceptance. Any
// other build gets an empty list, so the picker can offer at most the recent root.
std::vector<std::string> TestViewController::postpayServerRoots() {
    if (!dev::Device::isQABuild()) return {};
    std::vector<std::string> roots = commonRoots();
    appendNumbered(roots, kQAHost, "qa");
    roots.push_back(kUserAcceptanceRoot);
    return roots;
}

std::vector<std::string> TestViewController::prepaidServerRoots() {
    if (!dev::Device::isQABuild()) return {};
    return commonRoots();
}

void TestViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto label = versionLabel.lock()) label->setText(dev::Device::infoDictionaryValue("CFBundleVersion").str());
    constantURLs = postpayServerRoots();

    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    // Emptied before filling, so loading again does not double the entries. Stored entries that
    // are not texts are skipped.
    recentMDNs.clear();
    fnd::Value stored = defaults.arrayForKey(kRecentMDNsKey);
    for (std::size_t i = 0; i < stored.count(); ++i)
        if (stored[i].isString()) recentMDNs.push_back(stored[i].str());
    // The last entry is the newest, so the field starts with the number used most recently.
    if (!recentMDNs.empty())
        if (auto field = numberTextField.lock()) field->setText(recentMDNs.back());

    fnd::Value storedURL = defaults.stringForKey(kRecentURLKey);
    recentURL = storedURL.isString() ? std::optional<std::string>(storedURL.str()) : std::nullopt;
    if (auto field = urlTextField.lock()) {
        if (recentURL) field->setText(*recentURL);
        else if (!constantURLs.empty()) field->setText(constantURLs.front());
    }

    // Reloaded only now, when both lists and the recent root are in place.
    if (auto picker = recentNumberPicker.lock()) picker->reloadAllComponents();
    if (auto picker = urlPicker.lock()) picker->reloadAllComponents();
}

void TestViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The view's width is settled by layout, so the content width is refreshed after it and
    // applied at once.
    updateViewConstraints();
    view()->layoutIfNeeded();
}

void TestViewController::updateViewConstraints() {
    ui::ViewController::updateViewConstraints();
    // The scrolling content is as wide as the screen.
    if (auto width = contentWidth.lock()) width->setConstant(view()->bounds().width());
}

// ---- Actions ----

void TestViewController::textFieldDoneEditing(ui::TextField& sender) { sender.resignFirstResponder(); }

void TestViewController::prepayPostpayControlValueChange(ui::SegmentedControl& sender) {
    // Only the list on offer changes; the text in the root field stays. The same control later
    // decides which start page startURL uses.
    constantURLs = sender.selectedSegmentIndex() == kPrepaidSegment ? prepaidServerRoots() : postpayServerRoots();
    if (auto picker = urlPicker.lock()) picker->reloadAllComponents();
}

void TestViewController::recordNumber(const std::string& number) {
    if (number.empty()) return;
    auto equal = std::find(recentMDNs.begin(), recentMDNs.end(), number);
    // A known number moves to the end without growing the list: recording B in A, B, C gives A, C,
    // B. A new one first pushes out the oldest entries until there is room, in a loop because a
    // stored list may be longer than the limit.
    if (equal != recentMDNs.end()) {
        recentMDNs.erase(std::remove(recentMDNs.begin(), recentMDNs.end(), number), recentMDNs.end());
    } else {
        while (recentMDNs.size() >= kMaxRecentMDNs) recentMDNs.erase(recentMDNs.begin());
    }
    recentMDNs.push_back(number);
}

std::optional<fnd::Url> TestViewController::startURL(const std::string& rootText) const {
    // Typed text may hold characters that a URL cannot, so it is escaped before parsing.
    auto escaped = fnd::url::addingPercentEscapes(rootText);
    auto root = escaped ? fnd::Url::parse(*escaped) : std::nullopt;
    // Only a root the web client can load from: a relative text would leave it loading nothing
    // until the next launch.
    if (!root || root->scheme().empty() || root->host().empty()) return std::nullopt;
    auto control = prepayPostpayControl.lock();
    // Without the control, or with any other segment selected, the postpay start page is used.
    bool prepaid = control && control->selectedSegmentIndex() == kPrepaidSegment;
    return fnd::Url::resolve(prepaid ? MainWebviewViewController::kPrepayStartPage
                                     : MainWebviewViewController::kPostpayStartPage,
                             *root);
}

void TestViewController::continueButtonPressed(ui::Button& sender) {
    (void)sender;
    auto numberField = numberTextField.lock();
    auto rootField = urlTextField.lock();
    const std::string number = numberField ? numberField->text() : std::string();
    const std::string root = rootField ? rootField->text() : std::string();

    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    recordNumber(number);
    fnd::Value numbers = fnd::Value::array();
    for (const std::string& n : recentMDNs) numbers.append(n);
    defaults.setObject(kRecentMDNsKey, numbers);
    defaults.synchronize();
    // The root is saved as typed, before startURL judges it, so even a rejected text returns at
    // the next load.
    defaults.setObject(kRecentURLKey, root);
    defaults.synchronize();

    // An empty number is neither recorded nor passed on here, yet the web client is still told of
    // it below.
    if (!number.empty()) BeaconManager::sharedInstance()->testMdn(number);

    // When the parent is of another type, the entries have been saved but nothing further happens.
    auto client = std::dynamic_pointer_cast<MainWebviewViewController>(parentViewController());
    if (client) client->testScreenFinished(number, startURL(root));
}

// ---- Pickers ----

long TestViewController::numberOfComponentsInPickerView(ui::PickerView& pickerView) {
    (void)pickerView;
    return 1;
}

long TestViewController::pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) {
    (void)component;
    if (&pickerView == recentNumberPicker.lock().get()) return static_cast<long>(recentMDNs.size());
    // The recent root takes an extra row at the top, so 15 roots make 16 rows. rowText must shift
    // its index by the same one.
    if (&pickerView == urlPicker.lock().get()) return static_cast<long>(constantURLs.size()) + (recentURL ? 1 : 0);
    return 0;
}

std::string TestViewController::rowText(ui::PickerView& pickerView, long row) const {
    // Tested before the cast, which would turn a negative row into a huge index. Rows past the end
    // give an empty text.
    if (row < 0) return {};
    const auto index = static_cast<std::size_t>(row);
    if (&pickerView == recentNumberPicker.lock().get()) {
        // Newest first.
        return index < recentMDNs.size() ? recentMDNs[recentMDNs.size() - 1 - index] : std::string();
    }
    // With a recent root present, row 0 shows it and row 3 shows constantURLs[2].
    if (recentURL) {
        if (index == 0) return *recentURL;
        return index - 1 < constantURLs.size() ? constantURLs[index - 1] : std::string();
    }
    return index < constantURLs.size() ? constantURLs[index] : std::string();
}

ui::ViewRef TestViewController::pickerViewViewForRowForComponentReusingView(ui::PickerView& pickerView, long row,
                                                                           long component,
                                                                           const ui::ViewRef& reusingView) {
    (void)component;
    // The cast gives null when there is no view to reuse or it is not a label. A reused label
    // still carries its former row, so every property is set again below.
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFontOfSize(Support::isOnIPad() ? kTabletRowFontSize : kRowFontSize));
    label->setBackgroundColor(ui::Color::clearColor());
    auto picker = urlPicker.lock();
    // Both pickers take their row width from the URL picker while it exists. The inset applies on
    // each side, so a width of 320 leaves 280 for the text.
    double width = picker ? picker->bounds().width() : pickerView.bounds().width();
    label->setFrame({kRowInset, 0, width - 2 * kRowInset, kRowHeight});
    label->setText(rowText(pickerView, row));
    return label;
}

void TestViewController::pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, long row, long component) {
    (void)component;
    // Any picker other than the number picker writes to the root field. Using rowText here as well
    // keeps the copied text equal to the one shown.
    auto field = &pickerView == recentNumberPicker.lock().get() ? numberTextField.lock() : urlTextField.lock();
    if (field) field->setText(rowText(pickerView, row));
}
