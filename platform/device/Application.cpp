/*
 * Simulates the platform's application object: calls from the program and events from the system
 * side change state here and are passed on to one delegate. Nearly all fields are guarded by
 * mutex_, which is not recursive, so methods change or copy what they need under the lock, release
 * it, and only then call the delegate, a policy or a handler. Answers to the program's own
 * requests go through detail::answerLater, while system events mostly go through
 * detail::deliverOnMain. Permission and remote registration are each a request followed by an
 * answer, joined by a pending flag. The life-cycle methods move state_ in a fixed order around the
 * delegate call and the matching notification.
 */
#include "platform/device/Application.h"

#include "platform/device/Device.h"
#include "platform/device/MainThread.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <cctype>

namespace dev {

const char* const kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values, which bytes above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The scheme of a URL text, lower-cased; empty when the text has none.
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return lower(url.substr(0, colon));
}

// The default URL policy, installed by the constructor and again by reset. It relies on schemeOf
// lower-casing, so "TEL:1" passes as well.
bool builtInOpens(const std::string& url) {
    std::string s = schemeOf(url);
    return s == "http" || s == "https" || s == "tel" || s == "mailto" || s == "sms";
}

// Observers of the life cycle (the keep-alive check, say) hear it after the delegate.
void postLifeCycle(const char* name) { fnd::NotificationCenter::defaultCenter().post(name); }

LocalNotificationRef copyOf(const LocalNotification& n) {
    auto c = std::make_shared<LocalNotification>(n);
    // The deep copy separates the stored userInfo from the caller's, so later changes to nested
    // values on one side don't reach the other.
    c->userInfo = n.userInfo.deepCopy();
    return c;
}

}  // namespace

Application& Application::sharedApplication() {
    // Built on first use and alive until the process exits, which is why the posted callbacks can
    // capture a plain this.
    static Application application;
    return application;
}

Application::Application()
    : currentSettings_(UserNotificationSettings::settingsForTypes(kUserNotificationTypeNone, {})),
      urlPolicy_(builtInOpens) {}

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<ApplicationDelegate> Application::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

void Application::withDelegate(const std::function<void(ApplicationDelegate&)>& call) const {
    // Works on its own shared reference, taken with the lock already released. The delegate can
    // therefore call back into the application without deadlock, and stays alive during the call
    // even if setDelegate replaces it. With no delegate the call is skipped.
    if (auto d = delegate()) call(*d);
}

long Application::applicationIconBadgeNumber() const {
    std::lock_guard lock(mutex_);
    return badge_;
}

void Application::setApplicationIconBadgeNumber(long number) {
    std::lock_guard lock(mutex_);
    badge_ = number;
    // Only the notification centre is emptied; fired_ keeps its full record.
    if (number == 0) delivered_.clear();
}

// --- URLs ---

bool Application::isOwnScheme(const std::string& url) const {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    for (const std::string& own : Device::facts().urlSchemes)
        if (lower(own) == scheme) return true;
    return false;
}

bool Application::canOpenURL(const std::string& url) const {
    if (schemeOf(url).empty()) return false;
    if (isOwnScheme(url)) return true;
    // The policy is copied out and run without the lock, so it may use the application itself. An
    // empty policy opens nothing beyond the bundle's own schemes.
    std::function<bool(const std::string&)> policy;
    {
        std::lock_guard lock(mutex_);
        policy = urlPolicy_;
    }
    return policy && policy(url);
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    {
        std::lock_guard lock(mutex_);
        // Every accepted URL is recorded, including those of the bundle's own schemes; refused
        // ones returned earlier.
        openedURLs_.push_back(url);
    }
    if (isOwnScheme(url)) {
        // openURL returns true before the delegate has seen the URL, and the delegate's own answer
        // is dropped. The bundle's identifier is passed as the source application, since the
        // application is opening its own URL.
        detail::answerLater([this, url] {
            std::string self = Device::bundleIdentifier();
            withDelegate([&](ApplicationDelegate& d) { d.applicationOpenURLSourceApplicationAnnotation(*this, url, self, {}); });
        });
    }
    return true;
}

void Application::setURLPolicy(std::function<bool(const std::string&)> canOpen) {
    std::lock_guard lock(mutex_);
    urlPolicy_ = std::move(canOpen);
}

std::vector<std::string> Application::openedURLs() const {
    std::lock_guard lock(mutex_);
    return openedURLs_;
}

