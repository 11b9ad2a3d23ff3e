/*
 * Checks SHA-256, hex and Base64 against fixed expected texts, then sends Base64 back through the
 * decoder. The decoder's result tests false on refusal, which keeps refused input apart from an
 * empty text that decodes to no bytes.
 */
#include "platform/foundation/Crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace fnd::crypto {
namespace {

TEST(Crypto, Sha256KnownVectors) {
    struct Case { std::string input; const char* digest; };
    // The 56-byte input spills its padding into a second 64-byte block, as the marker byte and
    // 8-byte length no longer fit; the million letters run through many blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        auto digest = sha256(c.input);
        EXPECT_EQ(digest.size(), 32u);
        EXPECT_EQ(hexString(digest), c.digest);
    }
    // Bytes and text overloads agree, embedded NUL included.
    EXPECT_EQ(sha256(Bytes{0x00, 0xff}), sha256(std::string("\0\xff", 2)));
    // A fixed digest as well, since two overloads could agree on the same wrong answer.
    EXPECT_EQ(hexString(sha256(Bytes{0x00, 0xff})), "06eb7d6a69ee19e5fbdf749018d3d2abfa04bcbd1365db312eb86dc7169389b8");
}

TEST(Crypto, HexString) {
    Bytes bytes = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(hexString(bytes), "000fa5ff");
    // Passing false selects upper-case digits.
    EXPECT_EQ(hexString(bytes, false), "000FA5FF");
    EXPECT_EQ(hexString(Bytes{}), "");
}

TEST(Crypto, Base64RoundTrip) {
    struct Case { std::string bytes; const char* text; };
    // A null text means only the round trip and the absence of line breaks are checked. The bytes
    // 00 FB FF split into the six-bit values 0, 15, 47 and 63, giving "APv/", which covers both an
    // embedded NUL and the slash.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xfb\xff", 3), "APv/"},
        {std::string(100, 'x'), nullptr},   // long input: no line breaks
    };
    for (const auto& c : cases) {
        std::string text = base64Encode(c.bytes);
        if (c.text) EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        auto back = base64Decode(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(std::string(back->begin(), back->end()), c.bytes);
    }
}

TEST(Crypto, Base64RefusesWhatIsNotBase64) {
    // Decoding is strict: missing, misplaced or surplus padding, data after padding, white space,
    // the URL-safe "-" and "_", and non-ASCII bytes are each refused, not skipped.
    for (const char* text : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Z=g=", "Zm9v\n", "Zm 9v", "Zm9-",
                             "Zm9_", "Zm9v*A==", "\xC3\xA9\xC3\xA9"}) {
        EXPECT_FALSE(base64Decode(text)) << text;
    }
}

}  // namespace
}  // namespace fnd::crypto
