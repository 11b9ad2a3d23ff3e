// The data meter's shared store: keys and defaults, QA stamps, usage records and plan types.
#include "datameter/QRLDataMeterUsageCache.h"
#include "tests/support/TestEnvironment.h"

#include "platform/device/Device.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The expected usage date for records stamped "2015/03/01 10:15:00 AM". The record text names no
// time zone, so matching this number also shows that it is read as GMT.
constexpr double kFirstOfMarch2015At1015 = 1425204900;   // 2015/03/01 10:15:00 GMT

// Builds a record with its fields separated by semicolons. After the prefix come the date, the
// amount, a filler "x", the bucket, the unit, a filler "y" and the plan, so the parser has to pick
// its fields by position and skip the fillers.
std::string record(const std::string& date, const std::string& amount, const std::string& bucket,
                   const std::string& unit, const std::string& plan) {
    return "//QRLDMNEW;" + date + ";" + amount + ";x;" + bucket + ";" + unit + ";y;" + plan + ";";
}

// Works on one accessor over the shared defaults suite. Records go through
// parseDataAndUpdateCache, which checks the format, reads the time, refuses a sample that is not
// newer than the stored one, and converts amounts to kilobytes before storing them. Values live in
// the suite and not in the accessor, so a second accessor sees the same state, and a test that
// stores several samples has to clear the old one or use later times.
class UsageCacheTest : public testsupport::AppTest {
protected:
    QRLDataMeterUsageCache cache;
};

TEST_F(UsageCacheTest, UnwrittenKeysReadTheirDefaultsAndAccessorsShareTheSuite) {
    EXPECT_EQ(cache.shortPollTimeSeconds(), 300);
    EXPECT_EQ(cache.longPollTimeSeconds(), 1800);
    // Thirty days: 30 * 86400 = 2592000 seconds.
    EXPECT_EQ(cache.widgetRemovalTimeSeconds(), 2592000);
    EXPECT_EQ(cache.bucketSize(), 0);
    EXPECT_EQ(cache.planType(), 0);
    EXPECT_FALSE(cache.parentCanGetPush());
    EXPECT_EQ(cache.jtkRegisterAck(), std::nullopt);
    EXPECT_EQ(cache.usageDate(), std::nullopt);

    cache.setShortPollTimeSeconds(60);
    cache.setJtkRegisterAck("Y");
    cache.notifyCanRecieveBackgroundUpdates();
    // A separate accessor with nothing copied from the first, so what it reads can only have come
    // through the shared suite.
    QRLDataMeterUsageCache other;
    EXPECT_EQ(other.shortPollTimeSeconds(), 60);
    EXPECT_EQ(other.jtkRegisterAck(), "Y");
    EXPECT_TRUE(other.parentCanGetPush());
    EXPECT_EQ(other.sharedDefaults()->stringForKey("jtkRegisterAck").str(), "Y");
    // Setting no value removes the key, so the raw object is gone instead of being stored as an
    // empty text.
    other.setJtkRegisterAck(std::nullopt);
    EXPECT_FALSE(cache.sharedDefaults()->objectForKey("jtkRegisterAck"));
    cache.notifyCantReceiveBackgroundUpdates();
    EXPECT_FALSE(other.parentCanGetPush());
}

// The enterprise suite is chosen by a case-sensitive match: "enterprise" in the bundle identifier
// selects it, while "Enterprise" falls back to the ordinary suite.
TEST_F(UsageCacheTest, TheSuiteNameFollowsTheBundle) {
    struct Case {
        std::string bundle, suite;
    } cases[] = {
        {"com.orvane.myorvane", "group.qrl.datameter"},
        {"com.orvane.enterprise.myorvane", "group.qrl.enterprise.dataMeter"},
        {"com.orvane.Enterprise", "group.qrl.datameter"},
        {"", "group.qrl.enterprise.dataMeter"},
    };
    for (const Case& c : cases) {
        // The name is worked out from the current device facts at each call, so changing the
        // bundle between rows takes effect at once.
        dev::Device::update([&](dev::DeviceFacts& f) { f.bundleIdentifier = c.bundle; });
        EXPECT_EQ(QRLDataMeterUsageCache::suiteName(), c.suite) << c.bundle;
    }
}

