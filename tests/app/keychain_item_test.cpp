// The keychain item holding the web application's account hints: add, update, read and delete,
// and what each keychain failure leaves behind.
#include "app/ErrorLog.h"
#include "app/Support.h"
#include "tests/support/TestEnvironment.h"

#include "platform/device/Keychain.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Op = dev::Keychain::Operation;

// Runs the store, read and delete calls of Support against the simulated keychain and checks three
// results of each: the returned status, the hints left behind and the entries in the error log.
// Storing searches first and then either adds or updates, and deleting searches first as well, so
// a failure injected into the search affects all three calls. Setup must run before a failure is
// injected, and the remaining hints can be read only after it is cleared.
class KeychainItemTest : public testsupport::AppTest {
protected:
    // Failures are injected through static calls and do not belong to the fixture, so they are
    // cleared here even when a test ended early, and before the base class tears down.
    void TearDown() override {
        dev::Keychain::clearInjectedFailures();
        AppTest::TearDown();
    }
    // Only "u" varies; comparing that one value is enough to tell which write survived.
    static fnd::Value hints(const std::string& u) {
        return fnd::Value::dictionary({{"u", u}, {"h", "hint-h"}, {"m", "hint-m"}});
    }
    static fnd::Value allItems() {
        // The query names no service, so a stray item under another service would be counted too.
        // Asking for all matches makes the result a list.
        fnd::Value query = fnd::Value::dictionary({{dev::kSecClass, dev::kSecClassGenericPassword},
                                                   {dev::kSecReturnAttributes, true},
                                                   {dev::kSecMatchLimit, dev::kSecMatchLimitAll}});
        fnd::Value result;
        (void)dev::Keychain::copyMatching(query, &result);
        return result;
    }
    // No launch value counts as an empty list. Because readForLaunch() also includes the saved
    // error, an entry that could not be written to the file still shows up in the count.
    static fnd::Value logEntries() { return fnd::json::parse(ErrorLog::readForLaunch().value_or("[]")); }
};

TEST_F(KeychainItemTest, AddsThenUpdatesOneItemAndDeletesIt) {
    EXPECT_FALSE(Support::getStoreInfoFromKeychain());
    EXPECT_EQ(Support::storeStoreInfoInKeychain(hints("first")), dev::kKeychainSuccess);
    EXPECT_EQ(Support::getStoreInfoFromKeychain(), hints("first"));
    // The second store finds the item and has to update it; the count of one below shows that it
    // did not add another.
    EXPECT_EQ(Support::storeStoreInfoInKeychain(hints("second")), dev::kKeychainSuccess);
    EXPECT_EQ(Support::getStoreInfoFromKeychain(), hints("second"));

    fnd::Value items = allItems();
    ASSERT_EQ(items.count(), 1u);
    EXPECT_EQ(items[0][dev::kSecAttrService].str(), "jtk uhm");
    // This accessibility class limits reading to an unlocked device and keeps the item from moving
    // to another device with a backup.
    EXPECT_EQ(items[0][dev::kSecAttrAccessible].str(), dev::kSecAttrAccessibleWhenUnlockedThisDeviceOnly);

    EXPECT_EQ(Support::deleteStoreInfoFromKeychain(), dev::kKeychainSuccess);
    EXPECT_FALSE(Support::getStoreInfoFromKeychain());
    // Nothing to delete: the search fails quietly.
    EXPECT_EQ(Support::deleteStoreInfoFromKeychain(), dev::kKeychainItemNotFound);
    // Covers the whole sequence: neither reading nor deleting a missing item may leave a log
    // entry.
    EXPECT_EQ(logEntries().count(), 0u);
}

TEST_F(KeychainItemTest, AnItemWithoutADictionaryGivesNoHints) {
    // Uses the class and service that Support searches for, so the search succeeds and only the
    // unpacking of the data fails. That gives no hints, and no keychain error is logged.
    fnd::Value item = fnd::Value::dictionary({{dev::kSecClass, dev::kSecClassGenericPassword},
                                              {dev::kSecAttrService, "jtk uhm"},
                                              {dev::kSecValueData, fnd::Value::data(std::string_view("not an archive"))}});
    ASSERT_EQ(dev::Keychain::add(item), dev::kKeychainSuccess);
    EXPECT_FALSE(Support::getStoreInfoFromKeychain());
    EXPECT_EQ(logEntries().count(), 0u);
}

