/*
 * Exercises a keychain kept in a file: dictionaries of attributes go in, and a status code comes
 * back. In a query some entries select items, while the return and limit entries decide what is
 * handed back and how much of it. Calls share one store, so a test adds its items first and then
 * checks both the status of a call and what the store holds afterwards. The later tests deal with
 * malformed calls, injected failures and a store that cannot be parsed, none of which may disturb
 * the items or the file.
 */
#include "tests/support/TestEnvironment.h"

#include "platform/device/Device.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using dev::Keychain;
using fnd::Value;

class KeychainTest : public testsupport::AppTest {
protected:
    // Device facts and injected failures are set through statics. The test of injected failures
    // ends with the keychain switched off, which would fail whatever test runs next without this
    // reset.
    void SetUp() override {
        AppTest::SetUp();
        dev::Device::reset();
        Keychain::clearInjectedFailures();
    }

    // The payload is wrapped as data because add refuses a plain string under kSecValueData.
    static Value item(const std::string& service, const std::string& account, const std::string& data) {
        return Value::dictionary({{dev::kSecClass, dev::kSecClassGenericPassword},
                                  {dev::kSecAttrService, service},
                                  {dev::kSecAttrAccount, account},
                                  {dev::kSecValueData, Value::data(data)}});
    }
    // No account is named, so this selects the service's items under any account.
    static Value query(const std::string& service) {
        return Value::dictionary({{dev::kSecClass, dev::kSecClassGenericPassword}, {dev::kSecAttrService, service}});
    }
    static std::string text(const Value& data) { return std::string(data.bytes().begin(), data.bytes().end()); }
};

