// Where secrets end up after a visit: the application is started against the loopback servers
// and played through a visit that uses every secret it handles (the carrier's sign-on token, the
// account hints kept in the keychain, a password, a card number and its security code), over
// answers that succeed, fail and time out. Afterwards neither the console log nor any file under
// the device home (the keychain store itself aside) holds one of them.
#include "tests/app/ShellTest.h"

#include "app/ErrorLog.h"
#include "datameter/GatewayRequest.h"
#include "datameter/QRLNotificationManager.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "tests/support/DataMeterGateway.h"
#include "tests/support/InStoreBackend.h"

#include "platform/device/Keychain.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shelltest {
namespace {

using testsupport::Reply;

// Plants five recognisable strings, plays a visit that sends them where they belong, then looks
// for them where they don't. The steps run in order against one client and two loopback servers,
// and later steps rely on earlier ones: the launch provides the web view that the bridge calls go
// through. The same text search first proves that the card number did reach the backend and
// afterwards that the captured log and the files lack each string, so a visit that used no card
// could not pass.
const std::string kSignOnToken = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx";
const std::string kKeychainSecret = "hint-Zq7Lw2Rk";
const std::string kPassword = "Pa55-w0rd!Secret";
const std::string kCardNumber = "4111111111111111";
const std::string kSecurityCode = "9417";

// The text is a reference to the constants above, which live as long as the table; the name labels
// a failure.
struct Secret {
    const char* name;
    const std::string& text;
};
const Secret kSecrets[] = {{"sign-on token", kSignOnToken},
                           {"keychain secret", kKeychainSecret},
                           {"password", kPassword},
                           {"card number", kCardNumber},
                           {"security code", kSecurityCode}};

// `secret` appears in `text` as a token of its own (a security code inside a longer number, such
// as a port, is not it), as it is or escaped for a URL.
bool holds(const std::string& text, const std::string& secret) {
    // Looks for both spellings, since a value logged as part of a URL may be escaped. For a
    // digits-only secret the two are the same.
    for (const std::string& form : {secret, fnd::url::escapeQueryValue(secret)}) {
        // With "9417", the text "port 94170" has a digit right after the match, so the search
        // moves on; in "cvv=9417&" neither neighbour is a letter or digit, and the answer is true.
        for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1)) {
            // The cast is needed because isalnum is undefined for negative char values, which
            // bytes beyond ASCII can give. The position check keeps the read inside the text.
            bool before = at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]));
            bool after = at + form.size() < text.size() && std::isalnum(static_cast<unsigned char>(text[at + form.size()]));
            if (!before && !after) return true;
        }
    }
    return false;
}

class SecretsTest : public ShellTest {
protected:
    // The name goes into the failure trace; the function is played later by the test.
    struct Step {
        const char* name;
        std::function<void()> play;
    };

    void SetUp() override {
        // Begins before the base set-up, so that lines logged during it are captured too.
        fnd::Log::startCapture();
        ShellTest::SetUp();
        withoutNotificationSettings();
        // The carrier's value is a ten-digit phone number followed directly by the token; the
        // client splits it, here into "5551234567" and the sign-on token.
        const std::string token = "5551234567" + kSignOnToken;
        dev::Device::update([&](dev::DeviceFacts& f) { f.carrierToken = fnd::Bytes(token.begin(), token.end()); });
        // Both roots must point to the loopback servers before the first step launches the
        // application.
        kInStoreServerRoot.set(backend.baseUrl());
        setDataMeterGatewayRoot(gateway.baseUrl());
    }
    void TearDown() override {
        fnd::Log::stopCapture();
        backend.stop();
        gateway.stop();
        ShellTest::TearDown();
    }

