// The request-field sources: the subscriber number, the network type and the time texts.
#include "services/Utils.h"

#include "platform/device/Device.h"
#include "platform/foundation/Date.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

Utils& utils() { return Utils::sharedUtilsManager(); }

using UtilsTest = testsupport::AppTest;

// The optional keeps an empty token apart from a missing one: bytes("") holds zero bytes,
// std::nullopt holds nothing.
std::optional<fnd::Bytes> bytes(const std::string& s) { return fnd::Bytes(s.begin(), s.end()); }

// A readable token of ten or more bytes gives its first ten characters, so the 82 bytes starting
// with 5559876543 give that number. Ten zeros lead to the fallback 5550142210, but nine zeros do
// not.
TEST_F(UtilsTest, TheSubscriberNumberComesFromTheCarrierTokenOrTheFallback) {
    struct Case {
        std::optional<fnd::Bytes> token;
        bool subscriberClasses;
        const char* mdn;
    } cases[] = {
        {std::nullopt, true, "5550142210"},
        {bytes(""), true, "5550142210"},
        {bytes("0000000000ABCDEF"), true, "5550142210"},
        {bytes("000000000"), true, "000000000"},   // shorter than ten: sent whole
        {bytes("5551234"), true, "5551234"},
        {bytes("5559876543" + std::string(72, 'T')), true, "5559876543"},
        {bytes("5559876543"), false, "5550142210"},   // no subscriber classes on this system
        {bytes("555\xff\xfe" "1234567"), true, "5550142210"},   // not UTF-8 text: no number in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mdn);
        // Both facts are set in every row, so no row depends on what the one before it left
        // behind.
        dev::Device::update([&](dev::DeviceFacts& f) {
            f.carrierToken = c.token;
            f.capabilities.subscriberClasses = c.subscriberClasses;
        });
        EXPECT_EQ(utils().mdn(), c.mdn);
    }
}

TEST_F(UtilsTest, TheNetworkTypeNamesTheStatusBarCode) {
    struct Case {
        std::optional<int> code;
        std::optional<std::string> text;
    } cases[] = {
        {std::nullopt, "No wifi or cellular"}, {0, "No wifi or cellular"}, {1, "2G"}, {2, "3G"}, {3, "4G"},
        {4, "LTE"}, {5, "Wifi"}, {6, std::nullopt}, {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        // -100 marks a missing code in the trace, since -1 is itself a row.
        SCOPED_TRACE(c.code.value_or(-100));
        dev::Device::update([&](dev::DeviceFacts& f) { f.statusBarNetworkType = c.code; });
        EXPECT_EQ(utils().newtworkType(), c.text);
    }
}

TEST_F(UtilsTest, TimeTextsFollowTheClockTheLocaleAndTheZone) {
    EXPECT_EQ(utils().deviceCurrentTime(), "12/11/2026 02:40:00 PM GMT");
    EXPECT_EQ(Utils::returnSearchTimestamp(), "1797000000000");
    // 1.2345 seconds are 1234.5 ms, of which the timestamp shows 1234 and the clock text one whole
    // second.
    advance(1.2345);
    EXPECT_EQ(Utils::returnSearchTimestamp(), "1797000001234");
    // The zone is looked up at each call: the same Utils object now gives 14:40:01 GMT as
    // 09:40:01, five hours behind.
    fnd::TimeZone::setDefault("America/New_York");
    EXPECT_EQ(utils().deviceCurrentTime(), "12/11/2026 09:40:01 AM EST");
}

}  // namespace