// --- Notification settings and remote registration ---

void Application::registerUserNotificationSettings(const UserNotificationSettingsRef& settings) {
    if (!Device::capabilities().userNotificationSettings || !settings) return;
    bool answerNow = false;
    {
        std::lock_guard lock(mutex_);
        requestedSettings_ = settings;
        // Three cases: the user has already answered, so that answer is reused; auto mode answers
        // now by allowing the types of this first request; otherwise a prompt waits for
        // answerUserNotificationSettings. A further registration during the prompt only replaces
        // requestedSettings_, so the eventual answer applies to the newest request.
        if (userAllowedTypes_) answerNow = true;
        else if (autoAnswerSettings_) userAllowedTypes_ = settings->types, answerNow = true;
        else settingsPromptPending_ = true;
    }
    if (answerNow) {
        detail::answerLater([this] {
            // The choice is read again when the callback runs, so a reset in between leaves it
            // empty and the delegate hears nothing.
            std::optional<unsigned long> allowed;
            {
                std::lock_guard lock(mutex_);
                allowed = userAllowedTypes_;
            }
            if (allowed) grantSettings(*allowed);
        });
    }
}

void Application::grantSettings(unsigned long allowedTypes) {
    UserNotificationSettingsRef granted;
    {
        std::lock_guard lock(mutex_);
        if (!requestedSettings_) return;
        // The grant is the overlap of what is asked now and what was allowed. If 5 was allowed and
        // a later registration asks for 7, 7 & 5 grants 5; asking for 2 grants 0. Categories pass
        // through unfiltered.
        granted = UserNotificationSettings::settingsForTypes(requestedSettings_->types & allowedTypes,
                                                             requestedSettings_->categories);
        currentSettings_ = granted;
    }
    withDelegate([&](ApplicationDelegate& d) { d.applicationDidRegisterUserNotificationSettings(*this, granted); });
}

bool Application::answerUserNotificationSettings(unsigned long allowedTypes) {
    {
        std::lock_guard lock(mutex_);
        // Clearing the flag makes a second answer return false. The choice is stored before the
        // delegate is called, so a registration made from inside that call reuses it instead of
        // prompting again.
        if (!settingsPromptPending_) return false;
        settingsPromptPending_ = false;
        userAllowedTypes_ = allowedTypes;
    }
    detail::deliverOnMain([this, allowedTypes] { grantSettings(allowedTypes); });
    return true;
}

void Application::setAutoAnswerUserNotificationSettings(bool enabled) {
    std::lock_guard lock(mutex_);
    autoAnswerSettings_ = enabled;
}

bool Application::isNotificationSettingsPromptPending() const {
    std::lock_guard lock(mutex_);
    return settingsPromptPending_;
}

UserNotificationSettingsRef Application::requestedUserNotificationSettings() const {
    std::lock_guard lock(mutex_);
    return requestedSettings_;
}

UserNotificationSettingsRef Application::currentUserNotificationSettings() const {
    std::lock_guard lock(mutex_);
    return currentSettings_;
}

void Application::registerForRemoteNotifications() {
    std::optional<fnd::Bytes> token;
    {
        std::lock_guard lock(mutex_);
        ++remoteRequests_;
        remotePending_ = true;
        token = autoToken_;
    }
    // The posted answer goes through the same pending check as a manual one. Two registrations
    // before it runs raise the count by 2, but the first answer clears remotePending_ and the
    // second is ignored.
    if (token) detail::answerLater([this, t = *token] { answerRemoteRegistration(t); });
}

bool Application::answerRemoteRegistration(const fnd::Bytes& deviceToken) {
    {
        std::lock_guard lock(mutex_);
        // Success and failure share this flag, so whichever answer comes first settles the
        // request. The registered state is updated before the delegate is told, and a query from
        // inside the call already sees it.
        if (!remotePending_) return false;
        remotePending_ = false;
        remoteRegistered_ = true;
    }
    detail::deliverOnMain([this, deviceToken] {
        fnd::Value token = fnd::Value::data(deviceToken);
        withDelegate([&](ApplicationDelegate& d) { d.applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token); });
    });
    return true;
}

