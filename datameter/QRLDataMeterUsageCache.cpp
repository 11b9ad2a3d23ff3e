/*
 * Keeps the latest usage sample, the registration state and the poll settings in a key-value
 * suite, and turns usage records into samples. Getters and setters go through a few typed helpers
 * that fetch the suite again on each call, so the accessor itself caches no values. A record is
 * matched against a pattern, split at its semicolons, converted to kilobytes and handed to
 * storeSample, which replaces the kept sample only with a later one. The stored sample date
 * decides that, so clearing it lets a sample of any age in again.
 */
#include "datameter/QRLDataMeterUsageCache.h"

#include "platform/device/Device.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kJtkRegisterAck = "jtkRegisterAck";
constexpr const char* kDmRegisterAck = "dmRegisterAck";
constexpr const char* kHashToken = "hashToken";
constexpr const char* kLastTimeWidgetChecked = "LAST_TIME_WIDGET_CHECKED";
constexpr const char* kPushDate = "PUSH_DATE";
constexpr const char* kLastSuccessfulUpdate = "LAST_SUCCESSFUL_UPDATE";
constexpr const char* kBucketSize = "BUCKET_SIZE_KB";
constexpr const char* kUsage = "USAGE_KB";
constexpr const char* kPlanType = "PLAN_TYPE";
constexpr const char* kParentCanGetPush = "PARENT_CAN_GET_PUSH";
constexpr const char* kDatameterHome = "dmHome";
constexpr const char* kShortPollTime = "dmShortPollTime";
constexpr const char* kLongPollTime = "dmLongPollTime";
constexpr const char* kWidgetRemovalTime = "dmWidgetRemovalTime";
constexpr const char* kHashedMDN = "HASHED_MDN";
constexpr const char* kSourceServer = "source_server";

constexpr double kDefaultShortPollTime = 300;
constexpr double kDefaultLongPollTime = 1800;
constexpr double kDefaultWidgetRemovalTime = 2592000;   // 30 days

constexpr const char* kErrorDomain = "QRLDataMeterUsageCache";
constexpr long kParseErrorCode = 102;

// Compiled on the first call and shared afterwards. If compiling throws, the static stays
// uninitialised and the next call tries again.
const fnd::Regex& recordPattern() {
    static const std::shared_ptr<fnd::Regex> pattern = [] {
        fnd::ErrorRef error;
        // After the tag come two fields that may not be empty (time and amount), then at least
        // four that may be. Only the start is anchored, so more text may follow.
        // "//QRLDMNEW;2024/01/05 03:00:00 PM;1.5;;4;GB;;Shared Data;" matches; without the amount
        // it does not.
        auto compiled = fnd::Regex::compile("^//QRLDMNEW;([^;]+;){2}([^;]*?;){4,}", fnd::RegexOptions::None, &error);
        // A fixed pattern that does not compile is a programming error.
        if (!compiled)
            throw std::logic_error("RegularExpressionInit: " + (error ? error->description() : std::string()));
        return compiled;
    }();
    return *pattern;
}

const fnd::DateFormatter& recordDateReader() {
    static const auto reader = [] {
        auto f = std::make_unique<fnd::DateFormatter>();
        // "hh" with "a" is a 12-hour clock, so "2024/01/05 03:00:00 PM" reads as 15:00. The fixed
        // locale keeps AM and PM readable whatever the user's language, and GMT is set because the
        // text names no zone.
        f->setDateFormat("yyyy/MM/dd hh:mm:ss a");
        f->setLocale("en_US_POSIX");
        f->setTimeZone("GMT");
        return f;
    }();
    return *reader;
}

// Only a missing value takes the fallback: a stored 0 is returned as 0.
double numberOr(const fnd::Value& stored, double fallback) {
    return stored.isAbsent() ? fallback : stored.doubleValue();
}

}  // namespace

std::string QRLDataMeterUsageCache::suiteName() {
    // The search is case-sensitive and matches anywhere in the identifier. Processes see the same
    // data only if they arrive at the same suite name here.
    std::string bundle = dev::Device::bundleIdentifier();
    if (bundle.empty() || bundle.find("enterprise") != std::string::npos) return "group.qrl.enterprise.dataMeter";
    return "group.qrl.datameter";
}

std::shared_ptr<fnd::UserDefaults> QRLDataMeterUsageCache::sharedDefaults() const {
    // The platform keeps one shared instance per suite name, opened on first use.
    if (!dev::Device::capabilities().namedSuites) return nullptr;
    return fnd::UserDefaults::suite(suiteName());
}