    // Plays a bridge call as the page would make it, by a change of location. The JSON travels
    // inside the URL and so has to be percent-encoded.
    void task(const std::string& code, const std::string& json) {
        std::string escaped = fnd::url::addingPercentEncoding(json, fnd::url::CharacterSet::pathAllowed());
        client()->webview->simulateScriptLocationChange("http://jshandler/executeTask/" + code + "/" + escaped);
        settle();
    }
    WebServiceManager& services() { return WebServiceManager::sharedWebServiceManager(); }
    // The result given to the completion handler is ignored; the step looks at the receipts the
    // gateway recorded instead.
    void backgroundPush(const std::string& transId) {
        QRLNotificationManager::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
            application(), fnd::Value::dictionary({{"aps", fnd::Value::dictionary()}, {"transId", transId}}),
            [](dev::BackgroundFetchResult) {});
    }

    // The visit; checkout screens add their steps here as they are built.
    std::vector<Step> visit() {
        // The payment steps capture this text by value, because they are played after this
        // function has returned.
        const std::string card = R"({"cardNumber":")" + kCardNumber + R"(","cvv":")" + kSecurityCode +
                                 R"(","expiry":"12/29","nameOnCard":"Ann Lee"})";
        return {
            {"the application starts with the carrier's sign-on token", [this] {
                 launch();
                 waitForPage();
             }},
            {"the account web application stores its account hints in the keychain", [this] {
                 task("10020", R"({"Store_Info":{"u":"ann","h":")" + kKeychainSecret + R"(","m":"5551234567"}})");
             }},
            {"the customer switches to another account with its password", [this] {
                 task("10025", R"({"username":"5550001111","password":")" + kPassword + R"("})");
                 // Counts from the start of the visit: the first launch was the opening step, the
                 // second follows the switch of account.
                 waitForLaunch(2);
             }},
            {"stored cards are asked for with the password", [this] {
                 services().getStoredCreditCardsForUserID("ann", kPassword);
                 waitForNotification("NOTIFICATION_GET_STORED_CREDIT_CARD_SUCCESS");
             }},
            {"a payment by card is refused by the backend", [this, card] {
                 // Queued for one request only, so the next step's payment gets the backend's
                 // usual answer and succeeds.
                 backend.enqueue("processPayment", Reply::json(R"({"response":{"statuscode":"500","message":"declined"}})"));
                 services().paymentProcessForStoredCreditCardWithDetails(fnd::json::parse(card));
                 waitForNotification("NOTIFICATION_PROCESS_PAYMENT_FAIL");
             }},
            {"a payment by card goes through", [this, card] {
                 services().paymentProcessForStoredCreditCardWithDetails(fnd::json::parse(card));
                 waitForNotification("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
             }},
            {"billing to the account with the password times out", [this] {
                 backend.enqueue("processPayment", Reply::neverAnswers());
                 auto operation = services().paymentProcessForBillToOrvane("ann", kPassword);
                 // The clock may move only when the backend holds the request; 61 seconds then
                 // takes it past the 60-second time-out.
                 ASSERT_TRUE(backend.waitForHeld(1));
                 advance(61);
                 ASSERT_TRUE(runUntil([&] { return operation->isFinished(); }));
                 backend.releaseHeld();
             }},
            {"background pushes send receipts with the sign-on token, one of them refused", [this] {
                 backgroundPush("T-1");
                 gateway.enqueue("POST", testsupport::DataMeterGateway::kDeliveryReceipt, Reply::reset());
                 backgroundPush("T-2");
                 // A receipt whose connection is reset is still recorded, so both count.
                 ASSERT_EQ(gateway.deliveryReceipts().size(), 2u);
             }},
        };
    }

    testsupport::InStoreBackend backend;
    testsupport::DataMeterGateway gateway;
};

// Three stages: play the visit, confirm that the secrets were really sent, then search the log and
// the files.
TEST_F(SecretsTest, AfterAFullVisitNoSecretIsInTheLogOrInAnyFile) {
    for (const Step& step : visit()) {
        SCOPED_TRACE(step.name);
        step.play();
        settle();
        // A fatal failure inside a step or a helper only leaves that function, so the visit has to
        // be stopped here.
        ASSERT_FALSE(HasFatalFailure());
    }
    // The visit used each secret where it belongs.
    std::size_t cardPayments = 0;
    // Adds 1 for each body that holds the card number. Three payments were sent, but the one
    // billed to the account has no card, which leaves 2.
    for (const auto& request : backend.requests("processPayment")) cardPayments += holds(request.body, kCardNumber);
    ASSERT_EQ(cardPayments, 2u);
    ASSERT_NE(gateway.deliveryReceipts().at(0).body.find(kSignOnToken), std::string::npos);

    std::vector<std::string> lines = fnd::Log::captured();
    // An empty capture would let the search below pass without looking at anything.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        for (const Secret& s : kSecrets) EXPECT_FALSE(holds(line, s.text)) << s.name << " in the log: " << line;

    std::size_t files = 0;
    // Both sides of the comparison are resolved the same way, so a symbolic link in the path to
    // the home can't make the keychain store look like another file.
    const std::string keychain = std::filesystem::weakly_canonical(dev::Keychain::storePath()).string();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
        // The keychain store is left out because holding the account hint is its purpose.
        if (!entry.is_regular_file() || std::filesystem::weakly_canonical(entry.path()).string() == keychain) continue;
        ++files;
        std::string text;
        // A file that can't be read ends the test instead of counting as searched.
        ASSERT_TRUE(fnd::files::readText(entry.path().string(), text));
        for (const Secret& s : kSecrets) EXPECT_FALSE(holds(text, s.text)) << s.name << " in " << entry.path();
    }
    // Guards against a walk over an almost empty home, where finding no secret would prove
    // nothing.
    EXPECT_GE(files, 3u) << "the defaults, the error log and the data meter's store were written";
}

}  // namespace
}  // namespace shelltest