// Amounts are stored in kilobytes: 1.5 with unit "gb" gives 1.5 * 1048576 = 1572864, and a bucket
// of 4 gives 4194304. Letter case is ignored for the unit but not for the plan text. When no plan
// type can be told, the usage is stored while the old bucket and plan stay.
TEST_F(UsageCacheTest, UsageRecordsBecomeStoredSamples) {
    const std::string date = "2015/03/01 10:15:00 AM";
    struct Case {
        const char* name;
        std::string record;
        bool stored;
        double usage, bucket;
        long plan;
    } cases[] = {
        {"shared plan", record(date, "1.5", "4", "gb", "Shared Data"), true, 1572864, 4194304, 2},
        {"unlimited", record(date, "1.5", "unlmtd ", "gb", "Shared Data"), true, 1572864, 0, 3},
        {"no allowance keeps plan", record(date, "1.5", "0", "GB", "Shared Data"), true, 1572864, 7, 1},
        {"megabytes", record(date, "2", "10", "Mb", "My Data"), true, 2048, 10240, 1},
        {"terabytes read as kilobytes", record(date, "2", "10", "TB", "Line Usage"), true, 2, 10, 1},
        {"empty unit", record(date, "2", "NCC", "", "Other"), true, 2, 0, 4},
        {"plan texts compare exactly", record(date, "2", "10", "MB", "shared data"), true, 2048, 7, 1},
        {"empty plan field", "//QRLDMNEW;" + date + ";3;x;10;MB;y;", true, 3072, 7, 1},
        {"amount not a number", record(date, "lots", "PER USE", "MB", ""), true, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows carry the same time, so without this the second row would be refused as not
        // newer than the first.
        cache.removeUsageFromCache();
        // Marker values, set after the removal because it clears them too. A row that expects
        // bucket 7 and plan 1 therefore shows that the record left both untouched.
        cache.setBucketSize(7);
        cache.setPlanType(1);
        fnd::ErrorRef error;
        EXPECT_EQ(cache.parseDataAndUpdateCache(c.record, &error), c.stored);
        EXPECT_FALSE(error);
        EXPECT_EQ(cache.usageDate(), kFirstOfMarch2015At1015);
        EXPECT_EQ(cache.usage(), c.usage);
        EXPECT_EQ(cache.bucketSize(), c.bucket);
        EXPECT_EQ(cache.planType(), c.plan);
    }
}

// There are two stages of refusal. A bad shape fails isValidPushPayload and gives "BAD_FORMAT"; a
// well-formed record with an unreadable time passes that check and fails later under the cache's
// own domain. Both use code 102, so only the domain tells them apart.
TEST_F(UsageCacheTest, MalformedRecordsStoreNothing) {
    const std::string good = record("2015/03/01 10:15:00 AM", "1.5", "4", "GB", "Shared Data");
    struct Case {
        const char* name;
        fnd::Value payload;
        const char* domain;
    } cases[] = {
        {"five fields", "//QRLDMNEW;2015/03/01 10:15:00 AM;1.5;x;4;GB;", "BAD_FORMAT"},
        {"empty first field", record("", "1.5", "4", "GB", "Shared Data"), "BAD_FORMAT"},
        {"empty second field", record("2015/03/01 10:15:00 AM", "", "4", "GB", "Shared Data"), "BAD_FORMAT"},
        {"text before the prefix", " " + good, "BAD_FORMAT"},
        {"lower-case prefix", "//qrldmnew;" + good.substr(11), "BAD_FORMAT"},
        {"empty", "", "BAD_FORMAT"},
        {"not a text", 42, "BAD_FORMAT"},
        {"time unreadable", record("yesterday", "1.5", "4", "GB", "Shared Data"), "QRLDataMeterUsageCache"},
        {"24-hour time", record("2015/03/01 22:15:00", "1.5", "4", "GB", "Shared Data"), "QRLDataMeterUsageCache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QRLDataMeterUsageCache::isValidPushPayload(c.payload), std::string(c.domain) != "BAD_FORMAT");
        fnd::ErrorRef error;
        EXPECT_FALSE(cache.parseDataAndUpdateCache(c.payload, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, c.domain);
        EXPECT_EQ(error->code, 102);
    }
    // Checked after all rows: a refused record leaves neither a sample nor an update time, unlike
    // a stale one.
    EXPECT_EQ(cache.usageDate(), std::nullopt);
    EXPECT_EQ(cache.lastSuccessfulUpdate(), std::nullopt);
    EXPECT_TRUE(QRLDataMeterUsageCache::isValidPushPayload(good + "trailing text"));
}

// A record must be strictly newer to be stored, so an equal time is refused. The parser then
// returns false without an error, and a caller needs the error to tell this from a malformed
// record.
TEST_F(UsageCacheTest, AStaleRecordIsRefusedButCountsAsAnUpdate) {
    const std::string first = record("2015/03/01 10:15:00 AM", "1", "4", "GB", "Shared Data");
    ASSERT_TRUE(cache.parseDataAndUpdateCache(first));
    advance(60);
    struct Case {
        std::string record;
        bool stored;
    } cases[] = {
        {record("2015/03/01 10:15:00 AM", "2", "4", "GB", "Shared Data"), false},   // same time
        {record("2015/03/01 10:14:59 AM", "2", "4", "GB", "Shared Data"), false},
        {record("2015/03/01 10:15:01 AM", "3", "4", "GB", "Shared Data"), true},
    };
    for (const Case& c : cases) {
        // Moves the clock for each row, so the update time compared below cannot be left over from
        // the row before.
        advance(1);
        fnd::ErrorRef error;
        EXPECT_EQ(cache.parseDataAndUpdateCache(c.record, &error), c.stored) << c.record;
        EXPECT_FALSE(error);
        EXPECT_EQ(cache.lastSuccessfulUpdate(), fnd::secondsSince1970());
    }
    EXPECT_EQ(cache.usage(), 3 * 1048576.0);
}

// The bucket text is looked at first and wins over the plan: "per use" with "Shared Data" gives 5,
// not 2. An absent, empty or zero bucket gives 0 whatever the plan says. Spaces and tabs around
// the text are ignored.
TEST_F(UsageCacheTest, PlanTypesAndUnits) {
    struct Case {
        std::optional<std::string> bucket, plan;
        long type;
        std::optional<std::string> bucketAfter;
    } cases[] = {
        {std::nullopt, "Shared Data", 0, std::nullopt},
        {"", "Shared Data", 0, ""},
        {" 0\t", "Shared Data", 0, " 0\t"},
        {" unlmtd\t", "My Data", 3, "0"},
        {"NCC", std::nullopt, 4, "0"},
        {"per use", "Shared Data", 5, "0"},
        {"4", "Shared Data", 2, "4"},
        {"4", "My Data", 1, "4"},
        {"4", "Line Usage", 1, "4"},
        {"4", "shared data", 0, "4"},
        {"4", std::nullopt, 0, "4"},
    };
    for (const Case& c : cases) {
        // A copy, because the function rewrites its argument: the special words become "0" so that
        // they can be read as a number afterwards, while other texts, even " 0\t", stay as they
        // were.
        std::optional<std::string> bucket = c.bucket;
        EXPECT_EQ(QRLDataMeterUsageCache::getDataPlanType(bucket, c.plan), c.type) << c.bucket.value_or("(none)");
        EXPECT_EQ(bucket, c.bucketAfter);
    }
    EXPECT_EQ(QRLDataMeterUsageCache::getUnitConverterInKB("GB"), 1048576);
    EXPECT_EQ(QRLDataMeterUsageCache::getUnitConverterInKB("MB"), 1024);
    // The converter itself knows only upper-case units and uses factor 1 for the rest. The parser
    // accepts "gb", so it has to settle the letter case before it asks for the factor.
    EXPECT_EQ(QRLDataMeterUsageCache::getUnitConverterInKB("gb"), 1);
    EXPECT_EQ(QRLDataMeterUsageCache::getUnitConverterInKB(std::nullopt), 1);
}

TEST_F(UsageCacheTest, ForgettingTheSampleAndTheRegistration) {
    ASSERT_TRUE(cache.updateUsageDataWithDate(100, 5, 50, 2));
    cache.removeUsageFromCache();
    EXPECT_EQ(cache.usageDate(), std::nullopt);
    EXPECT_EQ(cache.usage(), 0);
    EXPECT_EQ(cache.bucketSize(), 0);
    EXPECT_EQ(cache.planType(), 0);
    // Removal forgets the sample but not when the last update succeeded.
    EXPECT_TRUE(cache.lastSuccessfulUpdate());

    for (const char* ack : {"N", "Y", "R"}) {
        cache.setJtkRegisterAck("Y");
        cache.setDatameterHome("home");
        cache.setDmRegisteredAck(ack);
        cache.resetRegistrationFlags();
        EXPECT_EQ(cache.jtkRegisterAck(), std::nullopt);
        EXPECT_EQ(cache.datameterHome(), std::nullopt);
        // A reset drops the acknowledgement unless it is "N", while the other two values are
        // cleared in every round.
        EXPECT_EQ(cache.dmRegisteredAck(), std::string(ack) == "N" ? std::optional<std::string>("N") : std::nullopt) << ack;
    }
}

// A QA build writes the current time under the key's name plus "_LM" with each write. The build
// fact is read at the time of writing, so the same accessor starts stamping once it changes.
TEST_F(UsageCacheTest, AQABuildStampsEveryWrite) {
    cache.setUsage(1);
    EXPECT_FALSE(cache.sharedDefaults()->objectForKey("USAGE_KB_LM"));
    dev::Device::update([](dev::DeviceFacts& f) { f.qaBuild = true; });
    advance(5);
    cache.setUsage(2);
    // Clearing a value counts as a write and is stamped as well.
    cache.setDatameterHome(std::nullopt);
    EXPECT_EQ(cache.sharedDefaults()->dateForKey("USAGE_KB_LM").dateValue(), fnd::secondsSince1970());
    EXPECT_EQ(cache.sharedDefaults()->dateForKey("dmHome_LM").dateValue(), fnd::secondsSince1970());
    EXPECT_FALSE(cache.sharedDefaults()->objectForKey("PLAN_TYPE_LM"));
}

// The accessor was built before the suites were switched off, yet it finds none, so the suite is
// looked up on use. Setters then do nothing, getters give their defaults, and storing a sample
// reports false.
TEST_F(UsageCacheTest, WithoutNamedSuitesNothingIsStored) {
    dev::Device::update([](dev::DeviceFacts& f) { f.capabilities.namedSuites = false; });
    EXPECT_FALSE(cache.sharedDefaults());
    cache.setShortPollTimeSeconds(60);
    cache.setJtkRegisterAck("Y");
    EXPECT_EQ(cache.shortPollTimeSeconds(), 300);
    EXPECT_EQ(cache.jtkRegisterAck(), std::nullopt);
    EXPECT_FALSE(cache.updateUsageDataWithDate(100, 5));
    EXPECT_FALSE(cache.parseDataAndUpdateCache(record("2015/03/01 10:15:00 AM", "1", "4", "GB", "Shared Data")));
    EXPECT_EQ(cache.usageDate(), std::nullopt);
}

}  // namespace
