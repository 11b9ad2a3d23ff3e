/*
 * Round-trips a dictionary through the keyed archive and then feeds the reader damaged or foreign
 * bytes. Failure is reported in the result itself: reading gives an absent Value, and archiving
 * something unsupported gives empty bytes. The root key given when archiving must be given again
 * when reading.
 */
#include "platform/foundation/KeyedArchive.h"

#include <gtest/gtest.h>

#include <string>

namespace fnd {
namespace {

Value storeInfo() {
    // The entries are awkward on purpose: a key spelled "$class" must come back as plain data, and
    // an empty string must stay present.
    return Value::dictionary({
        {"uuid", Value("9F1C-44")},
        {"$class", Value("looks like a tag")},
        {"unicode", Value("\u00fcber \u2713")},
        {"empty", Value("")},
    });
}

TEST(KeyedArchive, RoundTripsUnderItsRootKey) {
    Bytes bytes = archive::archivedDataWithRootObject("Store_Info", storeInfo());
    ASSERT_FALSE(bytes.empty());
    Value back = archive::unarchiveObjectWithData(bytes, "Store_Info");
    EXPECT_EQ(back, storeInfo());
    EXPECT_EQ(back.keys(), storeInfo().keys());
    EXPECT_TRUE(archive::unarchiveObjectWithData(bytes, "Other").isAbsent());
    EXPECT_TRUE(archive::unarchiveObjectWithData(bytes, "").isAbsent());
}

TEST(KeyedArchive, MalformedBytesReadAsAbsent) {
    const Bytes good = archive::archivedDataWithRootObject("Store_Info", storeInfo());
    // Every truncation of a good archive, and a few foreign byte strings.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // n stops one short of the full size, so the cuts run from no bytes at all to a single
        // missing byte.
        Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_TRUE(archive::unarchiveObjectWithData(cut, "Store_Info").isAbsent()) << n;
    }
    // The length 4 is needed because a string built from the bare literal would end at its first
    // NUL. The thousand open brackets try deep nesting that is never closed.
    for (const std::string& text : {std::string("{\"root\":\"Store_Info\",\"object\":{}}"), std::string("bplist00\xd1\x01\x02"),
                             std::string("\0\0\0\0", 4), std::string(1000, '[')}) {
        Bytes bytes(text.begin(), text.end());
        EXPECT_TRUE(archive::unarchiveObjectWithData(bytes, "Store_Info").isAbsent()) << text;
    }
    Bytes flipped = good;
    // Flipping one bit keeps the length, so the damage can't be noticed by size alone.
    flipped[flipped.size() / 2] ^= 0x80;
    EXPECT_TRUE(archive::unarchiveObjectWithData(flipped, "Store_Info").isAbsent());
}

TEST(KeyedArchive, RefusesWhatIsNotAPropertyList) {
    EXPECT_TRUE(archive::archivedDataWithRootObject("Store_Info", Value()).empty());
    // One null inside the dictionary refuses the whole archive; the entry is not silently dropped.
    EXPECT_TRUE(archive::archivedDataWithRootObject("Store_Info", Value::dictionary({{"n", Value::null()}})).empty());
}

}  // namespace
}  // namespace fnd
