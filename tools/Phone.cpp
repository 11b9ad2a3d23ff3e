#include "tools/Phone.h"

#include "app/Main.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"

#include "platform/device/Application.h"
#include "platform/device/BeaconSource.h"
#include "platform/device/Camera.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

namespace tool {

namespace {

// How often the phone's radio reports the beacons it ranges.
constexpr double kRangingInterval = 1.0;
// How long an action is given to show before the next one.
constexpr double kSettleSeconds = 0.4;

ui::TextFieldRef editingField(const ui::TestDriver& driver) {
    auto fields = driver.findAll<ui::TextField>();
    for (auto& field : fields)
        if (field->isEditing()) return field;
    return fields.empty() ? nullptr : fields.front();
}

// The in-store view slid up over the web client, or a screen presented over the whole window.
bool webClientCovered(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app) {
    auto root = gInStoreRootController.lock();
    if (root && root->parentViewController() && root->view()->frame().y() == 0) return true;
    auto window = app ? app->window : nullptr;
    auto windowRoot = window ? window->rootViewController() : nullptr;
    return windowRoot && windowRoot->presentedViewController();
}

// The account page's text as a person reads it.
std::string accountPageText(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app) {
    auto client = app ? app->mainWebviewViewController() : nullptr;
    if (!client || !client->webview || client->webview->pageText().empty()) return {};
    return ui::plainTextFromHTML(client->webview->pageText());
}

// Scrolls the lists and scroll views around `view` until it is in sight, as a person scrolls to
// what they want to tap.
void scrollIntoSight(const ui::ViewRef& view) {
    for (ui::ViewRef up = view->superview(); up; up = up->superview()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(up);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        const ui::Rect r = view->convertRectToView(view->bounds(), scroll.get());
        const ui::Rect shown = scroll->bounds();
        const ui::Point most = scroll->maximumContentOffset();
        ui::Point offset = scroll->contentOffset();
        if (r.y() < shown.y() || r.y() + r.height() > shown.y() + shown.height())
            offset.y = std::clamp(r.y() + r.height() / 2 - shown.height() / 2, 0.0, std::max(0.0, most.y));
        if (r.x() < shown.x() || r.x() + r.width() > shown.x() + shown.width())
            offset.x = std::clamp(r.x() + r.width() / 2 - shown.width() / 2, 0.0, std::max(0.0, most.x));
        if (offset.x != scroll->contentOffset().x || offset.y != scroll->contentOffset().y)
            scroll->simulateScrollTo(offset);
    }
}

bool overlaps(const ui::Rect& a, const ui::Rect& b) {
    return a.width() > 0 && a.height() > 0 && a.x() < b.x() + b.width() && a.x() + a.width() > b.x() &&
           a.y() < b.y() + b.height() && a.y() + a.height() > b.y();
}

// Some of the view is inside its window and inside every scroll view around it.
bool inSight(const ui::ViewRef& view) {
    auto window = view->window();
    if (!window || !overlaps(view->convertRectToView(view->bounds(), window.get()), window->bounds())) return false;
    for (ui::ViewRef up = view->superview(); up; up = up->superview())
        if (std::dynamic_pointer_cast<ui::ScrollView>(up) &&
            !overlaps(view->convertRectToView(view->bounds(), up.get()), up->bounds()))
            return false;
    return true;
}

struct OutlineNode {
    std::string content;   // the class name and what the view shows, without the frame
    double x = 0, y = 0;
    std::vector<OutlineNode> children;
};

// Splits "Label "Hi" (0 10; 320 20)" into the content and the frame's origin.
void readFrame(std::string& content, double& x, double& y) {
    static const std::regex frame(R"(^(.*) \((\S+) (\S+); \S+ \S+\)$)");
    std::smatch m;
    if (!std::regex_match(content, m, frame)) return;
    x = std::strtod(m[2].str().c_str(), nullptr);
    y = std::strtod(m[3].str().c_str(), nullptr);
    content = m[1].str();
}

// The outline's views, one record each: the depth and the line. A text with line breaks runs
// over several lines of the outline; they are joined with " / ".
std::vector<std::pair<int, std::string>> outlineRecords(const std::string& outline) {
    std::vector<std::pair<int, std::string>> records;
    std::istringstream lines(outline);
    std::string line, more;
    auto unbalanced = [](const std::string& text) { return std::count(text.begin(), text.end(), '"') % 2 == 1; };
    while (std::getline(lines, line)) {
        std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        std::string content = line.substr(indent);
        while (unbalanced(content) && std::getline(lines, more)) content += " / " + more;
        records.emplace_back(static_cast<int>(indent / 2), content);
    }
    return records;
}

// The texts a view line quotes: a label's text, a button's title, a field's text.
std::vector<std::string> quotedTexts(const std::string& outline) {
    std::vector<std::string> texts;
    for (auto& [depth, content] : outlineRecords(outline)) {
        std::size_t open = content.find('"');
        std::size_t close = content.rfind('"');
        if (open != std::string::npos && close > open) texts.push_back(content.substr(open + 1, close - open - 1));
    }
    return texts;
}

std::vector<OutlineNode> outlineTree(const std::string& outline) {
    std::vector<OutlineNode> roots;
    // The nodes that can still take children: the ancestors of the last node and the last node.
    // Adding to a list moves only closed nodes, so these pointers stay good.
    std::vector<std::pair<int, OutlineNode*>> open;
    for (auto& [depth, content] : outlineRecords(outline)) {
        OutlineNode node;
        node.content = content;
        readFrame(node.content, node.x, node.y);
        while (!open.empty() && open.back().first >= depth) open.pop_back();
        std::vector<OutlineNode>& siblings = open.empty() ? roots : open.back().second->children;
        siblings.push_back(std::move(node));
        open.emplace_back(depth, &siblings.back());
    }
    return roots;
}

void printTree(std::vector<OutlineNode>& nodes, bool byPosition, std::size_t depth, std::string& out) {
    // Containers that show nothing themselves; any other view stays, with or without a text.
    static const std::set<std::string> plain{
        "View", "ScrollView", "ImageView", "CollectionViewCell", "CollectionReusableView", "TableViewCell"};
    // Lists keep their cells in any order; a person reads them from the top.
    if (byPosition)
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const OutlineNode& a, const OutlineNode& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (OutlineNode& node : nodes) {
        const bool shown = !plain.count(node.content);
        if (shown) out += std::string(depth * 2, ' ') + node.content + "\n";
        const bool list = node.content == "CollectionView" || node.content == "TableView";
        printTree(node.children, list, shown ? depth + 1 : depth, out);
    }
}

}  // namespace

std::string compactOutline(const std::string& outline) {
    std::vector<OutlineNode> tree = outlineTree(outline);
    std::string out;
    printTree(tree, false, 0, out);
    return out;
}

void prepareSimulatedPhone() {
    dev::Application& phone = dev::Application::sharedApplication();
    phone.setAutoAnswerUserNotificationSettings(true);
    phone.setAutoRemoteRegistrationToken(fnd::Bytes{0x5e, 0x1f, 0x00, 0xa7, 0x42, 0x10, 0x9c, 0x3d});
}

Phone::Phone(DemoStore& store) : store_(store) {
    applyServerRoots(store.roots());
    prepareSimulatedPhone();
    // The phone is the demo customer's: its number is the one the store knows.
    const std::string number = DemoStore::kMdn;
    dev::Device::update(
        [&](dev::DeviceFacts& facts) { facts.carrierToken = fnd::Bytes(number.begin(), number.end()); });
    radio_ = fnd::Timer::scheduled(kRangingInterval, true,
                                   [](fnd::Timer&) { dev::BeaconSource::shared().deliverRangingPass(); });
}

Phone::~Phone() {
    radio_->invalidate();
    dev::BeaconSource::shared().reset();
    // The screens close before the servers and the process's static objects go.
    dev::Application::sharedApplication().setDelegate(nullptr);
    if (app_) app_->window.reset();
    app_.reset();
}

std::shared_ptr<MainWebviewViewController> Phone::webClient() const {
    return app_ ? app_->mainWebviewViewController() : nullptr;
}

ui::TestDriver Phone::driver() const {
    return ui::TestDriver(app_ ? app_->window : nullptr);
}

namespace {

std::atomic<bool> stopAsked{false};

}  // namespace

void requestStop() { stopAsked = true; }

bool stopRequested() { return stopAsked; }

bool Phone::waitFor(const std::function<bool()>& condition, double seconds) {
    return fnd::RunLoop::main().runUntil([&] { return stopRequested() || condition(); }, seconds) && !stopRequested();
}

void Phone::wait(double seconds) { fnd::RunLoop::main().runUntil(stopRequested, seconds); }

void Phone::settle() {
    wait(kSettleSeconds);
    const testsupport::LoopbackServer* servers[] = {&store_.account, &store_.backend, &store_.search, &store_.gateway,
                                                    &store_.images};
    bool answered = waitFor(
        [&] { return std::all_of(std::begin(servers), std::end(servers), [](auto* s) { return s->inFlight() == 0; }); },
        kBoundSeconds);
    // The replies reach the screens on a later turn.
    if (answered) wait(kSettleSeconds / 2);
}

bool Phone::launch(std::string& why) {
    app_ = startApplication();
    if (!waitFor([&] { return !store_.account.launches().empty(); })) {
        why = "the launch POST never reached the account server";
        return false;
    }
    if (!waitFor([&] {
            auto client = webClient();
            return client && client->webview && !client->webview->isLoading() && !client->webview->pageURL().empty();
        })) {
        why = "the account page did not finish loading";
        return false;
    }
    return true;
}

bool Phone::bridgeTask(int code, const std::string& json, std::string& why) {
    auto client = webClient();
    if (!client || !client->webview) {
        why = "there is no web client";
        return false;
    }
    const std::string encoded = fnd::url::addingPercentEncoding(json, fnd::url::CharacterSet::pathAllowed());
    client->webview->simulateScriptLocationChange("http://jshandler/executeTask/" + std::to_string(code) + "/" +
                                                  encoded);
    settle();
    return true;
}

bool Phone::answerLocation(dev::AuthorizationStatus status, std::string& why) {
    if (!waitFor([] { return dev::LocationServices::pendingAuthorizationRequest().has_value(); })) {
        why = "the application did not ask for location access";
        return false;
    }
    if (!dev::LocationServices::answerAuthorizationRequest(status)) {
        why = "the location prompt could not be answered";
        return false;
    }
    settle();
    return true;
}

void Phone::beaconsInRange(const std::vector<StoreBeacon>& beacons) {
    std::vector<dev::Beacon> inRange;
    for (const StoreBeacon& b : beacons) inRange.push_back(DemoStore::beacon(b));
    dev::BeaconSource::shared().setBeaconsInRange(inRange);
    fnd::RunLoop::main().runPending();
    if (!inRange.empty()) dev::BeaconSource::shared().deliverRangingPass();
    settle();
}

namespace {

// The view a touch at the middle of `view` reaches, in the front-most window that takes it there.
ui::ViewRef touchedAtMiddle(const ui::ViewRef& view) {
    auto window = view ? view->window() : nullptr;
    if (!window) return nullptr;
    const ui::Rect b = view->bounds();
    const ui::Point inWindow = view->convertPointToView({b.x() + b.width() / 2, b.y() + b.height() / 2}, window.get());
    const ui::Point onScreen{inWindow.x + window->frame().x(), inWindow.y + window->frame().y()};
    auto windows = ui::Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const ui::Point p{onScreen.x - (*it)->frame().x(), onScreen.y - (*it)->frame().y()};
        if (ui::ViewRef hit = (*it)->hitTest(p, nullptr)) return hit;
    }
    return nullptr;
}

// Another window (an alert) lies over the view.
bool underAnotherWindow(const ui::ViewRef& view) {
    ui::ViewRef hit = touchedAtMiddle(view);
    return hit && hit->window() != view->window();
}

}  // namespace

