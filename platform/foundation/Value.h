// Value: the platform's object model.
//
// Dictionaries and arrays are shared, mutable containers: a Value holds a reference to one, so two
// owners of a nested array hold one array, a mutable copy is shallow and a deep copy is explicit.
// Texts, numbers (integer, floating and boolean kept apart), null, dates and data are immutable.
// Dictionaries keep insertion order. Reading never throws: a missing key, an index out of range or
// a value of another type reads as absent, the way a message to nothing answers nothing.
//
// Values are not thread-safe; a container is used on one thread at a time (normally the main one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace fnd {

// Base of every platform or application object that can sit inside a Value (errors, blocks,
// images, screens...). Identity is the pointer.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    // What "%@" prints for the object.
    virtual std::string description() const;
};

// A block that can travel in a Value (a completion handler in a notification's user info).
template <class Signature>
class Block : public Object {
public:
    explicit Block(std::function<Signature> fn) : fn(std::move(fn)) {}
    std::function<Signature> fn;
};

enum class Kind { Absent, Null, Bool, Integer, Double, String, Date, Data, Array, Dictionary, Object };

class Value;
using Bytes = std::vector<std::uint8_t>;

class Value {
public:
    // Absent ("nil").
    Value() = default;
    Value(std::nullptr_t) {}

    // Immutable scalars.
    Value(bool b);
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>, int> = 0>
    Value(I i) : Value(static_cast<std::int64_t>(i), IntTag{}) {}
    Value(double d);
    Value(float f);   // a floating number that describes itself with a float's digits ("0.1")
    Value(const char* s);
    Value(std::string s);
    Value(std::string_view s);
    // Any object; a null pointer gives absent.
    Value(std::shared_ptr<Object> o);
    template <class T, std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>, int> = 0>
    Value(std::shared_ptr<T> o) : Value(std::static_pointer_cast<Object>(std::move(o))) {}

    static Value null();                        // the platform's null object (JSON null)
    static Value array();                       // a new, empty mutable array
    static Value array(std::vector<Value> items);
    static Value dictionary();                  // a new, empty mutable dictionary
    static Value dictionary(std::vector<std::pair<std::string, Value>> entries);
    static Value date(double secondsSince1970);
    static Value data(Bytes bytes);
    static Value data(std::string_view bytes);
    static Value integer(std::int64_t i) { return Value(i); }

    // Kind tests.
    Kind kind() const;
    bool isAbsent() const { return kind() == Kind::Absent; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isString() const { return kind() == Kind::String; }
    bool isNumber() const { auto k = kind(); return k == Kind::Bool || k == Kind::Integer || k == Kind::Double; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isData() const { return kind() == Kind::Data; }
    bool isObject() const { return kind() == Kind::Object; }
    // True for anything but absent (null included), as a test of an object pointer is.
    explicit operator bool() const { return !isAbsent(); }

    // Safe reads. Dictionary by key, array by index; anything else reads as absent.
    Value operator[](std::string_view key) const;
    Value operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    Value operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
    Value operator[](int index) const;
    Value operator[](std::size_t index) const;
    Value operator[](long index) const { return (*this)[static_cast<int>(index)]; }
    Value at(std::size_t index) const { return (*this)[index]; }
    Value firstObject() const;
    Value lastObject() const;
    // Elements of an array, or the count of a dictionary; 0 for anything else.
    std::size_t count() const;
    bool contains(std::string_view key) const;          // dictionary has the key
    bool containsObject(const Value& v) const;          // array holds an equal value
    long indexOfObject(const Value& v) const;           // -1 when not found
    std::vector<std::string> keys() const;              // in insertion order
    // Snapshots, safe to iterate while the container changes.
    std::vector<Value> elements() const;
    std::vector<std::pair<std::string, Value>> entries() const;

    // The text of a string, or "" for anything else.
    const std::string& str() const;
    // The text if a string, the description if a number, else "".
    std::string stringValue() const;
    // The bytes of data, or empty.
    const Bytes& bytes() const;
    double dateValue() const;                           // seconds since 1970 of a date, else 0
    std::shared_ptr<Object> object() const;             // the object of an Object value, else null
    template <class T>
    std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // The platform's conversions of a text or a number; 0 / false for anything else.
    int intValue() const;
    long integerValue() const;
    long long longLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

    // What "%@" prints: texts as they are, numbers as their description ("12", "12.5", "1" for
    // YES), null as "<null>", absent as "(null)", containers in the platform's property-list style.
    std::string description() const;

    // Mutation of dictionaries and arrays (no effect on other kinds). Setting absent removes.
    void set(std::string_view key, Value v) const;
    void remove(std::string_view key) const;
    void append(Value v) const;
    void appendAll(const Value& otherArray) const;
    void insert(Value v, std::size_t index) const;      // index clamped to count
    void removeAt(std::size_t index) const;
    void replaceAt(std::size_t index, Value v) const;
    void removeObject(const Value& v) const;            // every equal element
    void removeAll() const;
    void addEntries(const Value& otherDictionary) const; // overwrite existing keys in place
    void reserve(std::size_t capacity) const;           // room for that many elements or entries

    // Copies. A mutable copy is a new container holding the same elements (shallow); a deep copy
    // copies nested containers too. Scalars copy as themselves.
    Value mutableCopy() const;
    Value deepCopy() const;

    // Identity (same container or object; equal scalars count as identical).
    bool sameAs(const Value& other) const;
    // Equality of contents, as the platform's isEqual: numbers by numeric value, containers deep.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    struct Impl;

private:
    struct IntTag {};
    Value(std::int64_t i, IntTag);
    explicit Value(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

// Error with domain, code and description (the platform's error object); it can travel in a Value.
class Error : public Object {
public:
    Error(std::string domain, long code, std::string description, Value userInfo = {})
        : domain(std::move(domain)), code(code), localizedDescription(std::move(description)),
          userInfo(std::move(userInfo)) {}
    std::string description() const override;   // "Error Domain=%@ Code=%ld \"%@\""
    std::string domain;
    long code;
    std::string localizedDescription;
    Value userInfo;
};
using ErrorRef = std::shared_ptr<Error>;
inline ErrorRef makeError(std::string domain, long code, std::string description, Value userInfo = {}) {
    return std::make_shared<Error>(std::move(domain), code, std::move(description), std::move(userInfo));
}

}  // namespace fnd