// ---- Stored values ----

fnd::Value QRLDataMeterUsageCache::stored(const char* key) const {
    auto suite = sharedDefaults();
    return suite ? suite->objectForKey(key) : fnd::Value();
}

// A value of another type reads as none, just like a missing key, so callers cannot tell the two
// apart. The date reader below works the same way.
std::optional<std::string> QRLDataMeterUsageCache::text(const char* key) const {
    fnd::Value v = stored(key);
    return v.isString() ? std::optional<std::string>(v.str()) : std::nullopt;
}

std::optional<double> QRLDataMeterUsageCache::date(const char* key) const {
    fnd::Value v = stored(key);
    return v.isDate() ? std::optional<double>(v.dateValue()) : std::nullopt;
}

// None is passed on as an absent value, which clears the key. Without a suite the write is dropped
// silently; the setters report nothing to the caller.
void QRLDataMeterUsageCache::setText(const char* key, const std::optional<std::string>& value) {
    if (auto suite = sharedDefaults()) suite->setObject(key, value ? fnd::Value(*value) : fnd::Value());
    debugLogging(key);
}

void QRLDataMeterUsageCache::setDate(const char* key, const std::optional<double>& value) {
    if (auto suite = sharedDefaults()) suite->setObject(key, value ? fnd::Value::date(*value) : fnd::Value());
    debugLogging(key);
}

void QRLDataMeterUsageCache::setNumber(const char* key, const fnd::Value& value) {
    if (auto suite = sharedDefaults()) suite->setObject(key, value);
    debugLogging(key);
}

// Writing "USAGE_KB" also leaves a time under "USAGE_KB_LM", and clearing a key stamps it too. The
// suite is written directly because setDate calls this method and would recurse without end.
void QRLDataMeterUsageCache::debugLogging(const char* key) {
    if (!dev::Device::isQABuild()) return;
    if (auto suite = sharedDefaults()) suite->setObject(fnd::format("%@_LM", key), fnd::Value::date(fnd::secondsSince1970()));
}

std::optional<std::string> QRLDataMeterUsageCache::jtkRegisterAck() const { return text(kJtkRegisterAck); }
void QRLDataMeterUsageCache::setJtkRegisterAck(const std::optional<std::string>& v) { setText(kJtkRegisterAck, v); }
std::optional<std::string> QRLDataMeterUsageCache::dmRegisteredAck() const { return text(kDmRegisterAck); }
void QRLDataMeterUsageCache::setDmRegisteredAck(const std::optional<std::string>& v) { setText(kDmRegisterAck, v); }
std::optional<std::string> QRLDataMeterUsageCache::tokenAuthenticationHash() const { return text(kHashToken); }
void QRLDataMeterUsageCache::setTokenAuthenticationHash(const std::optional<std::string>& v) { setText(kHashToken, v); }
std::optional<double> QRLDataMeterUsageCache::lastTimeWidgetWasChecked() const { return date(kLastTimeWidgetChecked); }
void QRLDataMeterUsageCache::setLastTimeWidgetWasChecked(const std::optional<double>& v) { setDate(kLastTimeWidgetChecked, v); }
std::optional<double> QRLDataMeterUsageCache::usageDate() const { return date(kPushDate); }
void QRLDataMeterUsageCache::setUsageDate(const std::optional<double>& v) { setDate(kPushDate, v); }
std::optional<double> QRLDataMeterUsageCache::lastSuccessfulUpdate() const { return date(kLastSuccessfulUpdate); }
void QRLDataMeterUsageCache::setLastSuccessfulUpdate(const std::optional<double>& v) { setDate(kLastSuccessfulUpdate, v); }
std::optional<std::string> QRLDataMeterUsageCache::datameterHome() const { return text(kDatameterHome); }
void QRLDataMeterUsageCache::setDatameterHome(const std::optional<std::string>& v) { setText(kDatameterHome, v); }
std::optional<std::string> QRLDataMeterUsageCache::hashedMDN() const { return text(kHashedMDN); }
void QRLDataMeterUsageCache::setHashedMDN(const std::optional<std::string>& v) { setText(kHashedMDN, v); }
std::optional<std::string> QRLDataMeterUsageCache::sourceServer() const { return text(kSourceServer); }
void QRLDataMeterUsageCache::setSourceServer(const std::optional<std::string>& v) { setText(kSourceServer, v); }

