/*
 * Parses JSON text into Value trees, writes trees back to text and checks both directions. The
 * tests cover number kinds, key order, compact and pretty layout, and the limits on nesting and
 * size of numbers. Failures show in two ways at once: the parser returns an absent Value and the
 * writer an empty string, and both fill the ErrorRef they were given.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fnd {
namespace {

TEST(Json, RoundTripsCompactText) {
    const char* texts[] = {
        R"({"a":1,"b":[true,null]})",
        R"({"z":"last","a":"first","m":{"n":[[],{}]}})",
        R"([-9223372036854775808,9223372036854775807,0.1,-2.5,1e+21,1e-07])",
        R"("just text")",
        "12",
        "null",
        R"(["caf\u00e9 \ud83d\ude00","tab\there","a\/b","q\"\\","\u0001"])",
    };
    for (const char* t : texts) {
        ErrorRef err;
        Value v = json::parse(t, &err);
        ASSERT_FALSE(err) << t;
        std::string out = json::write(v, false, &err);
        ASSERT_FALSE(err) << t;
        // The output need not equal the input text, since an escape may come back as the plain
        // character. So the value is compared instead, and then a second write has to repeat the
        // first exactly.
        EXPECT_EQ(json::parse(out), v) << out;
        EXPECT_EQ(json::write(json::parse(out)), out);
    }
    EXPECT_EQ(json::write(json::parse(R"(["caf\u00e9","a/b","\u0001\n"])")), "[\"caf\u00e9\",\"a\\/b\",\"\\u0001\\n\"]");
}

TEST(Json, NumbersKeepTheirKind) {
    Value v = json::parse(R"([1, -1, 1.0, 2.5e3, 18446744073709551615, 9223372036854775808, true, false, null])");
    ASSERT_EQ(v.count(), 9u);
    EXPECT_TRUE(v[0].isInteger());
    EXPECT_TRUE(v[1].isInteger());
    // A decimal point makes a double even when the value is whole, although it is written back as
    // plain 1.
    EXPECT_TRUE(v[2].isDouble());
    EXPECT_DOUBLE_EQ(v[3].doubleValue(), 2500);
    // 2^64 - 1 does not fit a signed 64-bit integer, so it becomes a double, as does 2^63 in the
    // next element.
    EXPECT_TRUE(v[4].isDouble());
    EXPECT_DOUBLE_EQ(v[4].doubleValue(), 18446744073709551615.0);
    EXPECT_TRUE(v[5].isDouble());
    EXPECT_TRUE(v[6].isBool());
    EXPECT_FALSE(v[7].boolValue());
    EXPECT_TRUE(v[8].isNull());
    EXPECT_EQ(json::write(v), "[1,-1,1,2500,1.8446744073709552e+19,9.223372036854776e+18,true,false,null]");
}

TEST(Json, LargeIntegralDoublesAreWrittenWithTheirExactDigits) {
    // Shortest digits would read back as an integer of another value.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {-92407323372036864.0, "[-92407323372036864]"},
        {9007199254740993.0, "[9007199254740992]"},
        {1e16, "[10000000000000000]"},
        {-0.0, "[-0]"},
    };
    // 2^53 + 1 has no double of its own, so the literal 9007199254740993.0 is already
    // 9007199254740992 before it is written.
    for (const Case& c : cases) {
        std::string out = json::write(Value::array({Value(c.value)}));
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(json::parse(out)[0].longLongValue(), static_cast<long long>(c.value)) << out;
    }
    // The shortest digits that identify this float are 1.2345679e8, which would read back as
    // 123456790.
    EXPECT_EQ(json::write(Value::array({Value(123456792.0f)})), "[123456792]");
}

TEST(Json, IntegersPast64BitsReadAsDoubles) {
    ErrorRef err;
    Value v = json::parse(R"({"id":100000000000000000000000000000,"s":"12345678901234567890123","n":[-99999999999999999999,1]})", &err);
    ASSERT_FALSE(err);
    EXPECT_TRUE(v["id"].isDouble());
    EXPECT_DOUBLE_EQ(v["id"].doubleValue(), 1e29);
    // Digits inside a string are text and keep their full length, however long.
    EXPECT_EQ(v["s"].str(), "12345678901234567890123");
    EXPECT_DOUBLE_EQ(v["n"][0].doubleValue(), -99999999999999999999.0);
    EXPECT_EQ(v["n"][1].intValue(), 1);
    // An oversized number elsewhere in the text does not hide a syntax error. err was still empty
    // here, so the next check proves that this call set it.
    EXPECT_TRUE(json::parse("[1.5x, 100000000000000000000]", &err).isAbsent());
    EXPECT_TRUE(err);
}

TEST(Json, ParsedContainersAreMutableAndOrdered) {
    Value v = json::parse(R"({"b":1,"a":{"list":[1]},"b":2})");
    // The repeated "b" keeps its first place in the order but takes the later value.
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(v["b"].intValue(), 2);  // a repeated key keeps the last value
    // The lookups reach into v's own containers, so the append shows when v is written.
    v["a"]["list"].append(2);
    v.set("c", "new");
    EXPECT_EQ(json::write(v), R"({"b":2,"a":{"list":[1,2]},"c":"new"})");
}

TEST(Json, MalformedInputIsAnError) {
    // Among these are an overlong encoding, an encoded surrogate, a lone surrogate escape, a
    // number too large for a double, and balanced brackets that nest 1025 deep. The explicit
    // length in the last one keeps its zero byte.
    const std::string cases[] = {
        "", "   ", "{", R"({"a":1)", "[1,2", R"({"a" 1})", "[1,]", "{} x", "nul", "'a'",
        "[\"\xFF\"]", "\"\xC0\xAF\"", "[\"\xED\xA0\x80\"]", R"(["\ud800"])", "[1e999]",
        "{\"a\":\"b\n\"}", R"({1:2})", std::string(100000, '['), std::string(1025, '[') + std::string(1025, ']'),
        std::string("[1,\0]", 5),
    };
    for (const auto& text : cases) {
        ErrorRef err;
        Value v = json::parse(text, &err);
        // The failure message is cut to 20 characters because one case is 100000 brackets long.
        EXPECT_TRUE(v.isAbsent()) << text.substr(0, 20);
        ASSERT_TRUE(err) << text.substr(0, 20);
        EXPECT_EQ(err->domain, "NSCocoaErrorDomain");
        EXPECT_EQ(err->code, 3840);
        EXPECT_FALSE(err->localizedDescription.empty());
    }
    // Just under the limit is fine.
    ErrorRef err;
    Value deep = json::parse(std::string(1000, '[') + std::string(1000, ']'), &err);
    EXPECT_FALSE(err);
    EXPECT_TRUE(deep[0][0][0].isArray());
    // 1000 opening and 1000 closing brackets, so the writer handles the same depth and drops no
    // level.
    EXPECT_EQ(json::write(deep).size(), 2000u);
    // A leading UTF-8 byte order mark is skipped.
    EXPECT_TRUE(json::parse("\xEF\xBB\xBF{\"a\":1}")["a"].isInteger());
}

TEST(Json, PrettyOutputInThePlatformStyle) {
    Value envelope = Value::dictionary({
        {"response", Value::dictionary({{"statuscode", 200}, {"items", Value::array({"a/b", 1.5})}})},
        {"empty", Value::array()},
        {"ok", true},
    });
    EXPECT_EQ(json::write(envelope, true),
              "{\n"
              "  \"response\" : {\n"
              "    \"statuscode\" : 200,\n"
              "    \"items\" : [\n"
              "      \"a\\/b\",\n"
              "      1.5\n"
              "    ]\n"
              "  },\n"
              "  \"empty\" : [],\n"
              "  \"ok\" : true\n"
              "}");
}

TEST(Json, UnwritableValuesGiveAnError) {
    // An absent Value is not the same as null, which can be written. The last two cases hide the
    // bad value inside a container, so the error has to come up from below.
    const Value cases[] = {
        Value(),
        Value::date(0),
        Value::data(Bytes{1}),
        Value(makeError("d", 1, "x")),
        Value(std::numeric_limits<double>::quiet_NaN()),
        Value::array({Value(std::numeric_limits<double>::infinity())}),
        Value::dictionary({{"when", Value::date(1)}}),
    };
    for (const auto& v : cases) {
        ErrorRef err;
        EXPECT_EQ(json::write(v, false, &err), "") << v.description();
        ASSERT_TRUE(err) << v.description();
        EXPECT_EQ(err->domain, "NSCocoaErrorDomain");
    }
    Value cycle = Value::array();
    // The array now contains itself, so the writer must give up with an error instead of
    // descending without end.
    cycle.append(cycle);
    ErrorRef err;
    EXPECT_EQ(json::write(cycle, false, &err), "");
    EXPECT_TRUE(err);
    // Emptying the array ends its hold on itself.
    cycle.removeAll();
    // The float is written with the shortest digits for a float. Widened to double first, it would
    // show as 0.10000000149011612.
    EXPECT_EQ(json::write(Value::array({0.1f, 0.1})), "[0.1,0.1]");
    // Broken UTF-8 in a text built from outside still writes valid JSON.
    EXPECT_EQ(json::write(Value(std::string("a\xFF"))), "\"a\uFFFD\"");
}

}  // namespace
}  // namespace fnd