// The shell's own round trip: search, add when missing, update through the returned attributes,
// read the data back, delete.
TEST_F(KeychainTest, SearchAddUpdateReadDelete) {
    Value search = query("jtk uhm");
    search.set(dev::kSecReturnAttributes, true);
    search.set(dev::kSecMatchLimit, dev::kSecMatchLimitOne);
    Value found;
    EXPECT_EQ(Keychain::copyMatching(search, &found), dev::kKeychainItemNotFound);
    // A failed search leaves the result absent, not an empty dictionary.
    EXPECT_TRUE(found.isAbsent());

    Value add = query("jtk uhm");
    add.set(dev::kSecValueData, Value::data("first"));
    add.set(dev::kSecAttrAccessible, dev::kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    ASSERT_EQ(Keychain::add(add), dev::kKeychainSuccess);
    // No account was given, and the same dictionary still collides with itself: an item without an
    // account has a key like any other.
    EXPECT_EQ(Keychain::add(add), dev::kKeychainDuplicateItem);

    ASSERT_EQ(Keychain::copyMatching(search, &found), dev::kKeychainSuccess);
    ASSERT_TRUE(found.isDictionary());
    EXPECT_EQ(found[dev::kSecAttrService].str(), "jtk uhm");
    EXPECT_EQ(found[dev::kSecAttrAccessible].str(), dev::kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    // The access group was not part of the add; the keychain fills in the bundle identifier.
    EXPECT_EQ(found[dev::kSecAttrAccessGroup].str(), dev::Device::bundleIdentifier());
    // The search asked for attributes only, so the data must stay out of the result.
    EXPECT_FALSE(found.contains(dev::kSecValueData));

    // The attributes just found serve as the query of the update. The class is set explicitly, so
    // the query does not depend on the search having returned it.
    Value updateQuery = found.mutableCopy();
    updateQuery.set(dev::kSecClass, dev::kSecClassGenericPassword);
    Value change = Value::dictionary({{dev::kSecValueData, Value::data("second")}});
    ASSERT_EQ(Keychain::update(updateQuery, change), dev::kKeychainSuccess);

    Value read = query("jtk uhm");
    read.set(dev::kSecReturnData, true);
    ASSERT_EQ(Keychain::copyMatching(read, &found), dev::kKeychainSuccess);
    EXPECT_EQ(text(found), "second");

    // Asking for attributes as well changes the shape of the result: data alone comes back bare,
    // while both together come as a dictionary with the data under kSecValueData.
    read.set(dev::kSecReturnAttributes, true);
    ASSERT_EQ(Keychain::copyMatching(read, &found), dev::kKeychainSuccess);
    EXPECT_EQ(text(found[dev::kSecValueData]), "second");
    EXPECT_EQ(found[dev::kSecAttrService].str(), "jtk uhm");

    ASSERT_EQ(Keychain::remove(query("jtk uhm")), dev::kKeychainSuccess);
    EXPECT_EQ(Keychain::remove(query("jtk uhm")), dev::kKeychainItemNotFound);
    EXPECT_EQ(Keychain::copyMatching(read, &found), dev::kKeychainItemNotFound);
}

TEST_F(KeychainTest, ItemsAreKeyedByServiceAndAccount) {
    // The first two items share a service and the first and third share an account. All three adds
    // succeed, so neither attribute is the key by itself.
    ASSERT_EQ(Keychain::add(item("svc", "a", "1")), dev::kKeychainSuccess);
    ASSERT_EQ(Keychain::add(item("svc", "b", "2")), dev::kKeychainSuccess);
    ASSERT_EQ(Keychain::add(item("other", "a", "3")), dev::kKeychainSuccess);

    Value all = query("svc");
    all.set(dev::kSecReturnData, true);
    // With no limit on the matches the result is an array, here in the order in which the items
    // were added.
    all.set(dev::kSecMatchLimit, dev::kSecMatchLimitAll);
    Value found;
    ASSERT_EQ(Keychain::copyMatching(all, &found), dev::kKeychainSuccess);
    ASSERT_EQ(found.count(), 2u);
    EXPECT_EQ(text(found[0]), "1");
    EXPECT_EQ(text(found[1]), "2");

    // Renaming b onto a would give two items one key: refused, and nothing changes.
    Value b = query("svc");
    b.set(dev::kSecAttrAccount, "b");
    EXPECT_EQ(Keychain::update(b, Value::dictionary({{dev::kSecAttrAccount, "a"}})), dev::kKeychainDuplicateItem);
    ASSERT_EQ(Keychain::copyMatching(all, &found), dev::kKeychainSuccess);
    EXPECT_EQ(found.count(), 2u);

    // Deleting by service leaves the other service alone.
    ASSERT_EQ(Keychain::remove(query("svc")), dev::kKeychainSuccess);
    // Called without a place for the result, a search just tells whether an item exists.
    EXPECT_EQ(Keychain::copyMatching(query("other")), dev::kKeychainSuccess);
}

TEST_F(KeychainTest, MalformedCallsAreParameterErrors) {
    // A valid item is in place first, so queries on "svc" have something to match and a parameter
    // error cannot be mistaken for a missing item. The last line finds it again, so the refused
    // remove and update did not take it away.
    ASSERT_EQ(Keychain::add(item("svc", "", "x")), dev::kKeychainSuccess);
    Value noClass = Value::dictionary({{dev::kSecAttrService, "svc"}});
    Value wrongClass = Value::dictionary({{dev::kSecClass, "certificate"}, {dev::kSecAttrService, "svc"}});
    Value serviceNotText = Value::dictionary({{dev::kSecClass, dev::kSecClassGenericPassword}, {dev::kSecAttrService, 7}});
    // Each bad dictionary has a single flaw. This one is complete except that its payload is text
    // instead of data.
    Value dataNotData = item("svc2", "", "x");
    dataNotData.set(dev::kSecValueData, "text");
    Value badLimit = query("svc");
    badLimit.set(dev::kSecMatchLimit, "some");

    EXPECT_EQ(Keychain::add(noClass), dev::kKeychainParam);
    EXPECT_EQ(Keychain::add(dataNotData), dev::kKeychainParam);
    EXPECT_EQ(Keychain::copyMatching(wrongClass), dev::kKeychainParam);
    EXPECT_EQ(Keychain::copyMatching(serviceNotText), dev::kKeychainParam);
    EXPECT_EQ(Keychain::copyMatching(badLimit), dev::kKeychainParam);
    EXPECT_EQ(Keychain::update(query("svc"), Value("not a dictionary")), dev::kKeychainParam);
    EXPECT_EQ(Keychain::remove(Value()), dev::kKeychainParam);
    EXPECT_EQ(Keychain::copyMatching(query("svc")), dev::kKeychainSuccess);
}

TEST_F(KeychainTest, InjectedFailuresAnswerWithoutTouchingTheStore) {
    ASSERT_EQ(Keychain::add(item("svc", "", "kept")), dev::kKeychainSuccess);
    struct Case {
        Keychain::Operation operation;
        int status;
    };
    // Without an injection each of these calls would succeed, so the status it returns can only be
    // the injected one.
    const Case cases[] = {
        {Keychain::Operation::Add, dev::kKeychainInteractionNotAllowed},
        {Keychain::Operation::CopyMatching, dev::kKeychainInteractionNotAllowed},
        {Keychain::Operation::Update, dev::kKeychainMissingEntitlement},
        {Keychain::Operation::Delete, dev::kKeychainParam},
    };
    Value read = query("svc");
    read.set(dev::kSecReturnData, true);
    for (const Case& c : cases) {
        Keychain::injectFailure(c.operation, c.status);
        int got = 0;
        switch (c.operation) {
        case Keychain::Operation::Add: got = Keychain::add(item("new", "", "x")); break;
        case Keychain::Operation::CopyMatching: got = Keychain::copyMatching(read); break;
        case Keychain::Operation::Update:
            got = Keychain::update(query("svc"), Value::dictionary({{dev::kSecValueData, Value::data("lost")}}));
            break;
        case Keychain::Operation::Delete: got = Keychain::remove(query("svc")); break;
        }
        EXPECT_EQ(got, c.status);
        // Cleared before the store is read, because the injected CopyMatching failure would
        // otherwise hit the checking search too.
        Keychain::clearInjectedFailures();
        Value found;
        ASSERT_EQ(Keychain::copyMatching(read, &found), dev::kKeychainSuccess);
        EXPECT_EQ(text(found), "kept");
        // Guards the Add case: a call that reports failure must not have stored the item first.
        EXPECT_EQ(Keychain::copyMatching(query("new")), dev::kKeychainItemNotFound);
    }

    // Comes last because nothing in this test switches the keychain on again. Searching and adding
    // then give the same status, although the item is still in the store.
    dev::Device::update([](dev::DeviceFacts& f) { f.capabilities.keychainAvailable = false; });
    EXPECT_EQ(Keychain::copyMatching(read), dev::kKeychainMissingEntitlement);
    EXPECT_EQ(Keychain::add(item("new", "", "x")), dev::kKeychainMissingEntitlement);
}

TEST_F(KeychainTest, StoreIsOneOwnerOnlyFileUnderTheHome) {
    ASSERT_EQ(Keychain::add(item("svc", "acct", "secret")), dev::kKeychainSuccess);
    std::string path = Keychain::storePath();
    // A match at position 0 means that the path begins with the home directory.
    EXPECT_EQ(path.rfind(home(), 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits from the mode and leaves the permissions; 0600 is read and
    // write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // Still owner-only after a rewrite.
    ASSERT_EQ(Keychain::update(query("svc"), Value::dictionary({{dev::kSecAttrLabel, "l"}})), dev::kKeychainSuccess);
    // The status is read afresh: st still describes the file before the update, and a rewrite may
    // put a new file with other permissions in its place.
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // No temporary file is left beside it.
    EXPECT_EQ(fnd::files::contentsOfDirectory(std::filesystem::path(path).parent_path().string()).size(), 1u);
}

TEST_F(KeychainTest, UnreadableStoreIsLeftAsItIs) {
    ASSERT_EQ(Keychain::add(item("svc", "", "x")), dev::kKeychainSuccess);
    std::string path = Keychain::storePath();
    { std::ofstream(path, std::ios::trunc) << "{not json"; }
    // The stream is closed at the end of its statement, so the broken text is on disk by now.
    // Reporting it as a decode error, not as a missing item, keeps a caller from taking the store
    // for empty.
    EXPECT_EQ(Keychain::copyMatching(query("svc")), dev::kKeychainDecode);
    EXPECT_EQ(Keychain::add(item("other", "", "y")), dev::kKeychainDecode);
    std::string content;
    ASSERT_TRUE(fnd::files::readText(path, content));
    // An add that started over from an empty store would have replaced this text and lost whatever
    // could still be recovered from it.
    EXPECT_EQ(content, "{not json");
}

}  // namespace
