#include "tools/Phone.h"

#include "app/Main.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "app/ScriptText.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"

#include "platform/device/Application.h"
#include "platform/device/UserNotificationSettings.h"
#include "platform/device/BeaconSource.h"
#include "platform/device/Camera.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLError.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"


#include <optional>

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
// How long the screen must stay the same before "expect no" looks.
constexpr double kStillSeconds = 1.0;
// The push token the simulated phone is given.
const fnd::Bytes kPushToken{0x5e, 0x1f, 0x00, 0xa7, 0x42, 0x10, 0x9c, 0x3d};
// Every notification type the application asks for.
constexpr unsigned long kAllNotificationTypes =
    dev::kUserNotificationTypeBadge | dev::kUserNotificationTypeSound | dev::kUserNotificationTypeAlert;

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
    if (!client || !client->webview) return {};
    return client->webview->pageText();
}

// The web views a person sees: the account page unless something covers the web client, and
// every other web view on screen (the in-store pages, the store map).
std::vector<ui::WebViewRef> webViewsInSight(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app,
                                            const ui::TestDriver& driver) {
    auto client = app ? app->mainWebviewViewController() : nullptr;
    std::vector<ui::WebViewRef> shown;
    for (const auto& webView : driver.findAll<ui::WebView>()) {
        if (client && webView == client->webview && webClientCovered(app)) continue;
        shown.push_back(webView);
    }
    return shown;
}

// The page's own script taps what shows the text: a link, a button or another element that takes
// clicks whose text is it (else holds it), or the field with that placeholder, label or name,
// which then takes the focus. Answers "tapped" when it found one.
constexpr const char* kTapOnPage = R"((function (text) {
  function shown(e) { var r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; }
  function named(e) {
    return e.placeholder === text || e.name === text || e.id === text || e.getAttribute('aria-label') === text ||
           (e.labels && e.labels.length > 0 && e.labels[0].innerText.trim() === text);
  }
  var clickable = Array.prototype.filter.call(document.querySelectorAll(
      'a[href], button, input[type=button], input[type=submit], [onclick], [role=button], summary'), shown);
  var found = clickable.find(function (e) { return (e.innerText || e.value || '').trim() === text; }) ||
      clickable.find(function (e) { return (e.innerText || e.value || '').indexOf(text) >= 0; }) ||
      Array.prototype.filter.call(document.querySelectorAll('input, textarea, select'), shown).find(named);
  if (!found) return '';
  found.scrollIntoView({block: 'center'});
  if (found.focus) found.focus();
  found.click();
  return 'tapped';
}))";

// The page's own script types into its field that has the focus. Answers "typed" when there is one.
constexpr const char* kTypeOnPage = R"((function (text) {
  var e = document.activeElement;
  if (!e || !(e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement) || e.disabled || e.readOnly) return '';
  e.value += text;
  e.dispatchEvent(new Event('input', {bubbles: true}));
  e.dispatchEvent(new Event('change', {bubbles: true}));
  return 'typed';
}))";

// A script's call of one of the functions above with the text as a script string.
std::string scriptCall(const char* function, const std::string& text) {
    return std::string(function) + "(" + fnd::json::write(fnd::Value(text)) + ");";
}

// A person taps what shows `text` on the page; true when it was there.
bool tapOnPage(ui::WebView& page, const std::string& text) {
    return page.stringByEvaluatingJavaScriptFromString(scriptCall(kTapOnPage, text)) == "tapped";
}

// A person types into the page's field that has the focus.
bool typeOnPage(ui::WebView& page, const std::string& text) {
    return page.stringByEvaluatingJavaScriptFromString(scriptCall(kTypeOnPage, text)) == "typed";
}

