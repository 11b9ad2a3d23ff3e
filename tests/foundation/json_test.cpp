#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

namespace fnd {
namespace {

TEST(Json, ParsesAndWritesCompact) {
    ErrorRef err;
    Value v = json::parse(R"({"a":1,"b":[true,null],"c":"x/y","d":1.5})", &err);
    ASSERT_FALSE(err);
    EXPECT_EQ(json::write(v), R"({"a":1,"b":[true,null],"c":"x\/y","d":1.5})");
}

}  // namespace
}  // namespace fnd