// These numbers carry no sign of whether they were ever set, and removeUsageFromCache writes them
// as 0. To learn whether there is a sample, ask usageDate, which gives none.
double QRLDataMeterUsageCache::bucketSize() const { return stored(kBucketSize).doubleValue(); }
void QRLDataMeterUsageCache::setBucketSize(double kilobytes) { setNumber(kBucketSize, kilobytes); }
double QRLDataMeterUsageCache::usage() const { return stored(kUsage).doubleValue(); }
void QRLDataMeterUsageCache::setUsage(double kilobytes) { setNumber(kUsage, kilobytes); }
long QRLDataMeterUsageCache::planType() const { return stored(kPlanType).integerValue(); }
void QRLDataMeterUsageCache::setPlanType(long planType) { setNumber(kPlanType, planType); }
bool QRLDataMeterUsageCache::parentCanGetPush() const { return stored(kParentCanGetPush).boolValue(); }
void QRLDataMeterUsageCache::setParentCanGetPush(bool value) { setNumber(kParentCanGetPush, value); }

// The default applies until something is written; a written 0 counts as a setting and is not
// replaced by 300.
double QRLDataMeterUsageCache::shortPollTimeSeconds() const { return numberOr(stored(kShortPollTime), kDefaultShortPollTime); }
void QRLDataMeterUsageCache::setShortPollTimeSeconds(double seconds) { setNumber(kShortPollTime, seconds); }
double QRLDataMeterUsageCache::longPollTimeSeconds() const { return numberOr(stored(kLongPollTime), kDefaultLongPollTime); }
void QRLDataMeterUsageCache::setLongPollTimeSeconds(double seconds) { setNumber(kLongPollTime, seconds); }
double QRLDataMeterUsageCache::widgetRemovalTimeSeconds() const {
    return numberOr(stored(kWidgetRemovalTime), kDefaultWidgetRemovalTime);
}
void QRLDataMeterUsageCache::setWidgetRemovalTimeSeconds(double seconds) { setNumber(kWidgetRemovalTime, seconds); }

// ---- Samples ----

bool QRLDataMeterUsageCache::updateUsageDataWithDate(double date, double usage) {
    // With no allowance given, the bucket size and plan type of the earlier sample stay in place
    // beside the new usage.
    return storeSample(date, usage, std::nullopt);
}

bool QRLDataMeterUsageCache::updateUsageDataWithDate(double date, double usage, double bucket, long planType) {
    return storeSample(date, usage, std::make_pair(bucket, planType));
}

bool QRLDataMeterUsageCache::storeSample(double date, double usage, std::optional<std::pair<double, long>> bucketAndPlan) {
    // Written before any check, so a sample that is then refused as stale still moves this time.
    // It records the attempt, not a change of data.
    setLastSuccessfulUpdate(fnd::secondsSince1970());
    // Without a store nothing can be kept, so nothing was stored.
    if (!sharedDefaults()) return false;
    auto stored = usageDate();
    // Only a strictly later date gets through. With 1000 stored, a sample of 1000 or 999 is
    // refused and 1001 is kept, so the same record delivered twice is stored once. With no stored
    // date, the first sample is always taken.
    if (stored && !(*stored < date)) return false;
    setUsageDate(date);
    if (bucketAndPlan) setBucketSize(bucketAndPlan->first);
    setUsage(usage);
    if (bucketAndPlan) setPlanType(bucketAndPlan->second);
    return true;
}

// Removing the date is what forgets the sample: storeSample then has nothing to compare with and
// accepts the next one whatever its age. The numbers are zeroed so that readers do not show old
// usage.
void QRLDataMeterUsageCache::removeUsageFromCache() {
    setUsageDate(std::nullopt);
    setBucketSize(0);
    setUsage(0);
    setPlanType(0);
}

void QRLDataMeterUsageCache::resetRegistrationFlags() {
    setJtkRegisterAck(std::nullopt);
    setDatameterHome(std::nullopt);
    // A missing confirmation also differs from "N" and is simply cleared again. The token hash,
    // the hashed number and the sample are not touched by this reset.
    if (dmRegisteredAck() != std::optional<std::string>("N")) setDmRegisteredAck(std::nullopt);
}

