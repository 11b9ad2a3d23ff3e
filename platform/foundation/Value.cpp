/*
 * Implements a dynamic value: a handle to a shared payload tagged with its kind, where no payload
 * means absent. Reads check the kind and fall back to absent, zero or empty instead of failing.
 * Scalar payloads do not change once built and can be shared freely, while arrays and dictionaries
 * are edited in place, so a change through one handle shows in the others. Copying, comparing and
 * describing walk nested containers recursively and carry a depth, because a container can end up
 * inside itself. Nothing here locks, so a container being changed needs outside synchronization.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/Text.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace fnd {

// Null uses this base as it is. There is no virtual destructor: payloads are built with
// make_shared for their concrete type, and the shared_ptr remembers how to destroy that type.
struct Value::Impl {
    explicit Impl(Kind k) : kind(k) {}
    Kind kind;
};

namespace {

struct BoolImpl : Value::Impl {
    explicit BoolImpl(bool b) : Impl(Kind::Bool), b(b) {}
    bool b;
};
struct IntImpl : Value::Impl {
    explicit IntImpl(std::int64_t i) : Impl(Kind::Integer), i(i) {}
    std::int64_t i;
};
struct DoubleImpl : Value::Impl {
    DoubleImpl(Kind k, double d, bool single = false) : Impl(k), d(d), single(single) {}   // Double, or Date
    double d;      // the number, or a date's seconds since 1970
    bool single;   // made from a float: described with a float's shortest digits
};
struct StringImpl : Value::Impl {
    explicit StringImpl(std::string s) : Impl(Kind::String), s(std::move(s)) {}
    std::string s;
};
struct DataImpl : Value::Impl {
    explicit DataImpl(Bytes b) : Impl(Kind::Data), bytes(std::move(b)) {}
    Bytes bytes;
};
struct ObjectImpl : Value::Impl {
    explicit ObjectImpl(std::shared_ptr<Object> o) : Impl(Kind::Object), o(std::move(o)) {}
    std::shared_ptr<Object> o;
};
struct ArrayImpl : Value::Impl {
    ArrayImpl() : Impl(Kind::Array) {}
    // Mutable because handles point to a const Impl, while the mutation methods still edit the
    // items in place.
    mutable std::vector<Value> items;
};

// Small dictionaries are scanned; from this many entries on, a hash index of entry positions is
// kept up to date, so reads never build anything (a parsed reply may be read from two threads).
constexpr std::size_t kIndexThreshold = 12;
// Marks a free slot, so it can never be used as an entry position.
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

// Entries stay in insertion order and slots hold positions into them, so whatever moves an entry
// must also renew the index.
struct DictImpl : Value::Impl {
    DictImpl() : Impl(Kind::Dictionary) {}
    mutable std::vector<std::pair<std::string, Value>> entries;
    mutable std::vector<std::uint32_t> slots;   // open addressing; empty when not indexed

    static std::size_t hash(std::string_view k) { return std::hash<std::string_view>{}(k); }

    // Gives the entry's position or -1. With an index, it probes from the key's home slot until
    // the key or a free slot turns up; at least half the slots are free, so the loop ends.
    long find(std::string_view key) const {
        if (slots.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == key) return static_cast<long>(i);
            return -1;
        }
        // The slot count is a power of two, so the mask acts as a modulo: hash 37 with 32 slots
        // starts at 37 & 31 = 5.
        std::size_t mask = slots.size() - 1;
        for (std::size_t p = hash(key) & mask;; p = (p + 1) & mask) {
            std::uint32_t slot = slots[p];
            if (slot == kEmptySlot) return -1;
            if (entries[slot].first == key) return slot;
        }
    }

    // Needs a free slot and a key that is not indexed yet, because it compares no keys.
    void indexSlot(std::uint32_t i) const {
        std::size_t mask = slots.size() - 1;
        std::size_t p = hash(entries[i].first) & mask;
        while (slots[p] != kEmptySlot) p = (p + 1) & mask;
        slots[p] = i;
    }

    void rebuildIndex() const {
        slots.clear();
        if (entries.size() < kIndexThreshold) return;
        // Doubles until at most half the slots are used: 12 entries need 24, so 16 grows to 32.
        std::size_t size = 16;
        while (size < entries.size() * 2) size <<= 1;
        slots.assign(size, kEmptySlot);
        for (std::size_t i = 0; i < entries.size(); ++i) indexSlot(static_cast<std::uint32_t>(i));
    }

    // Appends an entry whose key is known to be new.
    void appendNew(std::string key, Value v) const {
        entries.emplace_back(std::move(key), std::move(v));
        if (entries.size() < kIndexThreshold) return;
        // The twelfth entry builds the first index of 32 slots. The 17th needs 34, so the index is
        // rebuilt with 64; the entries between only add one slot each.
        if (slots.empty() || entries.size() * 2 > slots.size()) rebuildIndex();
        else indexSlot(static_cast<std::uint32_t>(entries.size() - 1));
    }

    // Replacing a value keeps the entry's position, so the index stays valid and the key keeps its
    // place in the order.
    void set(std::string_view key, Value v) const {
        long at = find(key);
        if (at >= 0) entries[static_cast<std::size_t>(at)].second = std::move(v);
        else appendNew(std::string(key), std::move(v));
    }

    void remove(std::string_view key) const {
        long at = find(key);
        if (at < 0) return;
        entries.erase(entries.begin() + at);
        // Erasing shifts each later entry down by one, which makes the stored positions wrong. A
        // removal therefore costs a full rebuild, or drops the index when fewer than 12 entries
        // remain.
        rebuildIndex();
    }
};

// The cast is unchecked, so the caller must have tested the kind first. The result is const, and
// edits go through the mutable members.
template <class T>
const T& as(const Value::Impl* impl) { return *static_cast<const T*>(impl); }

// Cycles are possible with shared containers; walks stop at this depth instead of overflowing.
constexpr int kMaxDepth = 2000;

// Gives str() something to return by reference for other kinds. It is never destroyed, so the
// reference stays valid during exit.
const std::string& emptyString() {
    static const std::string* s = new std::string();
    return *s;
}

const Bytes& emptyBytes() {
    static const Bytes* b = new Bytes();
    return *b;
}

// Only ASCII letters, digits, underscore, dot and dollar go bare, so "a.b" stays as it is while "a
// b", "-2" and non-ASCII text get quotes. Empty text is quoted so that it remains visible.
bool needsQuotes(const std::string& s) {
    if (s.empty()) return true;
    for (char c : s) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '.' || c == '$';
        if (!plain) return true;
    }
    return false;
}

void appendQuoted(std::string& out, const std::string& s) {
    if (!needsQuotes(s)) {
        out += s;
        return;
    }
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    out += '"';
}

std::string dateDescription(double t) {
    if (!std::isfinite(t)) return "(invalid date)";
    // Rounds down, not toward zero, so times before 1970 land in the right second: -0.5 becomes
    // -1, which prints as 1969-12-31 23:59:59 +0000.
    std::time_t secs = static_cast<std::time_t>(std::floor(t));
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Prints two hex digits per byte with a space after every fourth, so the bytes de ad be ef 01 give
// <deadbeef 01>.
std::string dataDescription(const Bytes& b) {
    static const char* hex = "0123456789abcdef";
    std::string out = "<";
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i && i % 4 == 0) out += ' ';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    out += '>';
    return out;
}

// Numeric value equality across integer, floating and boolean numbers.
bool intEqualsDouble(std::int64_t i, double d) {
    if (!std::isfinite(d) || d != std::trunc(d)) return false;
    // The range is tested before the cast, because casting a double that does not fit is
    // undefined. The upper bound is 2^63 itself, one above the largest integer, hence >=.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
    // Compares as integers, since converting i to double would round it: 9007199254740993 would
    // wrongly equal 9007199254740992.0.
    return static_cast<std::int64_t>(d) == i;
}

// Truncates toward zero and pins what does not fit, with NaN as 0. For 64-bit types the maximum
// rounds up to 2^63 as a double, so the >= test also keeps that value away from the cast.
template <class T>
T clampDouble(double d) {
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

}  // namespace

// ---- construction

namespace {
std::shared_ptr<const Value::Impl> cachedInt(std::int64_t i) {
    // Small integers are the most common numbers in replies; share them.
    constexpr int kLow = -16, kHigh = 256;
    static const std::vector<std::shared_ptr<const Value::Impl>>* cache = [] {
        auto* v = new std::vector<std::shared_ptr<const Value::Impl>>();
        for (int n = kLow; n <= kHigh; ++n) v->push_back(std::make_shared<IntImpl>(n));
        return v;
    }();
    // The offset maps -16 to index 0, 0 to 16 and 256 to 272. Sharing is harmless because an
    // integer payload never changes.
    if (i >= kLow && i <= kHigh) return (*cache)[static_cast<std::size_t>(i - kLow)];
    return std::make_shared<IntImpl>(i);
}
}  // namespace

// The two payloads are built once and never freed, so making a boolean allocates nothing after the
// first call.
Value::Value(bool b) {
    static const auto* yes = new std::shared_ptr<const Impl>(std::make_shared<BoolImpl>(true));
    static const auto* no = new std::shared_ptr<const Impl>(std::make_shared<BoolImpl>(false));
    impl_ = b ? *yes : *no;
}
Value::Value(std::int64_t i, IntTag) : impl_(cachedInt(i)) {}
Value::Value(double d) : impl_(std::make_shared<DoubleImpl>(Kind::Double, d)) {}
Value::Value(float f) : impl_(std::make_shared<DoubleImpl>(Kind::Double, static_cast<double>(f), true)) {}
// A null pointer gives an absent value, whereas building a std::string from it would be undefined.
Value::Value(const char* s) {
    if (s) impl_ = std::make_shared<StringImpl>(std::string(s));
}
Value::Value(std::string s) : impl_(std::make_shared<StringImpl>(std::move(s))) {}
Value::Value(std::string_view s) : impl_(std::make_shared<StringImpl>(std::string(s))) {}
// A null pointer gives an absent value, so a value of kind Object has an object to call, which
// description() relies on.
Value::Value(std::shared_ptr<Object> o) {
    if (o) impl_ = std::make_shared<ObjectImpl>(std::move(o));
}

Value Value::null() {
    static const auto* n = new std::shared_ptr<const Impl>(std::make_shared<Impl>(Kind::Null));
    return Value(*n);
}
Value Value::array() { return Value(std::make_shared<ArrayImpl>()); }
// Absent items are dropped and not kept as gaps, so the array can be shorter than the input and
// later items move up.
Value Value::array(std::vector<Value> items) {
    auto a = std::make_shared<ArrayImpl>();
    a->items.reserve(items.size());
    for (auto& v : items)
        if (v) a->items.push_back(std::move(v));
    return Value(std::move(a));
}
Value Value::dictionary() { return Value(std::make_shared<DictImpl>()); }
// For a repeated key the last present value wins but stays at the first one's position. An absent
// value is skipped and does not remove an earlier entry.
Value Value::dictionary(std::vector<std::pair<std::string, Value>> entries) {
    auto d = std::make_shared<DictImpl>();
    d->entries.reserve(entries.size());
    for (auto& [k, v] : entries)
        if (v) d->set(k, std::move(v));
    return Value(std::move(d));
}
Value Value::date(double secondsSince1970) { return Value(std::make_shared<DoubleImpl>(Kind::Date, secondsSince1970)); }
Value Value::data(Bytes bytes) { return Value(std::make_shared<DataImpl>(std::move(bytes))); }
Value Value::data(std::string_view bytes) { return data(Bytes(bytes.begin(), bytes.end())); }

// ---- reads

Kind Value::kind() const { return impl_ ? impl_->kind : Kind::Absent; }

// The result shares a nested container with this dictionary, so editing it changes what is stored
// here.
Value Value::operator[](std::string_view key) const {
    if (kind() != Kind::Dictionary) return {};
    const auto& d = as<DictImpl>(impl_.get());
    long at = d.find(key);
    return at < 0 ? Value() : d.entries[static_cast<std::size_t>(at)].second;
}

Value Value::operator[](int index) const {
    // Without this test a negative index would wrap to a huge unsigned one.
    if (index < 0) return {};
    return (*this)[static_cast<std::size_t>(index)];
}

Value Value::operator[](std::size_t index) const {
    if (kind() != Kind::Array) return {};
    const auto& items = as<ArrayImpl>(impl_.get()).items;
    return index < items.size() ? items[index] : Value();
}

Value Value::firstObject() const { return (*this)[std::size_t{0}]; }
Value Value::lastObject() const {
    std::size_t n = kind() == Kind::Array ? count() : 0;
    return n ? (*this)[n - 1] : Value();
}

std::size_t Value::count() const {
    switch (kind()) {
        case Kind::Array: return as<ArrayImpl>(impl_.get()).items.size();
        case Kind::Dictionary: return as<DictImpl>(impl_.get()).entries.size();
        default: return 0;
    }
}

bool Value::contains(std::string_view key) const {
    return kind() == Kind::Dictionary && as<DictImpl>(impl_.get()).find(key) >= 0;
}

bool Value::containsObject(const Value& v) const { return indexOfObject(v) >= 0; }

// Uses ==, so numbers match by value: looking for 1 finds a stored 1.0.
long Value::indexOfObject(const Value& v) const {
    if (kind() != Kind::Array) return -1;
    const auto& items = as<ArrayImpl>(impl_.get()).items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == v) return static_cast<long>(i);
    return -1;
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (kind() != Kind::Dictionary) return out;
    const auto& entries = as<DictImpl>(impl_.get()).entries;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(e.first);
    return out;
}

// Copies the list but not what nested containers hold. Callers can loop over the result while the
// array itself is being changed.
std::vector<Value> Value::elements() const {
    if (kind() != Kind::Array) return {};
    return as<ArrayImpl>(impl_.get()).items;
}

std::vector<std::pair<std::string, Value>> Value::entries() const {
    if (kind() != Kind::Dictionary) return {};
    return as<DictImpl>(impl_.get()).entries;
}

// The reference points into the payload, so it is valid only while some handle keeps that payload
// alive.
const std::string& Value::str() const {
    return kind() == Kind::String ? as<StringImpl>(impl_.get()).s : emptyString();
}

// Unlike description(), it gives empty text for kinds other than text and numbers, so an absent
// value does not turn into "(null)".
std::string Value::stringValue() const {
    switch (kind()) {
        case Kind::String: return str();
        case Kind::Bool:
        case Kind::Integer:
        case Kind::Double: return description();
        default: return {};
    }
}

const Bytes& Value::bytes() const { return kind() == Kind::Data ? as<DataImpl>(impl_.get()).bytes : emptyBytes(); }

double Value::dateValue() const { return kind() == Kind::Date ? as<DoubleImpl>(impl_.get()).d : 0; }

std::shared_ptr<Object> Value::object() const {
    return kind() == Kind::Object ? as<ObjectImpl>(impl_.get()).o : nullptr;
}

// Doubles lose their fraction and are pinned to the range, so 2.9 gives 2 and 1e30 gives the
// largest value. A date gives 0, although its payload is also a double.
long long Value::longLongValue() const {
    switch (kind()) {
        case Kind::Bool: return as<BoolImpl>(impl_.get()).b ? 1 : 0;
        case Kind::Integer: return as<IntImpl>(impl_.get()).i;
        case Kind::Double: return clampDouble<long long>(as<DoubleImpl>(impl_.get()).d);
        case Kind::String: return text::longLongValue(str());
        default: return 0;
    }
}

long Value::integerValue() const {
    if (kind() == Kind::String) return text::integerValue(str());
    return static_cast<long>(longLongValue());
}

// Doubles are pinned but integers are cut: the double 3e9 gives 2147483647, while the integer
// 4294967297 gives 1.
int Value::intValue() const {
    switch (kind()) {
        case Kind::String: return text::intValue(str());
        case Kind::Double: return clampDouble<int>(as<DoubleImpl>(impl_.get()).d);
        // A wide integer keeps its low bits, as the platform's number does.
        default: return static_cast<int>(longLongValue());
    }
}

double Value::doubleValue() const {
    switch (kind()) {
        case Kind::Bool: return as<BoolImpl>(impl_.get()).b ? 1 : 0;
        case Kind::Integer: return static_cast<double>(as<IntImpl>(impl_.get()).i);
        case Kind::Double: return as<DoubleImpl>(impl_.get()).d;
        case Kind::String: return text::doubleValue(str());
        default: return 0;
    }
}

float Value::floatValue() const { return static_cast<float>(doubleValue()); }

bool Value::boolValue() const {
    switch (kind()) {
        case Kind::Bool: return as<BoolImpl>(impl_.get()).b;
        case Kind::Integer: return as<IntImpl>(impl_.get()).i != 0;
        case Kind::Double: return as<DoubleImpl>(impl_.get()).d != 0;
        case Kind::String: return text::boolValue(str());
        default: return false;
    }
}

// ---- description

namespace {

// Declared early because describe() and describeNested() call each other.
void describe(const Value& v, std::string& out, int level);

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 4, ' '); }

// Inside a container a nested container opens on the same line, indented once more, and any
// other element's description is quoted when it needs it ("-2", "<null>"), as the platform prints.
void describeNested(const Value& v, std::string& out, int level) {
    if (v.isArray() || v.isDictionary()) {
        indent(out, level);
        // Calls describe() with the level instead of description(), which would start again at 0
        // and never reach the depth limit in a cycle.
        describe(v, out, level);
    } else if (v.isData()) {
        out += v.description();
    } else {
        appendQuoted(out, v.description());
    }
}

// Each level indents by four spaces, and a nested container opens after one more indent on its own
// line. For an array holding [1], the inner bracket opens at column 8, the 1 also sits at column
// 8, and the closing bracket returns to column 4.
void describe(const Value& v, std::string& out, int level) {
    if (level > kMaxDepth) {
        out += "...";
        return;
    }
    if (v.isArray()) {
        auto items = v.elements();
        out += "(\n";
        for (std::size_t i = 0; i < items.size(); ++i) {
            indent(out, level + 1);
            describeNested(items[i], out, level + 1);
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        indent(out, level);
        out += ')';
    } else if (v.isDictionary()) {
        auto entries = v.entries();
        out += "{\n";
        for (const auto& [key, value] : entries) {
            indent(out, level + 1);
            appendQuoted(out, key);
            out += " = ";
            describeNested(value, out, level + 1);
            out += ";\n";
        }
        indent(out, level);
        out += '}';
    } else {
        out += v.description();
    }
}

}  // namespace

std::string Value::description() const {
    switch (kind()) {
        case Kind::Absent: return "(null)";
        case Kind::Null: return "<null>";
        case Kind::Bool: return as<BoolImpl>(impl_.get()).b ? "1" : "0";
        case Kind::Integer: return std::to_string(as<IntImpl>(impl_.get()).i);
        case Kind::Double: {
            const auto& n = as<DoubleImpl>(impl_.get());
            // Narrowing back to float restores the original number, so 0.1f is described from the
            // float and not from the longer digits of its double.
            return n.single ? text::numberDescription(static_cast<float>(n.d)) : text::numberDescription(n.d);
        }
        case Kind::String: return str();
        case Kind::Date: return dateDescription(dateValue());
        case Kind::Data: return dataDescription(bytes());
        case Kind::Object: return object()->description();
        case Kind::Array:
        case Kind::Dictionary: {
            std::string out;
            describe(*this, out, 0);
            return out;
        }
    }
    return {};
}

// ---- mutation

void Value::set(std::string_view key, Value v) const {
    if (kind() != Kind::Dictionary) return;
    const auto& d = as<DictImpl>(impl_.get());
    if (v) d.set(key, std::move(v));
    else d.remove(key);
}

void Value::remove(std::string_view key) const {
    if (kind() == Kind::Dictionary) as<DictImpl>(impl_.get()).remove(key);
}

// Ignores absent values, so an array made through these methods has no gaps.
void Value::append(Value v) const {
    if (kind() == Kind::Array && v) as<ArrayImpl>(impl_.get()).items.push_back(std::move(v));
}

void Value::appendAll(const Value& otherArray) const {
    if (kind() != Kind::Array) return;
    // Snapshot first: appending an array to itself doubles it.
    for (auto& v : otherArray.elements()) append(std::move(v));
}

// An index past the end is pulled back to the end, so inserting at 10 into three items appends.
void Value::insert(Value v, std::size_t index) const {
    if (kind() != Kind::Array || !v) return;
    auto& items = as<ArrayImpl>(impl_.get()).items;
    index = std::min(index, items.size());
    items.insert(items.begin() + static_cast<long>(index), std::move(v));
}

void Value::removeAt(std::size_t index) const {
    if (kind() != Kind::Array) return;
    auto& items = as<ArrayImpl>(impl_.get()).items;
    if (index < items.size()) items.erase(items.begin() + static_cast<long>(index));
}

// An absent value removes the item, which shifts the later ones down; an index past the end does
// nothing.
void Value::replaceAt(std::size_t index, Value v) const {
    if (kind() != Kind::Array) return;
    auto& items = as<ArrayImpl>(impl_.get()).items;
    if (index >= items.size()) return;
    if (v) items[index] = std::move(v);
    else items.erase(items.begin() + static_cast<long>(index));
}

// Removes every equal element, not just the first. The local copy matters because remove_if moves
// elements while it still compares against the target.
void Value::removeObject(const Value& v) const {
    if (kind() != Kind::Array) return;
    auto& items = as<ArrayImpl>(impl_.get()).items;
    Value target = v;   // v may be an element of this very array
    items.erase(std::remove_if(items.begin(), items.end(), [&](const Value& e) { return e == target; }), items.end());
}

void Value::removeAll() const {
    if (kind() == Kind::Array) {
        as<ArrayImpl>(impl_.get()).items.clear();
    } else if (kind() == Kind::Dictionary) {
        const auto& d = as<DictImpl>(impl_.get());
        d.entries.clear();
        // The old slots would hold positions into entries that no longer exist, and find() would
        // follow them.
        d.slots.clear();
    }
}

// Works on a copy of the other's entries, so adding a dictionary to itself is fine. Its values
// replace those under the same keys.
void Value::addEntries(const Value& otherDictionary) const {
    if (kind() != Kind::Dictionary) return;
    for (auto& [k, v] : otherDictionary.entries()) set(k, std::move(v));
}

void Value::reserve(std::size_t capacity) const {
    if (kind() == Kind::Array) as<ArrayImpl>(impl_.get()).items.reserve(capacity);
    else if (kind() == Kind::Dictionary) as<DictImpl>(impl_.get()).entries.reserve(capacity);
}

// ---- copies

Value Value::mutableCopy() const {
    if (kind() == Kind::Array) return array(elements());
    if (kind() == Kind::Dictionary) {
        auto d = std::make_shared<DictImpl>();
        d->entries = as<DictImpl>(impl_.get()).entries;
        // The entries were copied directly and not through set(), so the index has to be built
        // here.
        d->rebuildIndex();
        return Value(std::move(d));
    }
    return *this;
}

namespace {
// Builds new containers all the way down, while scalars and objects keep their payload. An object
// is therefore the same instance in the copy and in the original.
Value deepCopyAt(const Value& v, int depth) {
    if (depth > kMaxDepth) return v;   // a cycle: share the rest rather than recurse forever
    if (v.isArray()) {
        Value out = Value::array();
        for (const auto& e : v.elements()) out.append(deepCopyAt(e, depth + 1));
        return out;
    }
    if (v.isDictionary()) {
        Value out = Value::dictionary();
        for (const auto& [k, e] : v.entries()) out.set(k, deepCopyAt(e, depth + 1));
        return out;
    }
    return v;
}

bool equalAt(const Value& a, const Value& b, int depth);

// Two integers are compared as integers and two doubles as doubles; only a mixed pair needs the
// exact check. Booleans take the integer path as 0 or 1.
bool numbersEqual(const Value& a, const Value& b) {
    bool aInt = !a.isDouble(), bInt = !b.isDouble();
    if (aInt && bInt) return a.longLongValue() == b.longLongValue();
    if (!aInt && !bInt) return a.doubleValue() == b.doubleValue();
    return aInt ? intEqualsDouble(a.longLongValue(), b.doubleValue()) : intEqualsDouble(b.longLongValue(), a.doubleValue());
}

bool equalAt(const Value& a, const Value& b, int depth) {
    // The same container is equal to itself without a walk, which also ends a comparison of a
    // cycle with itself at once.
    if ((a.isArray() || a.isDictionary()) && a.sameAs(b)) return true;
    if (a.isNumber() && b.isNumber()) return numbersEqual(a, b);
    if (a.kind() != b.kind()) return false;
    // Past the limit the answer is unequal, so two separate but identical cycles do not compare
    // equal.
    if (depth > kMaxDepth) return false;
    switch (a.kind()) {
        case Kind::Absent:
        case Kind::Null: return true;
        case Kind::String: return a.str() == b.str();
        case Kind::Date: return a.dateValue() == b.dateValue();
        case Kind::Data: return a.bytes() == b.bytes();
        case Kind::Object: return a.object() == b.object();
        case Kind::Array: {
            if (a.count() != b.count()) return false;
            auto x = a.elements(), y = b.elements();
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!equalAt(x[i], y[i], depth + 1)) return false;
            return true;
        }
        case Kind::Dictionary: {
            if (a.count() != b.count()) return false;
            // Entry order does not matter. The counts already match and keys are unique, so
            // finding each key of one side in the other is enough.
            for (const auto& [k, v] : a.entries()) {
                Value other = b[k];
                if (!other || !equalAt(v, other, depth + 1)) return false;
            }
            return true;
        }
        default: return false;
    }
}
}  // namespace

Value Value::deepCopy() const { return deepCopyAt(*this, 0); }

// Containers match only as the same instance, so two equal arrays are not the same, while other
// kinds fall back on their value. The first test also makes a NaN the same as its own copy,
// although == says they differ.
bool Value::sameAs(const Value& other) const {
    if (impl_ == other.impl_) return true;
    switch (kind()) {
        case Kind::Array:
        case Kind::Dictionary: return false;
        case Kind::Object: return other.isObject() && object() == other.object();
        default: return *this == other;
    }
}

bool Value::operator==(const Value& other) const { return equalAt(*this, other, 0); }

// ---- objects

std::string Object::description() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the raw type name when demangling fails.
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts null.
    std::free(demangled);
    char addr[32];
    std::snprintf(addr, sizeof addr, "%p", static_cast<const void*>(this));
    return "<" + name + ": " + addr + ">";
}

std::string Error::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription + "\"";
}

}  // namespace fnd
