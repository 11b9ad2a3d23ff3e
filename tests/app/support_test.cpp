// Device facts, the sign-on token, parameter texts, fingerprints and the account type.
#include "app/ErrorLog.h"
#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"
#include "tests/support/TestEnvironment.h"

#include "platform/device/Device.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The tests change the simulated device facts or the user defaults and then call Support's static
// functions, which are expected to answer from the state of that moment. Device::update() changes
// just the facts its function assigns, and they stay until the next update, so the loops set every
// fact a row depends on before they check it. The account type is also read back through
// QRLDataMeterUsageCache, which has to see the same stored value.
class SupportTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Comes after the base set-up, so each test starts from the reset facts whatever AppTest
        // has put there.
        dev::Device::reset();
    }
    // The defaults, system 8.1 on a phone, meet the data meter's other conditions, so a row that
    // gives a machine name alone is decided by that name.
    static void setMachine(std::optional<std::string> name, std::string version = "8.1",
                           dev::UserInterfaceIdiom idiom = dev::UserInterfaceIdiom::Phone) {
        dev::Device::update([&](dev::DeviceFacts& f) {
            f.modelIdentifier = name;
            f.systemVersion = version;
            f.idiom = idiom;
        });
    }
    // The token goes in as raw bytes, which lets a row hold bytes that are not valid UTF-8.
    // Without a value the fact is cleared, which differs from an empty token.
    static void setCarrierToken(std::optional<std::string> token, bool subscriberClasses = true) {
        dev::Device::update([&](dev::DeviceFacts& f) {
            f.carrierToken = token ? std::optional<fnd::Bytes>(fnd::Bytes(token->begin(), token->end())) : std::nullopt;
            f.capabilities.subscriberClasses = subscriberClasses;
        });
    }
};

// The limits lie between iPhone4,1 and iPhone5,1 and between iPad2,4 and iPad3,1: the lower name
// is a 3G device and the higher one can run the data meter. Compared as text, "10" would sort
// before "5" and iPhone10,1 would fall on the wrong side.
TEST_F(SupportTest, MachineNamesDecideTheDeviceTests) {
    struct Case {
        std::optional<std::string> machine;
        bool iPod, threeG, dataMeter;
    } cases[] = {
        {"iPhone4,1", false, true, false},
        {"iPhone5,1", false, false, true},
        {"iPhone10,1", false, false, true},   // digit runs compare as numbers
        {"iPad2,4", false, true, false},
        {"iPad3,1", false, false, true},      // a phone idiom here: only the name decides
        {"iPod5,1", true, false, false},
        {"x86_64", false, false, true},
        {"Watch", false, false, true},        // no digit
        {std::nullopt, true, false, false},   // unavailable counts as an iPod
    };
    for (const Case& c : cases) {
        setMachine(c.machine);
        // Puts the machine name into each failure message, since the checks below look alike for
        // every row.
        SCOPED_TRACE(c.machine.value_or("(none)"));
        EXPECT_EQ(Support::isOnIPod(), c.iPod);
        EXPECT_EQ(Support::is3GDevice(), c.threeG);
        EXPECT_EQ(Support::deviceIsSupportedByDataMeter(), c.dataMeter);
    }
}

// The machine name stays at iPhone7,2, which is new enough, so version and idiom decide. 8.0 is
// the lowest version that passes, and 10.3 shows that versions compare as numbers, because as text
// it would sort before 8.0. The tablet fails although its version would do.
TEST_F(SupportTest, TheDataMeterNeedsSystemEightOnAPhone) {
    struct Case {
        std::string version;
        dev::UserInterfaceIdiom idiom;
        bool supported;
    } cases[] = {
        {"8.0", dev::UserInterfaceIdiom::Phone, true},
        {"10.3", dev::UserInterfaceIdiom::Phone, true},
        {"7.1.2", dev::UserInterfaceIdiom::Phone, false},
        {"8.1", dev::UserInterfaceIdiom::Pad, false},
    };
    for (const Case& c : cases) {
        setMachine("iPhone7,2", c.version, c.idiom);
        EXPECT_EQ(Support::deviceIsSupportedByDataMeter(), c.supported) << c.version;
        EXPECT_EQ(Support::isOnIPad(), c.idiom == dev::UserInterfaceIdiom::Pad);
    }
}