// A touch that lands on `hit` does something: an enabled control with an action (or a text field,
// which starts editing), a gesture recognizer on its way up, or a cell its list lets be selected.
bool touchActs(ui::ViewRef hit) {
    bool inCell = false, tableCell = false;
    for (ui::ViewRef v = hit; v; v = v->superview()) {
        if (auto control = std::dynamic_pointer_cast<ui::Control>(v)) {
            if (control->isEnabled() &&
                (std::dynamic_pointer_cast<ui::TextField>(v) || control->allControlEvents() != 0))
                return true;
        }
        for (const auto& recognizer : v->gestureRecognizers())
            if (recognizer->isEnabled()) return true;
        if (std::dynamic_pointer_cast<ui::TableViewCell>(v)) inCell = tableCell = true;
        if (std::dynamic_pointer_cast<ui::CollectionViewCell>(v)) inCell = true;
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(v); table && inCell && tableCell)
            return table->allowsSelection;
        if (auto list = std::dynamic_pointer_cast<ui::CollectionView>(v); list && inCell && !tableCell)
            return list->allowsSelection;
    }
    return false;
}

// The value of a form field or JSON key that holds a secret is masked.
bool isSecretName(std::string name) {
    name = fnd::text::lowercase(name);
    for (const char* part : {"password", "cardnumber", "cvv", "securitycode", "ssotoken"})
        if (name.find(part) != std::string::npos) return true;
    return false;
}

constexpr const char* kMask = "****";

void maskJson(const fnd::Value& value) {
    if (value.isDictionary()) {
        for (const std::string& key : value.keys()) {
            if (isSecretName(key) && !value[key].isDictionary() && !value[key].isArray()) {
                if (!value[key].stringValue().empty()) value.set(key, kMask);
            } else {
                maskJson(value[key]);
            }
        }
    } else if (value.isArray()) {
        for (const fnd::Value& element : value.elements()) maskJson(element);
    }
}

// "a=1&password=x" with the secrets' values masked.
std::string maskForm(const std::string& form) {
    std::string out;
    for (const std::string& pair : fnd::text::split(form, "&")) {
        const std::size_t eq = pair.find('=');
        const std::string name = pair.substr(0, eq);
        const std::string decoded = fnd::url::removingPercentEncoding(name).value_or(name);
        const bool secret = eq != std::string::npos && isSecretName(decoded);
        out += (out.empty() ? "" : "&") + (secret ? name + "=" + kMask : pair);
    }
    return out;
}

// "a=1; JSESSIONID=x" with every value masked.
std::string maskCookies(const std::string& cookies) {
    std::string out;
    for (const std::string& part : fnd::text::split(cookies, ";")) {
        const std::string piece = fnd::text::trimWhitespace(part);
        const std::size_t eq = piece.find('=');
        out += (out.empty() ? "" : "; ") + (eq == std::string::npos ? piece : piece.substr(0, eq + 1) + kMask);
    }
    return out;
}

