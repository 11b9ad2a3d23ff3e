// The store-visit commands: store entry, the visit report with the visit's clean-up, the request
// for a specialist, the zone's cards, and the visit's feature counters.
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>
#include <cstdint>

namespace {

// Set by onEntry and read back by visitReport. It is not among kVisitKeys, so it stays after an
// exit until the next onEntry overwrites it.
constexpr const char* kStoreEnterTimeKey = "storeentertime";
// A dictionary of counter name to count: doCountHit writes it, and visitReport copies it into the
// report's "counter" block.
constexpr const char* kHitDirectoryKey = "HitDirectoryKey";

// What the visit left in user defaults; the report has sent it, the next visit starts empty.
constexpr const char* kVisitKeys[] = {
    "beaconLog",        "entryTime",       "onEntryResponse",          "inStoreStoreInfoResponse",
    "searchhits",       kHitDirectoryKey,  "searchterms",              "launchedFromNotification",
    "inStoreNotificationType", "requestSpecialistStatus", "instoreJtkLaunchCount", "inStoreMapCount",
};

// Keeps the report's list fields arrays even when the visit stored nothing, or something of
// another type.
fnd::Value arrayOrEmpty(const fnd::Value& stored) { return stored.isArray() ? stored : fnd::Value::array(); }

// Whole seconds between two request times; 0 when either cannot be read.
long stayDuration(const fnd::Value& entryTime, const std::string& exitTime) {
    if (!entryTime.isString()) return 0;
    fnd::DateFormatter formatter;
    // Both texts must be in this one format; a text that does not parse makes the duration 0 and
    // does not stop the report.
    formatter.setDateFormat(Utils::kDeviceTimeFormat);
    auto entry = formatter.dateFromString(entryTime.str());
    auto exit = formatter.dateFromString(exitTime);
    if (!entry || !exit) return 0;
    // Each time loses its fraction before the subtraction: 10.9 to 12.1 gives 12 - 10 = 2, where
    // truncating the difference of 1.2 would give 1. The result is negative when the clock was set
    // back during the visit.
    return static_cast<long>(std::trunc(*exit)) - static_cast<long>(std::trunc(*entry));
}

// Builds the "data" block of onExit. It only reads the defaults, so it has to run before OnExit
// removes the visit's keys.
fnd::Value visitReport(fnd::UserDefaults& defaults, const std::string& exitTime) {
    fnd::Value entryTime = defaults.objectForKey(kStoreEnterTimeKey);
    fnd::Value notificationType = defaults.stringForKey("inStoreNotificationType");
    fnd::Value launched = defaults.stringForKey("launchedFromNotification");

    // Works on a copy, because the two counts added below belong to the report and not to the
    // stored counters.
    fnd::Value counter = defaults.dictionaryForKey(kHitDirectoryKey).mutableCopy();
    if (!counter.isDictionary()) counter = fnd::Value::dictionary();
    fnd::Value mapCount = defaults.objectForKey("inStoreMapCount");
    fnd::Value jtkLaunches = defaults.objectForKey("instoreJtkLaunchCount");
    // A count that was never stored is reported as 0. These two names are taken: a doCountHit
    // counter called "mapcard" or "jtklaunch" would be replaced here.
    counter.set("mapcard", mapCount ? mapCount : fnd::Value(0));
    counter.set("jtklaunch", jtkLaunches ? jtkLaunches : fnd::Value(0));

    // The notification block uses the stored type itself as its key: type "zone" with launched
    // "true" gives {"zone": "true"}, and with neither stored it is {"": "false"}.
    return fnd::Value::dictionary({
        {"ap", arrayOrEmpty(defaults.arrayForKey("beaconLog"))},
        {"storestay", fnd::Value::dictionary({{"exittime", exitTime},
                                              {"entrytime", entryTime},
                                              {"duration", stayDuration(entryTime, exitTime)}})},
        {"search", fnd::Value::dictionary({{"searchterms", arrayOrEmpty(defaults.arrayForKey("searchterms"))},
                                           {"searchhits", arrayOrEmpty(defaults.arrayForKey("searchhits"))}})},
        {"notification", fnd::Value::dictionary({{notificationType ? notificationType.str() : std::string(),
                                                  launched ? launched : fnd::Value("false")}})},
        {"counter", counter},
    });
}

}  // namespace

