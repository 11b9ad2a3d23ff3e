/*
 * Checks fnd::Value, one type that holds numbers, text, dates, bytes, containers and objects, and
 * that answers a wrong or missing read with a default. Conversions and equality run as tables of
 * cases, while the container tests apply a sequence of edits in which later expectations build on
 * earlier ones, so reordering lines changes the expected contents. Copies of a Value refer to the
 * same container, so several tests edit through one handle and read through another. The tests
 * share no state with one another.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace fnd {
namespace {

// Each row gives one value and the result of every conversion, so a changed rule shows up against
// all the kinds at once.
TEST(Value, ConversionsOfEveryKind) {
    struct Case {
        Value v;
        int i;
        long long ll;
        double d;
        bool b;
        // Differs from the description where there is no plain text form: an absent value gives ""
        // here but "(null)" there.
        const char* stringValue;
        const char* description;
    };
    // A wide integer keeps its low 32 bits in intValue(): 5000000000 - 4294967296 = 705032704. A
    // double is clamped instead, so 1e30 gives INT_MAX, NAN gives 0 and -3.9 is cut towards zero
    // to -3. Text is read as a leading number after any spaces, so "  12abc" is 12 and "yes" is 0.
    const Case cases[] = {
        {Value(), 0, 0, 0, false, "", "(null)"},
        {Value::null(), 0, 0, 0, false, "", "<null>"},
        {Value(true), 1, 1, 1, true, "1", "1"},
        {Value(false), 0, 0, 0, false, "0", "0"},
        {Value(42), 42, 42, 42, true, "42", "42"},
        {Value(-7L), -7, -7, -7, true, "-7", "-7"},
        {Value(5000000000LL), 705032704, 5000000000LL, 5e9, true, "5000000000", "5000000000"},
        {Value(12.0), 12, 12, 12, true, "12", "12"},
        {Value(-3.9), -3, -3, -3.9, true, "-3.9", "-3.9"},
        {Value(0.1), 0, 0, 0.1, true, "0.1", "0.1"},
        {Value(0.1f), 0, 0, static_cast<double>(0.1f), true, "0.1", "0.1"},
        {Value(1e30), INT_MAX, LLONG_MAX, 1e30, true, "1e+30", "1e+30"},
        {Value(NAN), 0, 0, NAN, true, "nan", "nan"},
        {Value("  12abc"), 12, 12, 12, true, "  12abc", "  12abc"},
        {Value("yes"), 0, 0, 0, true, "yes", "yes"},
        {Value(std::string("2.5")), 2, 2, 2.5, true, "2.5", "2.5"},
        {Value::array({1}), 0, 0, 0, false, "", "(\n    1\n)"},
        {Value::date(0), 0, 0, 0, false, "", "1970-01-01 00:00:00 +0000"},
        {Value::data(std::string_view("abcde")), 0, 0, 0, false, "", "<61626364 65>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.v.intValue(), c.i);
        EXPECT_EQ(c.v.longLongValue(), c.ll);
        // NaN is unequal to itself, so an equality check would fail even on the right result.
        if (std::isnan(c.d)) EXPECT_TRUE(std::isnan(c.v.doubleValue()));
        else EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.d);
        // Truth does not follow from intValue(): 0.1, NAN and "yes" all convert to the integer 0
        // yet are true, while "0" printed from false stays false.
        EXPECT_EQ(c.v.boolValue(), c.b);
        EXPECT_EQ(c.v.stringValue(), c.stringValue);
        EXPECT_EQ(c.v.description(), c.description);
    }
    // Null pointers become absent on construction, not empty text or an object holding nothing.
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).kind(), Kind::Absent);
    EXPECT_EQ(Value(std::shared_ptr<Object>()).kind(), Kind::Absent);
    // The kind comes from the argument's C++ type: 1.0 stays a double although it is whole, and
    // true does not become the integer 1.
    EXPECT_TRUE(Value(1.0).isDouble());
    EXPECT_TRUE(Value(1).isInteger());
    EXPECT_TRUE(Value(true).isBool());
}

TEST(Value, SafeReadsOnAnything) {
    // The dictionary whose "response" is a text makes the first lookup succeed and the second one
    // fall on a non-container.
    const Value receivers[] = {
        Value(), Value::null(), Value(200), Value("response"), Value::array({Value::dictionary()}),
        Value::dictionary({{"response", "text"}}), Value::dictionary({{"other", 1}}), Value::data(Bytes{1}),
    };
    for (const auto& r : receivers) {
        SCOPED_TRACE(r.description());
        // A failed lookup returns an absent Value, which can itself be indexed, so a chain needs
        // no check between its steps.
        Value code = r["response"]["statuscode"];
        EXPECT_TRUE(code.isAbsent());
        EXPECT_EQ(code.intValue(), 0);
        EXPECT_EQ(r[5].kind(), Kind::Absent);
        EXPECT_EQ(r[-1].kind(), Kind::Absent);
        EXPECT_EQ(r["x"][0]["y"].str(), "");
        EXPECT_TRUE(code.bytes().empty());
        EXPECT_FALSE(code.object());
        EXPECT_EQ(code.count(), 0u);
        // These compile on a const reference because they change the container referred to, not
        // the handle. They come last in the loop since they do alter the dictionaries and the
        // array.
        r.set("k", 1);           // no effect on non-dictionaries, nor a crash
        r.append(1);
    }
    Value reply = Value::dictionary({{"response", Value::dictionary({{"statuscode", 200}})}});
    EXPECT_EQ(reply["response"]["statuscode"].intValue(), 200);
    EXPECT_TRUE(Value::null());  // null is an object, unlike absent
    EXPECT_FALSE(Value());
}

TEST(Value, ContainersAreSharedCopiesAreExplicit) {
    Value items = Value::array({1, 2});
    Value a = Value::dictionary({{"items", items}});
    Value b = Value::dictionary({{"items", items}});
    // The append goes through the temporary that a["items"] returns and still reaches the stored
    // array, which becomes 1, 2, 3.
    a["items"].append(3);
    EXPECT_EQ(b["items"].count(), 3u);  // one array, two owners
    EXPECT_TRUE(a["items"].sameAs(b["items"]));

    Value alias = a;  // copying a Value copies the reference
    alias.set("x", "y");
    EXPECT_EQ(a["x"].str(), "y");

    // Only the outer dictionary is duplicated, so a new key stays out of `a` while an edit to a
    // nested container would show in both.
    Value shallow = a.mutableCopy();
    shallow.set("only", 1);
    EXPECT_FALSE(a.contains("only"));
    EXPECT_TRUE(shallow["items"].sameAs(items));  // elements are shared

    // Nested containers are duplicated too: the copy's array grows to 4 elements while the
    // original stays at 3.
    Value deep = a.deepCopy();
    deep["items"].append(4);
    EXPECT_EQ(items.count(), 3u);
    EXPECT_FALSE(deep["items"].sameAs(items));
    EXPECT_EQ(deep["items"].count(), 4u);

    // For containers, == compares contents and sameAs() compares identity.
    EXPECT_TRUE(a == a.deepCopy());
    EXPECT_FALSE(a.sameAs(a.deepCopy()));
    EXPECT_TRUE(Value("s").sameAs(Value("s")));   // equal scalars count as identical
    EXPECT_TRUE(Value(1).mutableCopy().sameAs(Value(1)));
}

TEST(Value, Equality) {
    struct Case {
        Value a, b;
        bool equal;
    };
    // Integers and doubles compare exactly, not by converting to double. 9007199254740993 is 2^53
    // + 1 and would round to 9007199254740992, and LLONG_MAX would round up to 2^63, making both
    // pairs falsely equal. Element order matters in arrays but not in dictionaries.
    const Case cases[] = {
        {Value(1), Value(1.0), true},
        {Value(true), Value(1), true},
        {Value(false), Value(0.0), true},
        {Value(0.5), Value(0), false},
        {Value("1"), Value(1), false},
        {Value(9007199254740993LL), Value(9007199254740992.0), false},
        {Value(LLONG_MAX), Value(9223372036854775808.0), false},
        {Value(NAN), Value(NAN), false},
        {Value::null(), Value::null(), true},
        {Value(), Value::null(), false},
        {Value(), Value(), true},
        {Value::date(5), Value::date(5), true},
        {Value::data(std::string_view("ab")), Value::data(Bytes{'a', 'b'}), true},
        {Value::array({1, "a"}), Value::array({1.0, "a"}), true},
        {Value::array({1, 2}), Value::array({2, 1}), false},
        {Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2}, {"a", 1}}), true},
        {Value::dictionary({{"a", 1}}), Value::dictionary({{"a", 1}, {"b", 2}}), false},
        {Value::dictionary({{"a", Value::array()}}), Value::dictionary({{"a", Value::dictionary()}}), false},
    };
    // Both directions are checked because mixed kinds, such as an integer against a double, must
    // compare the same whichever side they are on.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.description() << " vs " << c.b.description();
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.description() << " vs " << c.a.description();
    }
    // Plain objects are equal only when both values hold the same instance.
    auto obj = std::make_shared<Object>();
    EXPECT_TRUE(Value(obj) == Value(obj));
    EXPECT_FALSE(Value(obj) == Value(std::make_shared<Object>()));
}

TEST(Value, DictionaryKeepsOrderAndFindsKeysAtAnySize) {
    // The same edits must give the same order and lookups at each size. With n = 3, k0 is removed
    // and set again and k2 is removed, leaving k1, k0.
    for (int n : {3, 40, 2000}) {
        SCOPED_TRACE(n);
        Value d = Value::dictionary();
        for (int i = 0; i < n; ++i) d.set("k" + std::to_string(i), i);
        d.set("k1", "again");  // replaced in place
        for (int i = 0; i < n; i += 3) d.remove("k" + std::to_string(i));
        d.set("k0", "back");   // a removed key comes back at the end
        d.set("k2", Value());  // setting absent removes
        std::vector<std::string> want;
        for (int i = 1; i < n; ++i)
            if (i % 3 != 0 && i != 2) want.push_back("k" + std::to_string(i));
        want.push_back("k0");
        EXPECT_EQ(d.keys(), want);
        EXPECT_EQ(d.count(), want.size());
        EXPECT_EQ(d["k1"].str(), "again");
        EXPECT_EQ(d["k0"].str(), "back");
        // Starts past the keys edited by hand above, whose values or presence no longer follow
        // from their number; with n = 3 it does not run.
        for (int i = 4; i < n; ++i) {
            bool present = i % 3 != 0;
            // ASSERT ends the test at the first wrong key, so a broken lookup does not report
            // itself up to 2000 times.
            ASSERT_EQ(d.contains("k" + std::to_string(i)), present) << i;
            if (present) ASSERT_EQ(d["k" + std::to_string(i)].intValue(), i);
        }
        EXPECT_FALSE(d.contains("k2"));
        EXPECT_FALSE(d.contains(""));

        Value copy = d.mutableCopy();
        copy.set("new", 1);
        EXPECT_EQ(copy["k1"].str(), "again");
        EXPECT_EQ(copy["new"].intValue(), 1);
        // Clearing must also forget the keys for lookup, and the dictionary must accept them again
        // afterwards.
        d.removeAll();
        EXPECT_EQ(d.count(), 0u);
        EXPECT_FALSE(d.contains("k1"));
        d.set("k1", 1);
        EXPECT_EQ(d["k1"].intValue(), 1);
    }
    // A repeated key keeps its first position and takes the last value, so "a" stays ahead of "b"
    // and holds 3.
    Value d = Value::dictionary({{"a", 1}, {"b", 2}, {"a", 3}});
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d["a"].intValue(), 3);
    d.addEntries(Value::dictionary({{"b", 20}, {"c", 30}}));
    EXPECT_EQ(d.description(), "{\n    a = 3;\n    b = 20;\n    c = 30;\n}");
}

TEST(Value, ArrayMutation) {
    Value a = Value::array({1, 2, 3});
    a.append(Value());             // absent is never stored
    // insert() takes the value first, but replaceAt() takes the index first. The array goes from
    // 1, 2, 3 to 0, 1, 2, 3, then gains 9 at the end; removeAt(100) is out of range and changes
    // nothing, and index 1 becomes "one".
    a.insert(0, 0);
    a.insert(9, 100);              // clamped to the end
    a.removeAt(100);
    a.replaceAt(1, "one");
    EXPECT_EQ(a, Value::array({0, "one", 2, 3, 9}));
    a.appendAll(a);                // a snapshot of itself
    EXPECT_EQ(a.count(), 10u);
    // Matching uses ==, so the double 2.0 removes both integer 2s, one from each half of the
    // doubled array.
    a.removeObject(Value(2.0));    // every equal element
    EXPECT_EQ(a.indexOfObject(2), -1);
    EXPECT_EQ(a.indexOfObject("one"), 1);
    EXPECT_TRUE(a.containsObject(9));
    EXPECT_EQ(a.firstObject().intValue(), 0);
    EXPECT_EQ(a.lastObject().intValue(), 9);
    a.removeObject(a[0]);
    EXPECT_EQ(a.firstObject().str(), "one");
    a.removeAll();
    EXPECT_TRUE(a.firstObject().isAbsent());
    EXPECT_TRUE(a.lastObject().isAbsent());
}

TEST(Value, DescriptionInPropertyListStyle) {
    // Texts inside a container are quoted unless made of plain characters such as letters, digits,
    // '.', '_' and '$'. The minus sign therefore puts the number -2 in quotes, while 1.5 stays
    // bare.
    Value v = Value::dictionary({
        {"key", "value"},
        {"key two", "a b"},
        {"num", 1.5},
        {"negative", -2},
        {"bytes", Value::data(std::string_view("ab"))},
        {"flag", true},
        {"none", Value::null()},
        {"quote", "say \"hi\"\n"},
        {"empty", ""},
        {"list", Value::array({1, Value::dictionary({{"x.y_$", "z"}}), Value::array()})},
    });
    // A nested container indents its own opening bracket even after other text. That gives four
    // extra spaces after "list = ", and 8 + 8 = 16 spaces before the brace inside the list.
    EXPECT_EQ(v.description(),
              "{\n"
              "    key = value;\n"
              "    \"key two\" = \"a b\";\n"
              "    num = 1.5;\n"
              "    negative = \"-2\";\n"
              "    bytes = <6162>;\n"
              "    flag = 1;\n"
              "    none = \"<null>\";\n"
              "    quote = \"say \\\"hi\\\"\\n\";\n"
              "    empty = \"\";\n"
              "    list =     (\n"
              "        1,\n"
              "                {\n"
              "            x.y_$ = z;\n"
              "        },\n"
              "                (\n"
              "        )\n"
              "    );\n"
              "}");
    EXPECT_EQ(Value("a b").description(), "a b");  // a text alone is not quoted
}

TEST(Value, ObjectsAndErrors) {
    auto err = makeError("NSURLErrorDomain", -1001, "The request timed out.");
    Value v(err);
    EXPECT_TRUE(v.isObject());
    // Returns the very object that was wrapped; asking for another type gives a null pointer.
    EXPECT_EQ(v.objectAs<Error>(), err);
    EXPECT_FALSE(v.objectAs<Block<void()>>());
    EXPECT_EQ(v.description(), "Error Domain=NSURLErrorDomain Code=-1001 \"The request timed out.\"");
    int calls = 0;
    Value block(std::make_shared<Block<void()>>([&] { ++calls; }));
    block.objectAs<Block<void()>>()->fn();
    EXPECT_EQ(calls, 1);
    // rfind() from position 0 tests for a prefix; the address after it differs from run to run.
    EXPECT_EQ(Value(std::make_shared<Object>()).description().rfind("<fnd::Object: 0x", 0), 0u);
}

TEST(Value, CyclesDoNotRecurseForever) {
    Value a = Value::array();
    // The array now contains itself, so printing, comparing and deep copying must each stop by
    // themselves.
    a.append(a);
    EXPECT_FALSE(a.description().empty());
    EXPECT_TRUE(a == a);
    Value copy = a.deepCopy();
    EXPECT_EQ(copy.count(), 1u);
    a.removeAll();  // break the cycle so nothing leaks
    Value inner = copy;
    // Takes the copy apart level by level, whether it is a cycle or a long nest. The limit of 5000
    // bounds the loop.
    for (int i = 0; i < 5000 && inner.isArray() && inner.count(); ++i) {
        // The element is fetched before removeAll(), which would otherwise drop the only way to
        // the next level.
        Value next = inner[0];
        inner.removeAll();
        inner = next;
    }
}

}  // namespace
}  // namespace fnd