void QRLDataMeterUsageCache::notifyCanRecieveBackgroundUpdates() { setParentCanGetPush(true); }
void QRLDataMeterUsageCache::notifyCantReceiveBackgroundUpdates() { setParentCanGetPush(false); }

// ---- Usage records ----

bool QRLDataMeterUsageCache::isValidPushPayload(const fnd::Value& payload) {
    if (!payload.isString() || payload.str().empty()) return false;
    // This checks the shape only. A record can pass and still be refused by
    // parseDataAndUpdateCache, for example when its time field is not a date.
    return recordPattern().firstMatch(payload.str()).has_value();
}

// Works in three steps: check the shape, read the fields, store the sample. A false result with no
// error set means that storeSample declined the sample, so callers must look at the error to tell
// stale from broken.
bool QRLDataMeterUsageCache::parseDataAndUpdateCache(const fnd::Value& record, fnd::ErrorRef* error) {
    if (!isValidPushPayload(record)) {
        // Both failures carry the same code, 102; the first argument, "BAD_FORMAT" here and the
        // class name below, is what tells them apart.
        if (error) *error = fnd::makeError("BAD_FORMAT", kParseErrorCode, "");
        return false;
    }
    const std::string& data = record.str();
    auto unreadable = [&] {
        if (error) *error = fnd::makeError(kErrorDomain, kParseErrorCode, fnd::format("Unable to parse data from cache. Data = %@", data));
        return false;
    };
    // Piece 0 is the tag, 1 the time, 2 the amount, 4 the allowance, 5 the unit and 7 the plan
    // text; 3 and 6 are not read.
    std::vector<std::string> fields = fnd::text::split(data, ";");
    // Index 5 is the highest read without a further check, so six pieces are the least that will
    // do. The plan at index 7 has its own check below.
    if (fields.size() < 6) return unreadable();

    double amount = fnd::text::doubleValue(fields[2]);
    std::string unit = fnd::text::uppercase(fields[5]);
    // A sample without a time could neither be compared with the stored one nor dated: refused.
    std::optional<double> date = recordDateReader().dateFromString(fields[1]);
    if (!date) return unreadable();
    std::optional<std::string> plan;
    if (fields.size() >= 8) plan = fields[7];
    std::optional<std::string> bucket = fields[4];

    // Must run before the bucket is converted, because it rewrites a word such as "UNLMTD" to "0"
    // in place.
    long type = getDataPlanType(bucket, plan);
    // One unit serves both numbers. An amount of 1.5 and an allowance of 4 in "GB" become 1572864
    // and 4194304 kilobytes.
    double factor = static_cast<double>(getUnitConverterInKB(unit));
    double usedKB = amount * factor;
    double bucketKB = fnd::text::doubleValue(bucket.value_or("")) * factor;
    // Type 0 means the allowance or plan was not understood. Then only date and usage are updated,
    // and the allowance and plan already stored are kept rather than overwritten.
    if (type != 0) return updateUsageDataWithDate(*date, usedKB, bucketKB, type);
    return updateUsageDataWithDate(*date, usedKB);
}

// The comparison neither trims nor changes case. The parser upper-cases the unit first, so "gb"
// works there, while " GB" would count as plain kilobytes.
long QRLDataMeterUsageCache::getUnitConverterInKB(const std::optional<std::string>& unit) {
    if (unit == "GB") return 1048576;
    if (unit == "MB") return 1024;
    return 1;
}

// The allowance decides first and the plan text only afterwards, so "UNLMTD" gives 3 even with
// "Shared Data". An allowance of "4" gives 2 with "Shared Data", 1 with "My Data" or "Line Usage",
// and 0 with other text or none.
long QRLDataMeterUsageCache::getDataPlanType(std::optional<std::string>& bucket,
                                             const std::optional<std::string>& planString) {
    if (!bucket) return 0;
    std::string allowance = fnd::text::trimWhitespace(fnd::text::uppercase(*bucket));
    // A text comparison: "0" and blanks end here, but "0.0" goes on to the plan text.
    if (allowance.empty() || allowance == "0") return 0;
    if (allowance == "UNLMTD" || allowance == "NCC" || allowance == "PER USE") {
        bucket = "0";
        return allowance == "UNLMTD" ? 3 : allowance == "NCC" ? 4 : 5;
    }
    // Unlike the allowance, the plan text must match exactly, including case and blanks.
    if (planString == "Shared Data") return 2;
    if (planString == "My Data" || planString == "Line Usage") return 1;
    return 0;
}