bool Application::failRemoteRegistration(const fnd::ErrorRef& error) {
    {
        std::lock_guard lock(mutex_);
        if (!remotePending_) return false;
        remotePending_ = false;
        // A failed attempt also cancels an earlier success: isRegisteredForRemoteNotifications
        // turns false.
        remoteRegistered_ = false;
    }
    detail::deliverOnMain([this, error] {
        withDelegate([&](ApplicationDelegate& d) { d.applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error); });
    });
    return true;
}

void Application::setAutoRemoteRegistrationToken(std::optional<fnd::Bytes> deviceToken) {
    std::lock_guard lock(mutex_);
    autoToken_ = std::move(deviceToken);
}

int Application::remoteRegistrationRequestCount() const {
    std::lock_guard lock(mutex_);
    return remoteRequests_;
}

bool Application::isRegisteredForRemoteNotifications() const {
    std::lock_guard lock(mutex_);
    return remoteRegistered_;
}

// --- Local notifications ---

void Application::fire(const LocalNotificationRef& notification) {
    // The state is taken when the notification fires, not when it was scheduled. Inactive is
    // treated like Background: the notification waits in delivered_. fired_ records it in both
    // cases.
    bool toDelegate = applicationState() == ApplicationState::Active;
    {
        std::lock_guard lock(mutex_);
        fired_.push_back(notification);
        if (!toDelegate) delivered_.push_back(notification);
    }
    if (toDelegate)
        withDelegate([&](ApplicationDelegate& d) { d.applicationDidReceiveLocalNotification(*this, notification); });
}

void Application::presentLocalNotificationNow(const LocalNotificationRef& notification) {
    if (!notification) return;
    // Copied before the callback is posted, so the caller can change or reuse its object straight
    // away.
    auto copy = copyOf(*notification);
    detail::answerLater([this, copy] { fire(copy); });
}

void Application::scheduleLocalNotification(const LocalNotificationRef& notification) {
    if (!notification) return;
    auto copy = copyOf(*notification);
    // A fire date of 100 at time 70 gives a delay of 30; a date in the past is raised to 0, and a
    // missing one also means 0, so both fire as soon as the main loop gets to them.
    double delay = copy->fireDate ? std::max(0.0, *copy->fireDate - fnd::Clock::now()) : 0.0;
    // Held across postAfter and the push_back below. With a delay of 0 and a caller on another
    // thread, the callback could otherwise look for its entry before it was added, and leave a
    // stale one behind.
    std::lock_guard lock(mutex_);
    auto handle = fnd::RunLoop::main().postAfter(delay, [this, copy] {
        {
            std::lock_guard inner(mutex_);
            // Matches by pointer, which is unique to this copy, so two schedules with equal
            // content don't remove each other.
            scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                            [&](const Scheduled& s) { return s.notification == copy; }),
                             scheduled_.end());
        }
        fire(copy);
    });
    scheduled_.push_back({copy, handle});
}

void Application::cancelAllLocalNotifications() {
    std::vector<Scheduled> cancelled;
    {
        std::lock_guard lock(mutex_);
        // Swapping the list out empties it in one step under the lock and lets the handles be
        // cancelled without holding it.
        cancelled.swap(scheduled_);
    }
    for (auto& s : cancelled)
        if (s.handle) s.handle->cancel();
}

std::vector<LocalNotificationRef> Application::scheduledLocalNotifications() const {
    std::lock_guard lock(mutex_);
    std::vector<LocalNotificationRef> out;
    for (const auto& s : scheduled_) out.push_back(s.notification);
    return out;
}

std::vector<LocalNotificationRef> Application::deliveredLocalNotifications() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

std::vector<LocalNotificationRef> Application::firedLocalNotifications() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

void Application::openLocalNotification(const LocalNotificationRef& notification) {
    {
        std::lock_guard lock(mutex_);
        // Compares pointers, so pass a reference obtained from deliveredLocalNotifications; an
        // equal copy would not be withdrawn. The delegate hears the notification even if it was
        // not in the list.
        delivered_.erase(std::remove(delivered_.begin(), delivered_.end(), notification), delivered_.end());
    }
    detail::deliverOnMain([this, notification] {
        // From the background the order is: will enter foreground, state Inactive, the
        // notification, then active. An inactive application skips the first two steps, and an
        // active one only receives the notification.
        if (applicationState() == ApplicationState::Background) {
            withDelegate([&](ApplicationDelegate& d) { d.applicationWillEnterForeground(*this); });
            postLifeCycle(kApplicationWillEnterForegroundNotification);
            state_ = ApplicationState::Inactive;
        }
        withDelegate([&](ApplicationDelegate& d) { d.applicationDidReceiveLocalNotification(*this, notification); });
        if (applicationState() != ApplicationState::Active) becomeActive();
    });
}