TEST_F(SupportTest, AnUnidentifiedSystemIsLogged) {
    setMachine(std::nullopt);
    EXPECT_EQ(Support::getMachineName(), std::nullopt);
    // The log reads back as a JSON array with one object for each entry; exactly one is expected
    // from the single failed call.
    fnd::Value log = fnd::json::parse(ErrorLog::readForLaunch().value_or(""));
    ASSERT_EQ(log.count(), 1u);
    // The message is checked in two pieces because the source line number stands between them and
    // changes with every edit of that function.
    EXPECT_NE(log[0]["Message"].str().find("Support::getMachineName [Line "), std::string::npos);
    EXPECT_NE(log[0]["Message"].str().find("] Failed to get system identification"), std::string::npos);
    EXPECT_EQ(log[0]["Code"].str(), "0");
    EXPECT_EQ(log[0]["Type"].str(), "general");
}

// Length alone decides the split: 10 digits and 72 characters make 82, and then the first ten
// become the subscriber number and the rest the token. With 81 or 83 characters the whole text is
// the token and there is no number. An empty token comes back empty, while a missing one,
// undecodable bytes or a device without the subscriber classes give no token at all.
TEST_F(SupportTest, AnEightyTwoCharacterTokenCarriesTheSubscriberNumber) {
    const std::string number = "5551234567";
    const std::string token72(72, 'T');
    struct Case {
        std::optional<std::string> carrierToken;
        bool subscriberClasses;
        std::optional<std::string> token, mdn;
    } cases[] = {
        {number + token72, true, token72, number},
        {number + token72.substr(1), true, number + token72.substr(1), std::nullopt},   // 81
        {number + token72 + "X", true, number + token72 + "X", std::nullopt},           // 83
        {std::string(), true, std::string(), std::nullopt},
        {std::nullopt, true, std::nullopt, std::nullopt},
        {number + token72, false, std::nullopt, std::nullopt},
        {std::string("\xff\xfe"), true, std::nullopt, std::nullopt},   // not UTF-8
    };
    // Captures the log over all rows so that the last loop can check that the 72 character token
    // was not written to it.
    fnd::Log::startCapture();
    for (const Case& c : cases) {
        setCarrierToken(c.carrierToken, c.subscriberClasses);
        // Starts with a value so that a row without a number proves that the call clears the
        // output and does not just leave it alone.
        std::optional<std::string> mdn = "stale";
        EXPECT_EQ(Support::getSSOToken(&mdn), c.token);
        EXPECT_EQ(mdn, c.mdn);
    }
    fnd::Log::stopCapture();
    for (const std::string& line : fnd::Log::captured()) EXPECT_EQ(line.find(token72), std::string::npos) << line;
}

// The values hold the characters that have a meaning in form text, namely & = + % and the space,
// as well as quotes. Each has to come back from decoding as it went in, and the count 3, a number,
// as the text "3".
TEST_F(SupportTest, ParameterTextsRoundTripAwkwardValues) {
    fnd::Value launch = fnd::Value::dictionary({
        {"os_name", "IOS"},
        {"SSOToken", "ab+/cd=="},
        {"errorLogs", R"([{"Message":"a&b=c 100% \"x\""}])"},
        {"with space", "two words"},
        {"pct", "%41%"},
        {"amp&key", "v=1&injected=yes"},
        {"count", 3},
    });
    std::string text = Support::parameterStringFromDictionary(launch);
    // Seven pairs, six separators: no value can add a field.
    EXPECT_EQ(std::count(text.begin(), text.end(), '&'), 6);
    // rfind with position 0 can match only at the very start, so this is a prefix test. It also
    // pins the order: pairs are written as the dictionary lists them.
    EXPECT_EQ(text.rfind("os_name=IOS&SSOToken=", 0), 0u);
    const auto back = fnd::url::formDecode(text);
    // The sizes are compared first because the loop visits only the pairs that came back and would
    // not notice a lost one.
    ASSERT_EQ(back.size(), launch.count());
    for (const auto& [key, value] : back) EXPECT_EQ(launch[key].description(), value) << key;

    EXPECT_EQ(Support::parameterStringFromDictionary(fnd::Value::dictionary({{"a", "1"}})), "a=1");
    EXPECT_EQ(Support::parameterStringFromDictionary(fnd::Value::dictionary()), "");
}

