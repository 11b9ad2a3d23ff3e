// The store home's form POST, and the QA screen that enters a fixed store without beacons.
#include "tests/instore/PresenceTest.h"

#include "instore/InStoreOnEntryNoBeaconViewController.h"
#include "instore/InStoreViewController.h"

#include "tests/support/LoopbackServer.h"

#include "platform/device/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/foundation/Url.h"

#include <optional>

namespace {

using testsupport::LoopbackServer;
using testsupport::Reply;

constexpr const char* kPath = "/instore/help";

// One server reply and whether the block should receive it. The block is called either way; only
// its argument differs.
struct PostCase {
    const char* name;
    Reply reply;
    bool handedOver;   // the block gets the reply dictionary, else absent
};

// googletest finds this function by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const PostCase& c, std::ostream* os) { *os << c.name; }

// Success needs a JSON dictionary whose statuscode is the text "200". The number 200, the same
// dictionary inside an array and an HTTP 200 with an empty body all count as failures.
const PostCase kPosts[] = {
    {"status 200", Reply::json(R"({"statuscode": "200", "ticket": "T-9"})"), true},
    {"other status", Reply::json(R"({"statuscode": "500", "ticket": "T-9"})"), false},
    {"status as a number", Reply::json(R"({"statuscode": 200})"), false},
    {"not JSON", Reply::text("<html>busy</html>"), false},
    {"a JSON array", Reply::json(R"([{"statuscode": "200"}])"), false},
    {"empty body", Reply::withStatus(200), false},
    {"connection reset", Reply::reset(), false},
};

// The fixture also serves a plain TEST_F below, which has no parameter and so must not call
// GetParam().
class FormPost : public testsupport::AppTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(FormPost, HandsOverOnlyASuccessfulReply) {
    LoopbackServer server;
    server.reply("POST", kPath, GetParam().reply);
    // The optional tells a block that was never called from one called with an absent value.
    std::optional<fnd::Value> result;
    // The ampersand, equals sign and plus all have a meaning in form data, so an unencoded body
    // would split or change the text.
    BeaconManager::sharedInstance()->postDictCompletionHandler(
        server.url(kPath), fnd::Value::dictionary({{"firstName", "Jo & Co=1+2"}, {"url", "a/b"}}),
        [&](const fnd::Value& reply) { result = reply; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->isDictionary(), GetParam().handedOver);
    if (GetParam().handedOver) EXPECT_EQ((*result)["ticket"], fnd::Value("T-9"));

    auto requests = server.requests("POST", kPath);
    // One request in every case: a refused or broken reply is not tried again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Content-type"), "application/x-www-form-urlencoded");
    // One field whatever the typed text holds, and the JSON with its slashes unescaped.
    auto fields = fnd::url::formDecode(requests[0].body);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].first, "query");
    EXPECT_EQ(fields[0].second, R"({"request": {"firstName":"Jo & Co=1+2","url":"a/b"} })");
}

// The case names contain spaces, which googletest does not allow in test names, so they go through
// caseName.
INSTANTIATE_TEST_SUITE_P(Replies, FormPost, ::testing::ValuesIn(kPosts), instoretest::caseName<PostCase>);

TEST_F(FormPost, PlainHttpToAnotherHostIsNotSentAndTheBlockMayBeAbsent) {
    std::optional<fnd::Value> result;
    auto manager = BeaconManager::sharedInstance();
    // The block is still called for an address that is refused, so a caller waiting for an answer
    // is not left hanging.
    manager->postDataCompletionHandler("http://help.example.com/ask", "{}", [&](const fnd::Value& r) { result = r; });
    manager->postDataCompletionHandler("http://help.example.com/ask", "{}", nullptr);
    LoopbackServer server;
    server.reply("POST", kPath, Reply::json(R"({"statuscode": "200"})"));
    manager->postDictCompletionHandler(server.url(kPath), fnd::Value::dictionary(), nullptr);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // Gives anything still queued for the calls without a block its turn inside the test, where
    // calling an empty block would show.
    fnd::RunLoop::main().runPending();
}

// The pretty form indents by two spaces and puts a space on both sides of the colon; the compact
// form has no spaces.
TEST(JsonString, PrettyOrCompactWithPlainSlashes) {
    fnd::Value object = fnd::Value::dictionary({{"link", "http://a/b"}});
    EXPECT_EQ(BeaconManager::jsonString(object, false), R"({"link":"http://a/b"})");
    EXPECT_EQ(BeaconManager::jsonString(object, true), "{\n  \"link\" : \"http://a/b\"\n}");
}

class NoBeaconEntry : public instoretest::PresenceTest {};

TEST_F(NoBeaconEntry, OnlyAQABuildEntersTheFixedStore) {
    auto board = ui::Storyboard::storyboardWithName("InStore");
    auto releaseScreen = board->instantiateViewControllerWithIdentifier("InStoreOnEntryNoBeacon");
    ASSERT_TRUE(releaseScreen);
    // Loading the view is what would start the entry, so the release screen is loaded too before
    // checking that no request went out.
    releaseScreen->loadViewIfNeeded();
    settle();
    EXPECT_EQ(entryRequests(), 0u);

    // The flag is set before the second screen is made, and the first screen is not used again.
    dev::Device::update([](dev::DeviceFacts& f) { f.qaBuild = true; });
    auto screen = board->instantiateViewControllerWithIdentifier("InStoreOnEntryNoBeacon");
    // The screen is the root of a navigation controller, so the store page has somewhere to appear
    // and can be found on top.
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->loadViewIfNeeded();
    screen->loadViewIfNeeded();
    awaitEntry();
    EXPECT_EQ(backend.lastCommand("onEntry")["ap"], fnd::Value::array({"1712_95"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<InStoreViewController>(navigation->topViewController()));
    EXPECT_EQ(manager->m_storeEntryResponse["store"]["storeid"], fnd::Value("1712"));
    EXPECT_EQ(manager->m_state, BeaconManager::kStateInStore) << "the manager's own entry handling runs too";
}

}  // namespace
