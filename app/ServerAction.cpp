/*
 * Carries out tasks that the web page requests through the bridge, given a numeric code and a JSON
 * text. executeTask() turns the text into a dictionary and picks a helper by the code; the helpers
 * read their keys tolerantly, so a missing or mistyped value usually means that one step is
 * skipped. Storage and reload calls run on the calling thread, while opening URLs, timer and
 * splash changes and the presence object are queued to the main thread. Results are not returned
 * to the caller.
 */
#include "app/ServerAction.h"

#include "app/ErrorLog.h"
#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"
#include "instore/BeaconManager.h"

#include "platform/device/Application.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

// Entries name the bridge's operation, not the helper that failed.
#define TASK_LOG_MESSAGE(text) errorLogMessage("ServerAction::executeTask", __LINE__, (text))

namespace {

using Client = std::shared_ptr<MainWebviewViewController>;

// Null when there is no delegate of the expected type or no web client has been set yet; callers
// then skip their client work.
Client webClient() {
    auto appDelegate = MyOrvaneHybridClientAppDelegate::shared();
    return appDelegate ? appDelegate->mainWebviewViewController() : nullptr;
}

// Queues the work and returns, so executeTask() may finish before it runs. Tasks therefore capture
// their values by copy, not by reference.
void onMain(fnd::Task task) { fnd::DispatchQueue::mainQueue()->async(std::move(task)); }

// A text value that holds something; none for anything else.
std::optional<std::string> nonEmptyText(const fnd::Value& value) {
    if (!value.isString() || value.str().empty()) return std::nullopt;
    return value.str();
}

// Matches the text "true" exactly; a JSON boolean true does not count.
bool isTrueText(const fnd::Value& value) { return value.isString() && value.str() == "true"; }

// True means that the application was asked to open the URL, not that opening succeeded.
bool openIfPossible(const std::string& url) {
    dev::Application& application = dev::Application::sharedApplication();
    if (!application.canOpenURL(url)) return false;
    application.openURL(url);
    return true;
}

// Returns a dictionary in every case, so the task still runs after bad input. A restart with
// unreadable JSON, for example, is logged and then done as a plain restart without extra options.
fnd::Value readTaskObject(const std::string& jsonText) {
    if (jsonText.empty() || jsonText == "{}") return fnd::Value::dictionary();
    fnd::ErrorRef error;
    fnd::Value parsed = fnd::json::parse(jsonText, &error);
    if (parsed.isAbsent()) {
        std::string domain = error ? error->domain : std::string();
        std::string description = error ? error->localizedDescription : std::string();
        Support::addErrorToLog(
            TASK_LOG_MESSAGE(fnd::format("Failed to convert data to JSONDictionary with error:%@ %@", domain, description)),
            fnd::format("%li", error ? error->code : 0L), "json");
        return fnd::Value::dictionary();
    }
    // Every task expects an object; anything else counts as one without keys.
    return parsed.isDictionary() ? parsed : fnd::Value::dictionary();
}

// Tries the package name as a URL first and falls back to "url" when the name is missing, cannot
// be escaped or cannot be opened.
void openApplication(const fnd::Value& task) {
    auto packageName = nonEmptyText(task["packageName"]);
    auto url = nonEmptyText(task["url"]);
    onMain([packageName, url] {
        auto escapedPackage = packageName ? fnd::url::addingPercentEscapes(*packageName) : std::nullopt;
        auto escapedURL = url ? fnd::url::addingPercentEscapes(*url) : std::nullopt;
        if (escapedPackage && openIfPossible(*escapedPackage)) return;
        if (escapedURL) openIfPossible(*escapedURL);
    });
}

void restartWithOptions(const fnd::Value& task) {
    Client client = webClient();
    if (!client) return;
    // The parameters must be in place before clearCacheAndReload() below starts the new launch.
    if (task["modifiedSendParams"].isDictionary()) client->addModifiedSendParametersForLaunch(task["modifiedSendParams"]);
    // The options are bit flags: restart is always set, and the two clear options are added just
    // when the page sends them as "true".
    long options = kReloadOptionRestart;
    if (isTrueText(task["clearcache"])) options |= kReloadOptionClearCache;
    if (isTrueText(task["clearcookies"])) options |= kReloadOptionClearCookies;
    std::optional<std::string> version;
    if (task["version"].isString()) version = task["version"].str();
    client->clearCacheAndReload(version, options);
}

// The client is looked up when the queued work runs, so it acts on the one current at that moment.
void pageReady() {
    onMain([] {
        if (Client client = webClient()) {
            client->stopTimeoutTimer();
            client->removeSplashScreen();
        }
    });
}

// Stores one usage reading, or nothing when the timestamp, units or usage is missing or the
// timestamp does not parse.
void storeUsageSample(QRLDataMeterUsageCache& cache, const fnd::Value& dataMeter) {
    auto timestamp = nonEmptyText(dataMeter["Timestamp"]);
    if (!timestamp) return;
    fnd::DateFormatter formatter;
    formatter.setDateFormat("MM/dd/yy hh:mm a");
    // The fixed POSIX locale keeps the device's language and 12 or 24 hour setting from changing
    // how the AM/PM text is read.
    formatter.setLocale("en_US_POSIX");
    formatter.setTimeZone("GMT");
    auto date = formatter.dateFromString(*timestamp);
    auto units = nonEmptyText(dataMeter["DataUnits"]);
    auto usageText = nonEmptyText(dataMeter["UsageData"]);
    if (!date || !units || !usageText) return;

    // Plan type 0 stands for no known plan; it stays so unless both the allowance and the plan
    // text are present.
    long planType = 0;
    double allowance = 0;
    std::optional<std::string> maximum = nonEmptyText(dataMeter["MaximumAllowance"]);
    auto planText = nonEmptyText(dataMeter["text"]);
    if (maximum && planText) {
        planType = QRLDataMeterUsageCache::getDataPlanType(maximum, planText);
        allowance = maximum ? fnd::text::doubleValue(*maximum) : 0;
    }
    double unit = static_cast<double>(QRLDataMeterUsageCache::getUnitConverterInKB(units));
    // The first reading is stored whatever "realEstDt" holds; once the cache has a usage date,
    // just a reading marked "Y" replaces it.
    if (cache.usageDate() && !(dataMeter["realEstDt"].isString() && dataMeter["realEstDt"].str() == "Y")) return;
    // Usage and allowance are scaled by the same unit factor. With a factor of 1024, a usage of
    // "1.5" is stored as 1536 and an allowance of "2" as 2048.
    double usage = unit * fnd::text::doubleValue(*usageText);
    if (planType != 0) cache.updateUsageDataWithDate(*date, usage, allowance * unit, planType);
    else cache.updateUsageDataWithDate(*date, usage);
}

// Distributes the start-up data to the places that keep it, then ends the launch phase of the web
// client. Each block checks its own part of the task, so absent parts leave what was stored
// before.
void systemInitComplete(const fnd::Value& task) {
    fnd::Value flags = task["systemFlagsVO"];
    // The presence object lives on the main thread; it gets its own copy of the flags.
    fnd::Value flagsCopy = flags.deepCopy();
    onMain([flagsCopy] { BeaconManager::sharedInstance()->systemInitComplete(flagsCopy); });

    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    fnd::Value messages = task["SplashMessages"];
    // An empty list does not erase the messages stored earlier.
    if (messages.isArray() && messages.count() > 0) {
        defaults.setObject("SplashMessages", messages);
        defaults.synchronize();
    }
    fnd::Value storeInfo = task["Store_Info"];
    if (storeInfo.isDictionary() && storeInfo.count() > 0) (void)Support::storeStoreInfoInKeychain(storeInfo);
    if (auto sourceServer = nonEmptyText(task["source_server"])) Support::storeSourceServer(*sourceServer);

    QRLDataMeterUsageCache cache;
    if (flags.isDictionary()) {
        // The times are expected as text; a JSON number fails the isString() test and leaves the
        // stored value alone.
        if (flags["dmShortPollTime"].isString()) cache.setShortPollTimeSeconds(flags["dmShortPollTime"].doubleValue());
        if (flags["dmLongPollTime"].isString()) cache.setLongPollTimeSeconds(flags["dmLongPollTime"].doubleValue());
        if (flags["dmWidgetRemovalTime"].isString())
            cache.setWidgetRemovalTimeSeconds(flags["dmWidgetRemovalTime"].doubleValue());
    }
    fnd::Value dataMeter = task["DataMeterData"];
    if (dataMeter.isDictionary()) {
        // An empty acknowledgement is ignored, so it cannot wipe the one already stored.
        if (auto ack = nonEmptyText(dataMeter["jtkRegisterAck"])) cache.setJtkRegisterAck(*ack);
        if (auto ack = nonEmptyText(dataMeter["dmRegisterAck"])) cache.setDmRegisteredAck(*ack);
        storeUsageSample(cache, dataMeter);
    }

    if (Client client = webClient()) {
        // The switch credentials, extra launch parameters and page type have been used.
        client->clearTemporaryRequestVariables();
        // The captured pointer keeps this client alive until the main thread has stopped its timer
        // and removed its splash screen.
        onMain([client] {
            client->stopTimeoutTimer();
            client->removeSplashScreen();
        });
    }
}

// Points the client at the start page of the other account type, hands over the credentials and
// restarts. The source server is stored even when there is no client to restart.
void switchAccount(const fnd::Value& task) {
    if (auto sourceServer = nonEmptyText(task["source_server"])) Support::storeSourceServer(*sourceServer);
    Client client = webClient();
    if (!client) return;
    // A missing "isPrepay" selects the postpay page.
    const char* page = isTrueText(task["isPrepay"]) ? MainWebviewViewController::kPrepayStartPage
                                                    : MainWebviewViewController::kPostpayStartPage;
    // The page is resolved against the base URL; without a base the client keeps its current URL.
    if (auto base = client->baseUrl())
        client->setUrl(fnd::Url::resolve(fnd::url::addingPercentEscapes(page).value_or(""), *base));
    fnd::Value username = task["username"];
    fnd::Value password = task["password"];
    // Credentials are passed on as a pair or not at all, and before the reload that uses them.
    if (username.isString() && password.isString()) client->setFromSwitchUsername(username.str(), password.str());
    client->clearCacheAndReload(std::nullopt, kReloadOptionRestart);
}

void deleteErrorLog() {
    // A null result means the log was removed; otherwise the failure itself is recorded as a new
    // error entry.
    if (fnd::ErrorRef error = ErrorLog::remove()) {
        Support::addErrorToLog(
            TASK_LOG_MESSAGE(fnd::format("Failed to delete error logs:%@ %@", error->domain, error->localizedDescription)),
            fnd::format("%li", error->code), "readWrite");
    }
}

}  // namespace