// --- Background tasks ---

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    // Numbers count up from 1, so kBackgroundTaskInvalid, which is 0, is not handed out. A task
    // with an empty handler still counts until it is ended.
    BackgroundTaskIdentifier id = nextTask_++;
    tasks_[id] = std::move(handler);
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    std::lock_guard lock(mutex_);
    tasks_.erase(identifier);
}

std::size_t Application::backgroundTaskCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void Application::expireBackgroundTasks() {
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(mutex_);
        // Handlers are copied so they run without the lock, as one may well call
        // endBackgroundTask, which takes mutex_ and changes tasks_. Expiry itself removes no task;
        // each stays counted until it is ended.
        for (auto& [id, h] : tasks_)
            if (h) handlers.push_back(h);
    }
    detail::deliverOnMain([handlers] {
        for (const auto& h : handlers) h();
    });
}

// --- Status bar ---

StatusBarStyle Application::statusBarStyle() const {
    std::lock_guard lock(mutex_);
    return statusBarStyle_;
}
void Application::setStatusBarStyle(StatusBarStyle style, bool) {
    std::lock_guard lock(mutex_);
    statusBarStyle_ = style;
}
bool Application::isStatusBarHidden() const {
    std::lock_guard lock(mutex_);
    return statusBarHidden_;
}
void Application::setStatusBarHidden(bool hidden, StatusBarAnimation) {
    std::lock_guard lock(mutex_);
    statusBarHidden_ = hidden;
}
InterfaceOrientation Application::statusBarOrientation() const {
    std::lock_guard lock(mutex_);
    return orientation_;
}
void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool) {
    {
        std::lock_guard lock(mutex_);
        // Setting the same orientation again posts nothing. The post below comes after the lock is
        // released, so an observer can read statusBarOrientation and finds the new value.
        if (orientation_ == orientation) return;
        orientation_ = orientation;
    }
    fnd::NotificationCenter::defaultCenter().post(
        kApplicationDidChangeStatusBarOrientationNotification, {},
        fnd::Value::dictionary({{kApplicationStatusBarOrientationUserInfoKey, static_cast<int>(orientation)}}));
}

Rect Application::statusBarFrame() const {
    bool hidden;
    InterfaceOrientation o;
    {
        // Both values are read under one lock so they belong together; the screen is asked
        // afterwards, outside it.
        std::lock_guard lock(mutex_);
        hidden = statusBarHidden_;
        o = orientation_;
    }
    if (hidden) return {};
    Rect screen = Screen::mainScreen().bounds();
    bool landscape = o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
    // With screen bounds of 320 by 568, portrait gives a frame 320 wide and landscape one 568
    // wide.
    return Rect{0, 0, landscape ? screen.height : screen.width, 20};
}

bool Application::isNetworkActivityIndicatorVisible() const {
    std::lock_guard lock(mutex_);
    return networkActivity_;
}
void Application::setNetworkActivityIndicatorVisible(bool visible) {
    std::lock_guard lock(mutex_);
    networkActivity_ = visible;
}

// --- Life cycle and outside events ---

bool Application::launch(const fnd::Value& launchOptions) {
    // Runs directly on the calling thread because the delegate's result is returned; without a
    // delegate it is true. The state stays Inactive afterwards, so becomeActive has to follow.
    state_ = ApplicationState::Inactive;
    bool result = true;
    withDelegate([&](ApplicationDelegate& d) { result = d.applicationDidFinishLaunchingWithOptions(*this, launchOptions); });
    postLifeCycle(kApplicationDidFinishLaunchingNotification);
    return result;
}

void Application::becomeActive() {
    detail::deliverOnMain([this] {
        // The state changes before the delegate call, so the delegate already sees Active. There
        // is no check for being active already, so a repeated call notifies again.
        state_ = ApplicationState::Active;
        withDelegate([&](ApplicationDelegate& d) { d.applicationDidBecomeActive(*this); });
        postLifeCycle(kApplicationDidBecomeActiveNotification);
    });
}