TEST_F(KeychainItemTest, FailuresAreLoggedAndLeaveTheStoredHints) {
    // itemBefore selects the path of a store: with an item it reaches Update, without one Add. The
    // same search failure is logged when reading or storing but not when deleting, which is why
    // the last row has no message.
    struct Case {
        const char* name;
        bool itemBefore;
        Op failing;
        int status;
        std::function<void()> act;
        const char* message;      // nullptr: nothing logged
        const char* hintsAfter;   // the "u" hint left, nullptr: no item
    } cases[] = {
        {"read", true, Op::CopyMatching, dev::kKeychainInteractionNotAllowed,
         [] { EXPECT_FALSE(Support::getStoreInfoFromKeychain()); }, "Failed to get keychain data", "before"},
        {"add", false, Op::Add, dev::kKeychainIO,
         [] { EXPECT_EQ(Support::storeStoreInfoInKeychain(hints("after")), dev::kKeychainIO); },
         "Failed to add to keychain.", nullptr},
        {"update", true, Op::Update, dev::kKeychainIO,
         [] { EXPECT_EQ(Support::storeStoreInfoInKeychain(hints("after")), dev::kKeychainIO); },
         "Failed to update keychain.", "before"},
        {"search before store", true, Op::CopyMatching, dev::kKeychainDecode,
         [] { EXPECT_EQ(Support::storeStoreInfoInKeychain(hints("after")), dev::kKeychainDecode); },
         "Failed to get keychain data", "before"},
        {"delete", true, Op::Delete, dev::kKeychainInteractionNotAllowed,
         [] { EXPECT_EQ(Support::deleteStoreInfoFromKeychain(), dev::kKeychainInteractionNotAllowed); },
         "Failed to delete from keychain", "before"},
        {"search before delete", true, Op::CopyMatching, dev::kKeychainInteractionNotAllowed,
         [] { (void)Support::deleteStoreInfoFromKeychain(); }, nullptr, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log and item are both reset, so each row counts from zero and starts with exactly the
        // item it asks for.
        ASSERT_FALSE(ErrorLog::remove());
        (void)Support::deleteStoreInfoFromKeychain();
        if (c.itemBefore) {
            ASSERT_EQ(Support::storeStoreInfoInKeychain(hints("before")), dev::kKeychainSuccess);
        }

        // Injected only now, because the delete and store above use the same operations and would
        // fail with it.
        dev::Keychain::injectFailure(c.failing, c.status);
        c.act();
        // Has to be cleared before the hints are read back, or a failing search would make a
        // surviving item look lost.
        dev::Keychain::clearInjectedFailures();

        // Read before the final lookup, so that lookup cannot add to the count.
        fnd::Value log = logEntries();
        if (c.message) {
            ASSERT_EQ(log.count(), 1u);
            // The logged text starts with a prefix that ends in "] ", so the search ties the
            // message to the position right after it.
            EXPECT_NE(log[0]["Message"].str().find(std::string("] ") + c.message), std::string::npos);
            EXPECT_EQ(log[0]["Code"].str(), std::to_string(c.status));
            EXPECT_EQ(log[0]["Type"].str(), "keychain");
        } else {
            EXPECT_EQ(log.count(), 0u);
        }
        fnd::Value left = Support::getStoreInfoFromKeychain();
        if (c.hintsAfter) {
            EXPECT_EQ(left["u"].str(), c.hintsAfter);
        } else {
            EXPECT_FALSE(left);
        }
    }
}

TEST_F(KeychainItemTest, TheHintsNeverReachTheConsole) {
    // The first store adds and the second updates, so the capture covers both write paths as well
    // as reading and deleting.
    fnd::Log::startCapture();
    (void)Support::storeStoreInfoInKeychain(hints("secret-user"));
    (void)Support::storeStoreInfoInKeychain(hints("secret-user"));
    (void)Support::getStoreInfoFromKeychain();
    (void)Support::deleteStoreInfoFromKeychain();
    fnd::Log::stopCapture();
    for (const std::string& line : fnd::Log::captured()) EXPECT_EQ(line.find("secret-user"), std::string::npos) << line;
}

}  // namespace