WebServiceManager::OperationRef WebServiceManager::onEntry(const std::string& storeId, const std::string& beaconType) {
    Utils& utils = Utils::sharedUtilsManager();
    // The entry time is sent and kept, so the exit report can tell the length of the stay.
    std::string now = utils.deviceCurrentTime();
    auto& defaults = fnd::UserDefaults::standard();
    // Stored before the request is sent, so the length of the stay can be told even if the entry
    // request fails.
    defaults.setObject(kStoreEnterTimeKey, now);
    defaults.synchronize();

    fnd::Value device = fnd::Value::dictionary({{"device", utils.deviceModel()},
                                                {"manufacturer", utils.deviceManufacturer()}});
    // Model and network type may be unknown; their keys are then left out, not sent empty.
    if (auto model = utils.deviceName()) device.set("model", *model);
    if (auto network = utils.newtworkType()) device.set("networktype", *network);
    device.set("osversion", utils.osVersion());

    // The "ap" entry joins both arguments, so store "123" and beacon type "5" give "123_5".
    // Passing `now` on as localTime keeps the sent time equal to the stored one; send would
    // otherwise read the clock again.
    return send({.cmd = "onEntry",
                 .fields = fnd::Value::dictionary({
                     {"imagesize", "3x"},
                     {"ap", fnd::Value::array({fnd::format("%@_%@", storeId, beaconType)})},
                     {"device", device},
                     {"android", fnd::Value::dictionary()},
                     {"ios", fnd::Value::dictionary()},
                 }),
                 .localTime = now});
}

WebServiceManager::OperationRef WebServiceManager::OnExit() {
    auto& defaults = fnd::UserDefaults::standard();
    // The id in memory comes first, then the one in the stored store info. This must precede the
    // clean-up, which removes inStoreStoreInfoResponse, and it also fills the global that send
    // reads for "storeId".
    if (gInStoreStoreId.empty())
        gInStoreStoreId = defaults.dictionaryForKey("inStoreStoreInfoResponse")["storeid"].stringValue();
    if (gInStoreStoreId.empty()) return nullptr;

    fnd::Value report = visitReport(defaults, Utils::sharedUtilsManager().deviceCurrentTime());
    // Sent before the clean-up below: send builds the body and headers at once, so clearing the
    // defaults and the cookie afterwards does not change this request.
    OperationRef operation = send({.cmd = "onExit", .fields = fnd::Value::dictionary({{"data", report}})});

    // The visit ends now, whatever becomes of the report: its cookie goes with the request already.
    for (const char* key : kVisitKeys) defaults.removeObjectForKey(key);
    defaults.synchronize();
    gInStoreSessionCookie.set("");
    // Takes the cache lock exclusively, so it waits for image writes in progress. Fetches queued
    // earlier carry the old generation and write nothing afterwards.
    deleteAllLocalCacheImages();
    return operation;
}

WebServiceManager::OperationRef WebServiceManager::getHelp(const std::string& firstName, const std::string& lastName) {
    return send({.cmd = "getHelp", .fields = fnd::Value::dictionary({{"firstName", firstName}, {"lastName", lastName}})});
}

WebServiceManager::OperationRef WebServiceManager::exploreZoneRequest(const fnd::Value& requestToken) {
    // The beacon type goes as text, so 5 becomes "5". The token stays out of the fields; send
    // attaches it to the notification of either outcome.
    return send({.cmd = "exploreZone",
                 .fields = fnd::Value::dictionary({
                     {"osversion", Utils::sharedUtilsManager().osVersion()},
                     {"imagesize", "3x"},
                     {"zoneId", fnd::format("%i", gInStoreBeaconType)},
                     {"location", "zone"},
                 }),
                 .requestToken = requestToken});
}

// Reads the whole dictionary, changes one entry and writes everything back, so calls must not
// overlap or one of the counts is lost. A counter at 4 is stored as 5.
void WebServiceManager::doCountHit(const std::string& name) {
    auto& defaults = fnd::UserDefaults::standard();
    fnd::Value counters = getCounterDictionary();
    fnd::Value count(counters[name].integerValue() + 1);
    counters.set(name, count);
    defaults.setObject(kHitDirectoryKey, counters);
    defaults.synchronize();
    fnd::log(fnd::format("[Hit Count] %@: %@", name, count));
}

fnd::Value WebServiceManager::getCounterDictionary() {
    fnd::Value stored = fnd::UserDefaults::standard().dictionaryForKey(kHitDirectoryKey);
    // Changes to the returned value reach the defaults only when the caller stores it again, as
    // doCountHit does.
    return stored.isDictionary() ? stored.mutableCopy() : fnd::Value::dictionary();
}