void ServerAction::executeTask(const std::string& taskCode, const std::string& jSONString) {
    fnd::Value task = readTaskObject(jSONString);
    // The code arrives as text and is converted to an integer; a number without a case here is
    // ignored.
    switch (fnd::text::integerValue(taskCode)) {
        case kTaskOpenApplication: openApplication(task); break;
        case kTaskRestart: restartWithOptions(task); break;
        case kTaskPageReady: pageReady(); break;
        case kTaskDownload:
            // The URL is opened as received, without the percent-escaping that openApplication()
            // applies.
            if (auto url = nonEmptyText(task["downloadURL"])) onMain([url] { openIfPossible(*url); });
            break;
        case kTaskSystemInitComplete: systemInitComplete(task); break;
        case kTaskLocationSettings: onMain([] { openIfPossible("prefs:root=LOCATION_SERVICES"); }); break;
        case kTaskSwitchAccount: switchAccount(task); break;
        case kTaskDeleteKeychainItem: (void)Support::deleteStoreInfoFromKeychain(); break;
        case kTaskDeleteErrorLog: deleteErrorLog(); break;
        case kTaskApplicationSettings: onMain([] { openIfPossible(dev::kApplicationOpenSettingsURLString); }); break;
        case kTaskDataMeterAwarenessShown:
            fnd::UserDefaults::standard().setObject("showDataMeterAwarenessPopup", "N");
            break;
        default: break;
    }
}