bool Phone::reachable(const ui::ViewRef& view) {
    ui::ViewRef hit = touchedAtMiddle(view);
    return hit && (hit == view || hit->isDescendantOfView(view.get()));
}

ui::ViewRef Phone::awaitInSight(const std::function<std::vector<ui::ViewRef>()>& find) {
    ui::ViewRef target;
    waitFor([&] {
        std::vector<ui::ViewRef> candidates = find();
        // What nothing covers first: the same text may also show behind the screen in front.
        std::stable_partition(candidates.begin(), candidates.end(), [](const ui::ViewRef& v) { return reachable(v); });
        for (const ui::ViewRef& view : candidates) {
            if (!inSight(view)) scrollIntoSight(view);
            if (inSight(view) && !underAnotherWindow(view)) {
                target = view;
                return true;
            }
        }
        return false;
    });
    return target;
}

bool Phone::tapView(const ui::ViewRef& view) {
    // The touch lands on whatever is in front there: the label of a card goes to the card's
    // button, which the driver does not count as the label's own.
    (void)driver().tap(view);
    settle();
    return true;
}

bool Phone::tap(const std::string& text, std::string& why) {
    ui::ViewRef target = awaitInSight([&] {
        ui::TestDriver d = driver();
        std::vector<ui::ViewRef> found;
        for (auto& bar : d.findAll<ui::TabBar>())
            for (auto& item : bar->items())
                if (item->title == text) found.push_back(bar->buttonForItem(item));
        for (const ui::ViewRef& view : d.findAllByText(text)) found.push_back(view);
        if (ui::ViewRef byId = d.findByAccessibility(text)) found.push_back(byId);
        // A button that shows only an icon is named by its image.
        for (auto& button : d.findAll<ui::Button>([&](ui::Button& b) {
                 auto image = b.currentImage();
                 return b.currentTitle().empty() && image && image->name() == text;
             }))
            found.push_back(button);
        return found;
    });
    if (!target) {
        why = "nothing showing \"" + text + "\" came into sight to be tapped";
        return false;
    }
    return tapView(target);
}

