/*
 * Wraps OpenSSL's one-shot digest and Base64 block calls, and writes hexadecimal text by hand. The
 * overloads that take Bytes go through view() to the std::string_view ones, so the work is written
 * once. Nothing is kept between calls. Decoding checks the text before OpenSSL sees it.
 */
#include "platform/foundation/Crypto.h"

#include <openssl/evp.h>

#include <cstring>

namespace fnd::crypto {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Borrows the bytes without copying, so the view must not outlive them.
std::string_view view(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Bytes sha256(std::string_view bytes) {
    Bytes digest(32);
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    digest.resize(length);
    return digest;
}

Bytes sha256(const Bytes& bytes) { return sha256(view(bytes)); }

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    // EVP_EncodeBlock writes no line breaks, unlike the BIO filter.
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string base64Encode(const Bytes& bytes) { return base64Encode(view(bytes)); }

std::optional<Bytes> base64Decode(std::string_view text) {
    // EVP_DecodeBlock skips white space and ignores where "=" stands, so the text is checked first.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    // An "=" before the padding is rejected here. Zero is tested apart because strchr would find
    // the alphabet's terminator.
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (text[i] == '\0' || std::strchr(kBase64Alphabet, text[i]) == nullptr) return std::nullopt;
    Bytes out(text.size() / 4 * 3);
    if (text.empty()) return out;
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // OpenSSL counts padding as zero bytes: "TQ==" gives 3, less 2 leaves the one byte "M".
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

std::string hexString(std::string_view bytes, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Unsigned first, since a negative char would give a negative index: 0xE9 gives 14 and 9,
        // "e9".
        auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

std::string hexString(const Bytes& bytes, bool lowerCase) { return hexString(view(bytes), lowerCase); }

}  // namespace fnd::crypto
