/*
 * Stores generic passwords in a JSON file and answers status codes in the way of the platform's
 * keychain. Each operation takes the lock, asks precheck, validates its dictionaries, loads the
 * whole file, works on the items in memory and, if it changes something, saves them all again.
 * Nothing is cached between calls, so the file is the only copy, and an operation that fails
 * before save leaves it as it was.
 */
#include "platform/device/Keychain.h"

#include "platform/device/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace dev {

namespace {

// Guards the injected statuses and the whole load, change and save sequence, without which two
// writers could lose each other's items. Device's lock is taken while this one is held, so a
// Device::update callback must not call the keychain.
std::mutex gMutex;
// One status per Operation, indexed by its value; zero lets the operation go on.
std::array<int, 4> gInjected{};

struct Item {
    std::string service, account, label, accessGroup, accessible;
    std::optional<fnd::Bytes> generic;
    fnd::Bytes data;
};

// The attributes an item carries, with their kind: text or data.
struct AttributeKey {
    const char* key;
    bool isData;
};
// Checking, matching, loading and saving all loop over this table. A new text attribute also needs
// a case in textField, whose result is dereferenced unchecked; a second data attribute needs its
// own field, as the data branches go straight to generic.
constexpr AttributeKey kAttributes[] = {
    {kSecAttrService, false}, {kSecAttrAccount, false}, {kSecAttrLabel, false},
    {kSecAttrGeneric, true},  {kSecAttrAccessGroup, false}, {kSecAttrAccessible, false},
};

std::string* textField(Item& item, std::string_view key) {
    if (key == kSecAttrService) return &item.service;
    if (key == kSecAttrAccount) return &item.account;
    if (key == kSecAttrLabel) return &item.label;
    if (key == kSecAttrAccessGroup) return &item.accessGroup;
    if (key == kSecAttrAccessible) return &item.accessible;
    // Reached for kSecAttrGeneric too, so callers test isData first.
    return nullptr;
}

std::string hex(const fnd::Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // High half first: the byte 63 becomes "3f".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

// Reverses hex and accepts only its lower-case digits. Odd length or any other character gives
// nullopt, while empty text gives empty bytes, which is a valid value.
std::optional<fnd::Bytes> unhex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    fnd::Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

bool isGenericPasswordQuery(const fnd::Value& query) {
    return query.isDictionary() && query[kSecClass].str() == kSecClassGenericPassword;
}

// Every attribute the dictionary names must have its kind; kSecValueData must be data.
bool wellTyped(const fnd::Value& dict) {
    for (const auto& a : kAttributes) {
        fnd::Value v = dict[a.key];
        if (!v.isAbsent() && (a.isData ? !v.isData() : !v.isString())) return false;
    }
    fnd::Value data = dict[kSecValueData];
    return data.isAbsent() || data.isData();
}

void apply(Item& item, const fnd::Value& dict) {
    for (const auto& a : kAttributes) {
        fnd::Value v = dict[a.key];
        // An attribute the dictionary leaves out keeps its present value. That lets add lay the
        // caller's attributes over defaults and lets update change only what is named.
        if (v.isAbsent()) continue;
        if (a.isData) item.generic = v.bytes();
        else *textField(item, a.key) = v.str();
    }
    if (dict[kSecValueData].isData()) item.data = dict[kSecValueData].bytes();
}

// Attributes the query leaves out do not restrict it, so a query with just the class matches every
// item. kSecValueData is not compared.
bool matches(Item& item, const fnd::Value& query) {
    for (const auto& a : kAttributes) {
        fnd::Value v = query[a.key];
        if (v.isAbsent()) continue;
        if (a.isData ? (!item.generic || *item.generic != v.bytes()) : *textField(item, a.key) != v.str())
            return false;
    }
    return true;
}

fnd::Value attributesOf(Item& item) {
    fnd::Value d = fnd::Value::dictionary();
    for (const auto& a : kAttributes) {
        if (a.isData) {
            if (item.generic) d.set(a.key, fnd::Value::data(*item.generic));
        } else if (std::string* t = textField(item, a.key); a.key != std::string_view(kSecAttrLabel) || !t->empty()) {
            // An empty label is left out, but the other text attributes are reported even when
            // empty.
            d.set(a.key, *t);
        }
    }
    return d;
}

// The store file: {"items": [{attribute: text, "generic"/"data": hexadecimal}]}.
int load(std::vector<Item>& items) {
    std::string path = Keychain::storePath();
    // No file yet means an empty store, not an error.
    if (!fnd::files::exists(path)) return kKeychainSuccess;
    std::string text;
    if (!fnd::files::readText(path, text)) return kKeychainDecode;
    fnd::Value root = fnd::json::parse(text);
    // One malformed entry fails the whole load. The callers then return before saving, so a
    // damaged file is not overwritten with a partial list.
    if (!root.isDictionary() || !root["items"].isArray()) return kKeychainDecode;
    for (const fnd::Value& entry : root["items"].elements()) {
        if (!entry.isDictionary()) return kKeychainDecode;
        Item item;
        for (const auto& a : kAttributes) {
            fnd::Value v = entry[a.key];
            if (v.isAbsent()) continue;
            if (!v.isString()) return kKeychainDecode;
            if (a.isData) {
                item.generic = unhex(v.str());
                if (!item.generic) return kKeychainDecode;
            } else {
                *textField(item, a.key) = v.str();
            }
        }
        auto data = unhex(entry[kSecValueData].str());
        if (!data) return kKeychainDecode;
        item.data = std::move(*data);
        items.push_back(std::move(item));
    }
    return kKeychainSuccess;
}

int save(const std::vector<Item>& items) {
    fnd::Value list = fnd::Value::array();
    for (const Item& item : items) {
        fnd::Value e = fnd::Value::dictionary();
        // textField needs an item it may change, hence the copy of the const one.
        Item copy = item;
        for (const auto& a : kAttributes) {
            if (a.isData) {
                if (copy.generic) e.set(a.key, hex(*copy.generic));
            } else {
                e.set(a.key, *textField(copy, a.key));
            }
        }
        e.set(kSecValueData, hex(item.data));
        list.append(e);
    }
    std::string path = Keychain::storePath();
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (!fnd::files::createDirectories(folder)) return kKeychainIO;
    std::error_code ec;
    // Limits the folder to its owner. A failure here lands in ec and does not fail the save.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    fnd::Value root = fnd::Value::dictionary({{"items", list}});
    if (!fnd::files::writeAtomically(path, fnd::json::write(root), nullptr, 0600)) return kKeychainIO;
    return kKeychainSuccess;
}

// The status the operation must answer before it looks at the store, or success.
int precheck(Keychain::Operation op) {
    // Comes before any injected status, so a missing entitlement hides it.
    if (!Device::capabilities().keychainAvailable) return kKeychainMissingEntitlement;
    return gInjected[static_cast<int>(op)];
}

fnd::Value resultFor(Item& item, bool wantData, bool wantAttributes) {
    // Without attributes the answer is the bare data; with them it is a dictionary, which holds
    // the data only if that was asked for as well.
    if (!wantAttributes) return fnd::Value::data(item.data);
    fnd::Value d = attributesOf(item);
    if (wantData) d.set(kSecValueData, fnd::Value::data(item.data));
    return d;
}

// Service and account alone identify an item; two that differ only in generic or access group
// still collide.
bool sameKey(const Item& a, const Item& b) { return a.service == b.service && a.account == b.account; }

bool hasDuplicateKeys(const std::vector<Item>& items) {
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (sameKey(items[i], items[j])) return true;
    return false;
}

}  // namespace

std::string Keychain::storePath() {
    return fnd::files::join(fnd::files::join(fnd::Home::library(), "Keychains"), "keychain.json");
}

void Keychain::injectFailure(Operation operation, int status) {
    // The status stays in force for every later call of that operation until it is replaced or
    // cleared.
    std::lock_guard lock(gMutex);
    gInjected[static_cast<int>(operation)] = status;
}

void Keychain::clearInjectedFailures() {
    std::lock_guard lock(gMutex);
    gInjected = {};
}

int Keychain::add(const fnd::Value& attributes, fnd::Value* result) {
    std::lock_guard lock(gMutex);
    if (int s = precheck(Operation::Add)) return s;
    if (!isGenericPasswordQuery(attributes) || !wellTyped(attributes)) return kKeychainParam;
    std::vector<Item> items;
    if (int s = load(items)) return s;
    Item item;
    // Defaults go in before apply, so a caller that names either attribute overrides them.
    item.accessGroup = Device::bundleIdentifier();
    item.accessible = kSecAttrAccessibleWhenUnlocked;
    apply(item, attributes);
    for (const Item& other : items)
        if (sameKey(other, item)) return kKeychainDuplicateItem;
    items.push_back(item);
    if (int s = save(items)) return s;
    bool wantData = attributes[kSecReturnData].boolValue();
    bool wantAttributes = attributes[kSecReturnAttributes].boolValue();
    // Written only on success; on failure *result keeps its old value, unlike in copyMatching,
    // which empties it first.
    if (result) *result = (wantData || wantAttributes) ? resultFor(item, wantData, wantAttributes) : fnd::Value();
    return kKeychainSuccess;
}

int Keychain::copyMatching(const fnd::Value& query, fnd::Value* result) {
    std::lock_guard lock(gMutex);
    if (result) *result = fnd::Value();
    if (int s = precheck(Operation::CopyMatching)) return s;
    if (!isGenericPasswordQuery(query) || !wellTyped(query)) return kKeychainParam;
    fnd::Value limit = query[kSecMatchLimit];
    bool all = limit.str() == kSecMatchLimitAll;
    // No limit means one match; any value other than the two known limits is refused.
    if (!limit.isAbsent() && !all && limit.str() != kSecMatchLimitOne) return kKeychainParam;
    std::vector<Item> items;
    if (int s = load(items)) return s;
    bool wantData = query[kSecReturnData].boolValue();
    bool wantAttributes = query[kSecReturnAttributes].boolValue();
    fnd::Value found = fnd::Value::array();
    for (Item& item : items) {
        if (!matches(item, query)) continue;
        found.append(resultFor(item, wantData, wantAttributes));
        // Items are kept in the order they were added, so a single match is the oldest one.
        if (!all) break;
    }
    if (found.count() == 0) return kKeychainItemNotFound;
    // With the all limit the caller gets an array even for one match. When neither data nor
    // attributes are wanted, success only says that an item exists.
    if (result && (wantData || wantAttributes)) *result = all ? found : found[0];
    return kKeychainSuccess;
}

int Keychain::update(const fnd::Value& query, const fnd::Value& attributesToUpdate) {
    std::lock_guard lock(gMutex);
    if (int s = precheck(Operation::Update)) return s;
    if (!isGenericPasswordQuery(query) || !wellTyped(query) || !attributesToUpdate.isDictionary() ||
        !wellTyped(attributesToUpdate))
        return kKeychainParam;
    std::vector<Item> items;
    if (int s = load(items)) return s;
    bool any = false;
    for (Item& item : items) {
        if (!matches(item, query)) continue;
        // Changes every matching item, not just the first.
        apply(item, attributesToUpdate);
        any = true;
    }
    if (!any) return kKeychainItemNotFound;
    // Checked after the changes and before the save. If items (s, a) and (s, b) both match and the
    // account is set to c, both become (s, c), and the update is refused with the file untouched.
    if (hasDuplicateKeys(items)) return kKeychainDuplicateItem;
    return save(items);
}

int Keychain::remove(const fnd::Value& query) {
    std::lock_guard lock(gMutex);
    if (int s = precheck(Operation::Delete)) return s;
    if (!isGenericPasswordQuery(query) || !wellTyped(query)) return kKeychainParam;
    std::vector<Item> items;
    if (int s = load(items)) return s;
    std::vector<Item> kept;
    for (Item& item : items)
        if (!matches(item, query)) kept.push_back(std::move(item));
    // Moving items out leaves the size of the source vector unchanged, so equal sizes mean that
    // nothing matched.
    if (kept.size() == items.size()) return kKeychainItemNotFound;
    return save(kept);
}

}  // namespace dev