bool Phone::tapTag(long tag, std::string& why) {
    ui::ViewRef target = awaitInSight([&] {
        ui::ViewRef view = driver().findByTag(tag);
        return view ? std::vector<ui::ViewRef>{view} : std::vector<ui::ViewRef>{};
    });
    if (!target) {
        why = "nothing with tag " + std::to_string(tag) + " came into sight to be tapped";
        return false;
    }
    return tapView(target);
}

bool Phone::type(const std::string& text, std::string& why) {
    ui::TestDriver d = driver();
    ui::TextFieldRef field;
    waitFor([&] { return (field = editingField(d)) != nullptr; });
    if (!field || !d.type(field, text)) {
        why = field ? "the field took no text" : "there is no text field on screen";
        return false;
    }
    settle();
    return true;
}

bool Phone::pressReturn(std::string& why) {
    ui::TestDriver d = driver();
    ui::TextFieldRef field = editingField(d);
    if (!field || !field->isEditing()) {
        why = "no text field is being edited";
        return false;
    }
    d.pressReturn(field);
    settle();
    return true;
}

bool Phone::pressAlertButton(const std::string& title, std::string& why) {
    ui::TestDriver d = driver();
    if (!waitFor([&] { return d.hasAlert(); })) {
        why = "no alert is showing";
        return false;
    }
    if (!d.pressAlertButton(title)) {
        why = "the alert has no button \"" + title + "\"";
        return false;
    }
    settle();
    return true;
}

