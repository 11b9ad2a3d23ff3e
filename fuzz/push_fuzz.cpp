// Pushes: any JSON as a remote notification, delivered through the notification manager as a
// background push, a chosen action or a push in front, with the usage widget unused for some
// time. Each completion handler runs exactly once, a background push reports new data exactly
// when it stored a newer sample, and at most one deep link opens, with the action as one value.
// Receipts and deregistrations fail at once: the phone is offline.
#include "fuzz/FuzzSupport.h"

#include "datameter/GatewayRequest.h"
#include "datameter/QRLDataMeterUsageCache.h"
#include "datameter/QRLDatameterEventHandler.h"
#include "datameter/QRLNotificationManager.h"
#include "app/ErrorLog.h"

#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <optional>
#include <string>

namespace {

using dev::BackgroundFetchResult;

constexpr const char* kMdnAndToken = "5551234567QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5+/==";
constexpr double kStoredSampleDate = 1425204900;   // 2015/03/01 10:15:00 GMT

dev::Application& application() { return dev::Application::sharedApplication(); }

// The shared store is a file read and written whole on every access, so an input puts back only
// what the one before changed: the sample, when a push stored one, and the widget's last run.
bool gSampleReplaced = true;
int gWidgetState = -1;

void resetStore(QRLDataMeterUsageCache& cache, int widgetState) {
    if (gSampleReplaced) {
        cache.removeUsageFromCache();
        (void)cache.updateUsageDataWithDate(kStoredSampleDate, 1024);
        gSampleReplaced = false;
    }
    if (widgetState == gWidgetState) return;
    // The widget never ran, ran a moment ago, or has gone unused past the removal time.
    switch (widgetState) {
        case 0: cache.setLastTimeWidgetWasChecked(std::nullopt); break;
        case 1: cache.setLastTimeWidgetWasChecked(fnd::Clock::now()); break;
        default: cache.setLastTimeWidgetWasChecked(fnd::Clock::now() - cache.widgetRemovalTimeSeconds() - 1); break;
    }
    gWidgetState = widgetState;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    setDataMeterGatewayRoot("http://datameter.example.com/");
    dev::Device::update([](dev::DeviceFacts& f) {
        f.urlSchemes = {"openjtk"};
        f.carrierToken = fnd::Bytes(kMdnAndToken, kMdnAndToken + std::string_view(kMdnAndToken).size());
    });
    QRLDatameterEventHandler::sharedHandler().registerHandlerHooks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string identifier(in.line());
    const fnd::Value push = fnd::json::parse(in.rest());

    // What an earlier push may have changed: the phone's side, the stored sample and the error
    // log that refused receipts write to.
    application().reset();
    const long badge = flags >> 5;
    application().setApplicationIconBadgeNumber(badge);
    gAppIsActive = flags & 8;
    QRLDataMeterUsageCache cache;
    resetStore(cache, (flags >> 1) % 3);
    (void)fnd::files::remove(ErrorLog::filePath());

    int calls = 0;
    switch (flags & 1 ? 1 : (flags & 16 ? 2 : 0)) {
        case 0: {
            std::optional<BackgroundFetchResult> result;
            QRLNotificationManager::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
                application(), push, [&](BackgroundFetchResult r) {
                    ++calls;
                    result = r;
                });
            fuzz::require(calls == 1, "a background push calls its completion handler once");
            const std::optional<double> date = cache.usageDate();
            gSampleReplaced = date != kStoredSampleDate;
            fuzz::require(gSampleReplaced == (*result == BackgroundFetchResult::NewData),
                          "new data exactly when a newer sample was stored");
            fuzz::require(date >= kStoredSampleDate, "the stored sample never gets older");
            fuzz::require(!application().isNetworkActivityIndicatorVisible(), "the activity indicator is off again");
            break;
        }
        case 1:
            QRLNotificationManager::applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
                application(), identifier, push, [&] { ++calls; });
            fuzz::require(calls == 1, "a chosen action calls its completion handler once");
            fuzz::require(cache.usageDate() == kStoredSampleDate, "a chosen action stores no sample");
            break;
        default:
            QRLNotificationManager::applicationDidReceiveRemoteNotification(application(), push);
            break;
    }
    fnd::RunLoop::main().runPending();

    const std::vector<std::string> opened = application().openedURLs();
    fuzz::require(opened.size() <= 1, "a push opens at most one deep link");
    for (const std::string& url : opened) {
        fuzz::require(fnd::text::hasPrefix(url, "openJTK://?"), "a push opens only the account client");
        if (flags & 1)
            fuzz::require(fnd::text::hasSuffix(url, "&qpa_action=" + fnd::url::escapeQueryValue(identifier)),
                          "the chosen action is one value at the end of the link");
    }
    fuzz::require(application().applicationIconBadgeNumber() == badge, "the badge shows what it showed before");
    return 0;
}