void Application::resignActive() {
    detail::deliverOnMain([this] {
        // Does nothing unless active, which lets enterBackground call it in any state. The state
        // changes last, so the delegate and observers still see Active.
        if (applicationState() != ApplicationState::Active) return;
        withDelegate([&](ApplicationDelegate& d) { d.applicationWillResignActive(*this); });
        postLifeCycle(kApplicationWillResignActiveNotification);
        state_ = ApplicationState::Inactive;
    });
}

void Application::enterBackground() {
    detail::deliverOnMain([this] {
        if (applicationState() == ApplicationState::Background) return;
        // Takes an active application through Inactive first; an inactive one goes straight on.
        // The state is set before the delegate call here, so the delegate sees Background.
        resignActive();
        state_ = ApplicationState::Background;
        withDelegate([&](ApplicationDelegate& d) { d.applicationDidEnterBackground(*this); });
        postLifeCycle(kApplicationDidEnterBackgroundNotification);
    });
}

void Application::enterForeground() {
    detail::deliverOnMain([this] {
        if (applicationState() != ApplicationState::Background) return;
        withDelegate([&](ApplicationDelegate& d) { d.applicationWillEnterForeground(*this); });
        postLifeCycle(kApplicationWillEnterForegroundNotification);
        // Set only after the delegate and observers have heard the event, so they still see
        // Background while it is announced.
        state_ = ApplicationState::Inactive;
        becomeActive();
    });
}

void Application::terminate() {
    detail::deliverOnMain([this] {
        withDelegate([&](ApplicationDelegate& d) { d.applicationWillTerminate(*this); });
        postLifeCycle(kApplicationWillTerminateNotification);
    });
}

void Application::setApplicationState(ApplicationState state) { state_ = state; }

bool Application::openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                                         const fnd::Value& annotation) {
    bool handled = false;
    // Called directly on the caller's thread so the delegate's answer can be returned; false
    // without a delegate. URLs arriving this way are not added to openedURLs_.
    withDelegate([&](ApplicationDelegate& d) {
        handled = d.applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication, annotation);
    });
    return handled;
}

void Application::receiveRemoteNotification(const fnd::Value& userInfo) {
    detail::deliverOnMain([this, userInfo] {
        withDelegate([&](ApplicationDelegate& d) { d.applicationDidReceiveRemoteNotification(*this, userInfo); });
    });
}

void Application::receiveRemoteNotificationWithFetch(const fnd::Value& userInfo,
                                                     std::function<void(BackgroundFetchResult)> completionHandler) {
    detail::deliverOnMain([this, userInfo, completionHandler] {
        // The completion handler is only handed on, and calling it is up to the delegate. With no
        // delegate, or one that keeps the empty default method, it is not called.
        withDelegate([&](ApplicationDelegate& d) {
            d.applicationDidReceiveRemoteNotificationFetchCompletionHandler(*this, userInfo, completionHandler);
        });
    });
}

void Application::chooseRemoteNotificationAction(const std::string& identifier, const fnd::Value& userInfo,
                                                 std::function<void()> completionHandler) {
    detail::deliverOnMain([this, identifier, userInfo, completionHandler] {
        withDelegate([&](ApplicationDelegate& d) {
            d.applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(*this, identifier, userInfo,
                                                                                         completionHandler);
        });
    });
}

void Application::reset() {
    // Must come before the lock, because it takes mutex_ itself and a second lock on the same
    // thread would deadlock.
    cancelAllLocalNotifications();
    std::lock_guard lock(mutex_);
    state_ = ApplicationState::Active;
    badge_ = 0;
    statusBarStyle_ = StatusBarStyle::Default;
    statusBarHidden_ = false;
    orientation_ = InterfaceOrientation::Portrait;
    networkActivity_ = false;
    requestedSettings_.reset();
    currentSettings_ = UserNotificationSettings::settingsForTypes(kUserNotificationTypeNone, {});
    userAllowedTypes_.reset();
    settingsPromptPending_ = autoAnswerSettings_ = false;
    remoteRequests_ = 0;
    remotePending_ = remoteRegistered_ = false;
    autoToken_.reset();
    urlPolicy_ = builtInOpens;
    openedURLs_.clear();
    delivered_.clear();
    fired_.clear();
    // Tasks are dropped without running their expiration handlers. nextTask_ is not reset, so an
    // identifier from before the reset can't end a task begun after it.
    tasks_.clear();
}

}  // namespace dev