// What "expect sent" looks in: the request line, the headers and the body, and a form body also
// as its fields read once decoded.
std::string requestText(const net::SentRequest& r) {
    std::string text = r.method + " " + r.url + "\n";
    for (const auto& [name, value] : r.headers.fields()) text += name + ": " + value + "\n";
    const std::string body(r.body.begin(), r.body.end());
    text += body;
    if (body.find('=') == std::string::npos) return text;
    for (const auto& [name, value] : fnd::url::formDecode(body)) text += "\n" + name + "=" + value;
    return text;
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

namespace {

// The URL schemes the application's bundle declares: the sign-on callback and deep links.
void declareBundleSchemes() {
    dev::Device::update([](dev::DeviceFacts& facts) { facts.urlSchemes = {"oidc", "openjtk"}; });
}

}  // namespace

void prepareSimulatedPhone() {
    declareBundleSchemes();
    dev::Application& phone = dev::Application::sharedApplication();
    phone.setAutoAnswerUserNotificationSettings(true);
    phone.setAutoRemoteRegistrationToken(kPushToken);
}

std::string maskedRequest(const net::SentRequest& request) {
    std::string url = request.url;
    const std::size_t query = url.find('?');
    if (query != std::string::npos) url = url.substr(0, query + 1) + maskForm(url.substr(query + 1));
    std::string text = request.method + " " + url + "\n";
    for (const auto& [name, value] : request.headers.fields())
        text += name + ": " + (net::equalsIgnoringCase(name, "Cookie") ? maskCookies(value) : value) + "\n";
    std::string body(request.body.begin(), request.body.end());
    if (body.empty()) return text;
    const std::string type = fnd::text::lowercase(request.headers.value("Content-Type"));
    fnd::Value json = fnd::json::parse(body);
    if (json.isDictionary() || json.isArray()) {
        json = json.deepCopy();
        maskJson(json);
        body = fnd::json::write(json);
    } else if (type.find("form-urlencoded") != std::string::npos || body.find('=') != std::string::npos) {
        body = maskForm(body);
    }
    return text + body;
}

bool endApplication(double seconds) {
    bool ended = false;
    auto observation = fnd::NotificationCenter::defaultCenter().addObserver(
        dev::kApplicationWillTerminateNotification, fnd::Value(), [&](const fnd::Notification&) { ended = true; });
    dev::Application::sharedApplication().terminate();
    // Also after a stop was asked for: the callback runs, and what it sends goes out, before the
    // application's process ends.
    fnd::RunLoop::main().runUntil([&] { return ended && net::transfersInFlight() == 0; }, seconds);
    return ended;
}

Phone::Phone(DemoStore& store) : Phone(&store, store.roots(), false) {}

Phone::Phone(DemoStore* store, const ServerRoots& servers, bool askForNotifications)
    : store_(store), servers_(servers), askForNotifications_(askForNotifications) {
    applyServerRoots(servers);
    declareBundleSchemes();
    if (askForNotifications) {
        dev::Application::sharedApplication().setAutoAnswerUserNotificationSettings(false);
        dev::Application::sharedApplication().setAutoRemoteRegistrationToken(std::nullopt);
    } else {
        prepareSimulatedPhone();
    }
    // The phone is the demo customer's: its number is the one the store knows.
    const std::string number = DemoStore::kMdn;
    dev::Device::update(
        [&](dev::DeviceFacts& facts) { facts.carrierToken = fnd::Bytes(number.begin(), number.end()); });
    radio_ = fnd::Timer::scheduled(kRangingInterval, true, [this](fnd::Timer&) {
        dev::BeaconSource::shared().deliverRangingPass();
        answerLaterRegistrations();
    });
    // The watcher shares the record rather than this phone: a hop reported while the phone goes
    // away still has somewhere to go.
    net::setSentRequestWatcher([sent = sent_](const net::SentRequest& request) {
        std::lock_guard lock(sent->mutex);
        sent->requests.push_back(request);
    });
}

Phone::~Phone() {
    net::setSentRequestWatcher(nullptr);
    radio_->invalidate();
    dev::BeaconSource::shared().reset();
    // The screens close before the servers and the process's static objects go.
    dev::Application::sharedApplication().setDelegate(nullptr);
    if (app_) app_->window.reset();
    app_.reset();
}

std::vector<net::SentRequest> Phone::sentSince(std::size_t first) const {
    std::lock_guard lock(sent_->mutex);
    const std::vector<net::SentRequest>& all = sent_->requests;
    return first < all.size() ? std::vector<net::SentRequest>(all.begin() + static_cast<long>(first), all.end())
                              : std::vector<net::SentRequest>{};
}

std::vector<std::string> Phone::takeNewRequests() {
    if (store_) return store_->takeNewRequests();
    std::vector<std::string> lines;
    for (const net::SentRequest& r : sentSince(reportedUpTo_)) {
        const std::string masked = maskedRequest(r);
        lines.push_back(masked.substr(0, masked.find('\n')));
        ++reportedUpTo_;
    }
    return lines;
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
    std::vector<const testsupport::LoopbackServer*> servers;
    if (store_) servers = {&store_->account, &store_->backend, &store_->search, &store_->gateway, &store_->images};
    bool answered = waitFor(
        [&] {
            return net::transfersInFlight() == 0 &&
                   std::all_of(servers.begin(), servers.end(), [](auto* s) { return s->inFlight() == 0; });
        },
        kBoundSeconds);
    // The replies reach the screens on a later turn.
    if (answered) wait(kSettleSeconds / 2);
}

bool Phone::launch(std::string& why, const std::string& url) {
    fnd::Value options;
    if (!url.empty()) options = fnd::Value::dictionary({{dev::kLaunchOptionsURLKey, url}});
    app_ = startApplication(options);
    const std::string accountRoot = servers_.account;
    auto launchSent = [&] {
        if (store_) return !store_->account.launches().empty();
        for (const net::SentRequest& r : sentSince(0))
            if (r.method == "POST" && r.url.rfind(accountRoot, 0) == 0) return true;
        return false;
    };
    // The first load waits for the person's answer to the notification prompt.
    auto prompted = [] { return dev::Application::sharedApplication().isNotificationSettingsPromptPending(); };
    if (!waitFor([&] { return launchSent() || (askForNotifications_ && prompted()); })) {
        why = "the launch POST never reached the account server";
        return false;
    }
    if (!launchSent()) return true;
    return awaitPage(why);
}

bool Phone::awaitPage(std::string& why) {
    if (!waitFor([&] {
            auto client = webClient();
            return client && client->webview && !client->webview->isLoading() && !client->webview->pageURL().empty();
        })) {
        why = "the account page did not finish loading";
        return false;
    }
    return true;
}

bool Phone::terminate(std::string& why) {
    if (!app_) {
        why = "the application is not running";
        return false;
    }
    const bool ended = endApplication(kBoundSeconds);
    dev::Application::sharedApplication().setDelegate(nullptr);
    app_->window.reset();
    app_.reset();
    if (ended) return true;
    why = "the application's termination callback did not run";
    return false;
}

bool Phone::bridgeTask(int code, const std::string& json, std::string& why) {
    auto client = webClient();
    if (!client || !client->webview) {
        why = "there is no web client";
        return false;
    }
    // The page asks as its own script does; the client defines executeTask once a load has finished.
    // One location change replaces another under way, so the demo's page finishes its own tasks first.
    const ui::WebViewRef page = client->webview;
    const auto evaluate = [&](const char* script) { return page->stringByEvaluatingJavaScriptFromString(script); };
    const auto defined = [&] { return evaluate("typeof executeTask") == "function"; };
    waitFor([&] { return defined() && evaluate("String(window.startupTasksPending)") != "true"; });
    if (!defined()) {
        why = "the account page defines no executeTask";
        return false;
    }
    page->stringByEvaluatingJavaScriptFromString("executeTask('" + std::to_string(code) + "', '" +
                                                 scriptStringLiteralContent(json) + "');");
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
        // A null candidate: what was asked for shows in front of the views (an alert's button).
        if (candidates.size() == 1 && !candidates.front()) return true;
        // What nothing covers first (the same text may also show behind the screen in front), and
        // of those what acts on a touch (a button before a bar's title of the same text).
        std::stable_partition(candidates.begin(), candidates.end(),
                              [](const ui::ViewRef& v) { return touchActs(touchedAtMiddle(v)); });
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

bool Phone::tapView(const ui::ViewRef& view, const std::string& what, std::string& why) {
    // The touch lands on whatever is in front there: the label of a card goes to the card's
    // button, which the driver does not count as the label's own.
    const bool acts = touchActs(touchedAtMiddle(view));
    (void)driver().tap(view);
    settle();
    if (acts) return true;
    why = "the tap on " + what + " reached nothing that acts on it (no enabled control with an action, no gesture "
          "recognizer, no selectable cell)";
    return false;
}

bool Phone::tap(const std::string& text, std::string& why) {
    // A button of the alert or action sheet in front, or what shows the text on a web page in
    // sight (tapped there and then), comes first; else a view showing the text.
    bool alertButton = false, tappedOnPage = false;
    auto inFront = [&] {
        ui::TestDriver d = driver();
        if (d.hasAlert()) {
            const std::vector<std::string> titles = d.alertButtonTitles();
            alertButton = std::find(titles.begin(), titles.end(), text) != titles.end();
            return alertButton;
        }
        for (const ui::WebViewRef& page : webViewsInSight(app_, d))
            if (reachable(page) && tapOnPage(*page, text)) return tappedOnPage = true;
        return false;
    };
    ui::ViewRef target = awaitInSight([&] {
        std::vector<ui::ViewRef> found;
        if (inFront()) return std::vector<ui::ViewRef>{nullptr};
        ui::TestDriver d = driver();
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
    if (alertButton) return pressAlertButton(text, why);
    if (tappedOnPage) {
        settle();
        return true;
    }
    if (!target) {
        why = "nothing showing \"" + text + "\" came into sight to be tapped";
        return false;
    }
    return tapView(target, "\"" + text + "\"", why);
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
    return tapView(target, "tag " + std::to_string(tag), why);
}

bool Phone::type(const std::string& text, std::string& why) {
    ui::TestDriver d = driver();
    ui::TextFieldRef field;
    bool typedOnPage = false;
    // The field of the alert in front, else the field being edited, else the field of a web page
    // in sight that has the focus (typed there and then), else the first field on screen.
    waitFor([&] {
        if (d.hasAlert()) return (field = d.alertTextField(0)) != nullptr;
        field = editingField(d);
        if (field && field->isEditing()) return true;
        for (const ui::WebViewRef& page : webViewsInSight(app_, d))
            if (reachable(page) && typeOnPage(*page, text)) return typedOnPage = true;
        return field != nullptr;
    });
    if (typedOnPage) {
        settle();
        return true;
    }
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
    for (const ui::WebViewRef& page : webViewsInSight(app_, d))
        if (fnd::text::contains(page->pageText(), text)) return true;
    return false;
}

bool Phone::expect(const std::string& text, std::string& why, double seconds) {
    if (waitFor([&] { return isShowing(text); }, seconds)) return true;
    why = "\"" + text + "\" is not on screen";
    return false;
}

bool Phone::expectNo(const std::string& text, std::string& why) {
    // The screen counts as still once its outline has not changed for a second.
    std::string last = screen();
    double still = 0;
    const double step = 0.1;
    for (double waited = 0; waited < kBoundSeconds && still < kStillSeconds && !stopRequested(); waited += step) {
        wait(step);
        const std::string now = screen();
        still = now == last ? still + step : 0;
        last = now;
    }
    if (stopRequested()) {
        why = "stopped by a signal";
        return false;
    }
    if (!isShowing(text)) return true;
    why = "\"" + text + "\" is on screen";
    return false;
}

bool Phone::expectSent(const std::string& text, std::string& shown, std::string& why) {
    std::size_t looked = expectedUpTo_;
    bool found = false;
    waitFor([&] {
        for (const net::SentRequest& r : sentSince(looked)) {
            if (fnd::text::contains(requestText(r), text)) {
                shown = maskedRequest(r);
                found = true;
                return true;
            }
            ++looked;
        }
        return false;
    });
    // The next check looks from the request found on, so several can look at one request.
    expectedUpTo_ = looked;
    if (found) return true;
    why = "no request sent since the previous expect sent holds \"" + text + "\"";
    return false;
}

bool Phone::answerNotifications(const std::string& answer, std::string& why) {
    dev::Application& phone = dev::Application::sharedApplication();
    if (!waitFor([&] { return phone.isNotificationSettingsPromptPending(); })) {
        why = "the application did not ask to send notifications";
        return false;
    }
    const int before = phone.remoteRegistrationRequestCount();
    if (!phone.answerUserNotificationSettings(answer == "deny" ? dev::kUserNotificationTypeNone
                                                                : kAllNotificationTypes)) {
        why = "the notification prompt could not be answered";
        return false;
    }
    if (answer != "deny") {
        // A phone that can show the data meter registers for a push token next.
        const bool registering = waitFor([&] { return phone.remoteRegistrationRequestCount() > before; }, 2.0);
        if (!registering && answer == "fail") {
            why = "the application did not register for a push token";
            return false;
        }
    }
    notificationAnswer_ = answer;
    answerLaterRegistrations();
    settle();
    return awaitPage(why);
}

void Phone::answerLaterRegistrations() {
    // Once the person has answered the prompt, the phone's push service answers the application's
    // later registrations (a reload registers again) the same way.
    dev::Application& phone = dev::Application::sharedApplication();
    if (notificationAnswer_ == "allow")
        (void)phone.answerRemoteRegistration(kPushToken);
    else if (notificationAnswer_ == "fail")
        (void)phone.failRemoteRegistration(
            net::makeURLError(net::kURLErrorNotConnectedToInternet, "", "no push service reachable"));
}

bool Phone::push(const fnd::Value& userInfo, int& result, std::string& why) {
    if (!app_) {
        why = "the application is not running";
        return false;
    }
    std::optional<dev::BackgroundFetchResult> reported;
    dev::Application::sharedApplication().receiveRemoteNotificationWithFetch(
        userInfo, [&reported](dev::BackgroundFetchResult r) { reported = r; });
    // The delivery receipt may hold the application up to 10 seconds.
    if (!waitFor([&] { return reported.has_value(); })) {
        why = "the application never reported the push's fetch result";
        return false;
    }
    result = static_cast<int>(*reported);
    settle();
    return true;
}

bool Phone::pushAction(const std::string& identifier, const fnd::Value& userInfo, std::string& why) {
    if (!app_) {
        why = "the application is not running";
        return false;
    }
    bool completed = false;
    dev::Application::sharedApplication().chooseRemoteNotificationAction(identifier, userInfo,
                                                                         [&completed] { completed = true; });
    if (!waitFor([&] { return completed; })) {
        why = "the application never finished handling the action";
        return false;
    }
    settle();
    return true;
}

bool Phone::sendToBackground(bool background, std::string& why) {
    dev::Application& phone = dev::Application::sharedApplication();
    const bool away = phone.applicationState() == dev::ApplicationState::Background;
    if (!app_ || away == background) {
        why = !app_      ? "the application is not running"
              : away     ? "the application is already in the background"
                         : "the application is not in the background";
        return false;
    }
    if (background)
        phone.enterBackground();
    else
        phone.enterForeground();
    const dev::ApplicationState target = background ? dev::ApplicationState::Background : dev::ApplicationState::Active;
    if (!waitFor([&] { return phone.applicationState() == target; })) {
        why = background ? "the application did not go to the background" : "the application did not become active";
        return false;
    }
    settle();
    return true;
}

bool Phone::openURL(const std::string& url, std::string& why) {
    if (!app_) {
        why = "the application is not running (launch url starts it by URL)";
        return false;
    }
    dev::Application::sharedApplication().openURLFromApplication(url, "com.orvane.tester");
    settle();
    return true;
}

void Phone::setNetwork(bool on) {
    net::setOfflineForTesting(!on);
    net::Reachability::setStatusForTesting(on ? net::NetworkStatus::reachableViaWiFi
                                              : net::NetworkStatus::notReachable);
    settle();
}

bool Phone::pick(const std::string& text, std::string& why) {
    bool picked = false;
    waitFor([&] {
        for (const auto& picker : driver().findAll<ui::PickerView>()) {
            if (!inSight(picker)) continue;
            auto delegate = picker->delegate();
            for (long component = 0; delegate && component < picker->numberOfComponents(); ++component)
                for (long row = 0; row < picker->numberOfRowsInComponent(component); ++row)
                    if (delegate->pickerViewTitleForRowForComponent(*picker, row, component) == text) {
                        picker->simulateSpinToRow(row, component);
                        picked = true;
                        return true;
                    }
        }
        return false;
    });
    if (!picked) {
        why = "no picker on screen has a row \"" + text + "\"";
        return false;
    }
    settle();
    return true;
}

std::string describeScreen(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app) {
    if (!app || !app->window) return {};
    // One line, each run of white space read as one space.
    auto oneLine = [](const std::string& text) {
        std::string line;
        for (char c : fnd::text::trimWhitespaceAndNewlines(text)) {
            const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            if (!space || (!line.empty() && line.back() != ' ')) line += space ? ' ' : c;
        }
        return line;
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
        std::string page = oneLine(webView->pageText());
        if (!page.empty()) out += "web page: " + page + "\n";
    }
    return out;
}

}  // namespace tool