// Traced for "a=1&b&a=2&c=x=y": "b" has no equals sign and is dropped, the later "a" replaces the
// earlier one, and "c" is split at its first equals sign, which leaves "x=y" as its value. "e="
// keeps its key with an empty value. A text without a single pair gives a null Value and not an
// empty dictionary.
TEST_F(SupportTest, QueryTextsGiveTheirPairs) {
    struct Case {
        std::string query;
        fnd::Value expected;
    } cases[] = {
        {"a=1&b&a=2&c=x=y", fnd::Value::dictionary({{"a", "2"}, {"c", "x=y"}})},
        {"pageType=bill&qpa_action=PAY_NOW", fnd::Value::dictionary({{"pageType", "bill"}, {"qpa_action", "PAY_NOW"}})},
        // Nothing is decoded.
        {"k=two+words%21&e=", fnd::Value::dictionary({{"k", "two+words%21"}, {"e", ""}})},
        {"a%3Db=%26", fnd::Value::dictionary({{"a%3Db", "%26"}})},
        {"bad=%zz", fnd::Value::dictionary({{"bad", "%zz"}})},
        {"", {}},
        {"a&b&&c", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Support::dictionaryFromQueryString(c.query), c.expected) << c.query;
}

// The 32 digest bytes always make 44 Base64 characters with one "=" at the end. An empty text
// still has a digest, while a missing text gives none.
TEST_F(SupportTest, FingerprintsAreSha256InBase64) {
    EXPECT_EQ(Support::hashStringWithSHA256("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    EXPECT_EQ(Support::hashStringWithSHA256(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(Support::hashStringWithSHA256(std::nullopt), std::nullopt);
}

// Guards against a prepaid answer that sticks: the capability has to be worked out again from the
// stored type and the device each time. The differing capitals in "prepay" and "PostPay" are on
// purpose, as the type is recognised in either spelling.
TEST_F(SupportTest, APostpayAccountAfterAPrepaidOneFollowsTheDeviceAgain) {
    ASSERT_TRUE(Support::isDataMeterCapableDevice());
    Support::storeSourceServer("prepay");
    EXPECT_EQ(QRLDataMeterUsageCache().sourceServer(), "prepay");
    EXPECT_FALSE(Support::isDataMeterCapableDevice());
    Support::storeSourceServer("PostPay");
    EXPECT_TRUE(Support::isDataMeterCapableDevice());
    Support::storeSourceServer(std::nullopt);
    EXPECT_EQ(Support::getSourceServer(), std::nullopt);
}

TEST_F(SupportTest, AnAccountTypeStoredBeforeTheSuiteMovesIntoIt) {
    // Writes the bare key into the standard defaults, where the type stood before the suite. The
    // getter is called first, and the cache created after it has to find the same value.
    fnd::UserDefaults::standard().setObject("source_server", "PrePay");
    EXPECT_EQ(Support::getSourceServer(), "PrePay");
    EXPECT_EQ(QRLDataMeterUsageCache().sourceServer(), "PrePay");
}

// On a system without named suites the standard defaults are the only place for the type. Storing
// an empty text removes the key, so the getter reports no type and not an empty one.
TEST_F(SupportTest, WithoutNamedSuitesTheAccountTypeIsAStandardDefault) {
    dev::Device::update([](dev::DeviceFacts& f) { f.capabilities.namedSuites = false; });
    Support::storeSourceServer("PrePay");
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("source_server").str(), "PrePay");
    EXPECT_EQ(Support::getSourceServer(), "PrePay");
    Support::storeSourceServer("");
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey("source_server"));
    EXPECT_EQ(Support::getSourceServer(), std::nullopt);
}

TEST_F(SupportTest, SmallFacts) {
    // "-1" stands for no stored version. The key "version" is the one the web client writes when a
    // reload brings a new version.
    EXPECT_EQ(Support::getCacheVersion(), "-1");
    fnd::UserDefaults::standard().setObject("version", "12");
    EXPECT_EQ(Support::getCacheVersion(), "12");
    dev::Device::update([](dev::DeviceFacts& f) { f.carrierName = std::nullopt; });
    EXPECT_EQ(Support::getCarrierName(), std::nullopt);
    EXPECT_EQ(Support::getApplicationDocumentsDirectory(), home() + "/Documents");
    fnd::Value query = Support::getKeychainSearchDictionary();
    EXPECT_EQ(query[dev::kSecAttrService].str(), "jtk uhm");
    EXPECT_EQ(query[dev::kSecMatchLimit].str(), dev::kSecMatchLimitOne);
    EXPECT_TRUE(query[dev::kSecReturnAttributes].boolValue());
    EXPECT_TRUE(Support::isNetworkAvailable());
    // A connection over the cellular network counts as not available here, although the status
    // itself says reachable.
    net::Reachability::setStatusForTesting(net::NetworkStatus::reachableViaWWAN);
    EXPECT_FALSE(Support::isNetworkAvailable());
}

}  // namespace