bool Phone::scan(const std::string& imagePath, std::string& why) {
    fnd::ErrorRef error;
    if (!dev::Camera::showFrame(imagePath, &error)) {
        why = "the camera could not read " + imagePath + (error ? ": " + error->localizedDescription : "");
        return false;
    }
    settle();
    return true;
}

bool Phone::isShowing(const std::string& text) const {
    ui::TestDriver d = driver();
    if (d.isShowing(text)) return true;
    if (d.hasAlert()) {
        std::vector<std::string> parts = d.alertButtonTitles();
        parts.push_back(d.alertTitle());
        parts.push_back(d.alertMessage());
        for (const std::string& part : parts)
            if (fnd::text::contains(part, text)) return true;
    }
    for (const std::string& shown : quotedTexts(d.outline()))
        if (fnd::text::contains(shown, text)) return true;
    return !webClientCovered(app_) && fnd::text::contains(accountPageText(app_), text);
}

bool Phone::expect(const std::string& text, std::string& why, double seconds) {
    if (waitFor([&] { return isShowing(text); }, seconds)) return true;
    why = "\"" + text + "\" is not on screen";
    return false;
}

std::string describeScreen(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app) {
    if (!app || !app->window) return {};
    auto oneLine = [](std::string text) {
        text = fnd::text::trimWhitespaceAndNewlines(text);
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    ui::TestDriver driver(app->window);
    std::string out = compactOutline(driver.outline());
    if (!webClientCovered(app)) {
        std::string page = oneLine(accountPageText(app));
        if (!page.empty()) out += "account page: " + page + "\n";
    }
    // The in-store web pages and the store map, which show over the account page.
    auto client = app->mainWebviewViewController();
    for (const auto& webView : driver.findAll<ui::WebView>()) {
        if (client && webView == client->webview) continue;
        std::string page = oneLine(ui::plainTextFromHTML(webView->pageText()));
        if (!page.empty()) out += "web page: " + page + "\n";
    }
    return out;
}

}  // namespace tool
