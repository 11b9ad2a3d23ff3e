#include "platform/ui/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace ui {

namespace {

const char* const kSystemFont = ".SystemFont-Regular";
const char* const kBoldSystemFont = ".SystemFont-Bold";
const char* const kItalicSystemFont = ".SystemFont-Italic";

// Decodes one code point at `i`, advancing `i`; invalid bytes decode as U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// Advance in sixteenths of an em.
int advanceSixteenths(char32_t c) {
    if (c < 0x80) {
        if (std::strchr(" iljI.,:;!|'`", static_cast<int>(c)) && c != 0) return 4;
        if (std::strchr("ftr()[]{}/\\-\"", static_cast<int>(c)) && c != 0) return 5;
        if (std::strchr("mwMW@%&", static_cast<int>(c)) && c != 0) return 13;
        if (c >= 'A' && c <= 'Z') return 10;
        if (c >= '0' && c <= '9') return 9;
        if (c < 0x20) return 0;
        return 8;
    }
    bool eastAsian = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                     (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                     (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x1F300 && c <= 0x1FAFF);
    return eastAsian ? 16 : 9;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

bool fits(std::string_view s, const Font& font, double width) {
    return lineWidth(s, font) <= width + 1e-9;
}

// Breaks a word that is wider than the line by characters; every piece but the last is full.
void breakByCharacters(std::string_view word, const Font& font, double width, std::vector<std::string>& out,
                       std::string& rest) {
    std::string piece;
    std::size_t i = 0;
    while (i < word.size()) {
        std::size_t j = i;
        nextCodePoint(word, j);
        std::string candidate = piece + std::string(word.substr(i, j - i));
        if (!piece.empty() && !fits(candidate, font, width)) {
            out.push_back(piece);
            piece = std::string(word.substr(i, j - i));
        } else {
            piece = candidate;
        }
        i = j;
    }
    rest = piece;
}

void wrapParagraph(const std::string& para, const Font& font, double width, LineBreakMode mode,
                   std::vector<std::string>& out) {
    if (para.empty() || fits(para, font, width)) {
        out.push_back(para);
        return;
    }
    if (mode == LineBreakMode::CharWrap) {
        std::string rest;
        breakByCharacters(para, font, width, out, rest);
        out.push_back(rest);
        return;
    }
    std::string line;
    std::size_t start = 0;
    while (start <= para.size()) {
        std::size_t end = para.find(' ', start);
        if (end == std::string::npos) end = para.size();
        std::string word = para.substr(start, end - start);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (fits(candidate, font, width)) {
            line = candidate;
        } else {
            if (!line.empty()) out.push_back(line);
            line.clear();
            if (fits(word, font, width)) {
                line = word;
            } else {
                breakByCharacters(word, font, width, out, line);
            }
        }
        start = end + 1;
    }
    out.push_back(line);
}

// The line cut so that it and a trailing "..." fit the width.
std::string ellipsize(const std::string& line, const Font& font, double width) {
    std::string kept;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = i;
        nextCodePoint(line, j);
        std::string candidate = kept + line.substr(i, j - i);
        if (!fits(candidate + "...", font, width)) break;
        kept = candidate;
        i = j;
    }
    return kept + "...";
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
           mode == LineBreakMode::TruncateMiddle;
}

}  // namespace

FontRef Font::fontWithName(const std::string& name, double size) {
    if (name.empty() || !(size > 0)) return nullptr;
    return std::make_shared<Font>(name, size);
}
FontRef Font::systemFontOfSize(double size) { return fontWithName(kSystemFont, size); }
FontRef Font::boldSystemFontOfSize(double size) { return fontWithName(kBoldSystemFont, size); }
FontRef Font::italicSystemFontOfSize(double size) { return fontWithName(kItalicSystemFont, size); }

FontRef Font::fontWithSize(double size) const { return fontWithName(fontName, size); }

bool Font::isBold() const {
    std::string lower;
    for (char c : fontName) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("bold") != std::string::npos || lower.find("heavy") != std::string::npos ||
           lower.find("black") != std::string::npos;
}

std::string Font::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %gpt", pointSize);
    return fontName + buf;
}

double lineWidth(std::string_view text, const Font& font) {
    long sixteenths = 0;
    for (std::size_t i = 0; i < text.size();) sixteenths += advanceSixteenths(nextCodePoint(text, i));
    double em = static_cast<double>(sixteenths) / 16.0;
    if (font.isBold()) em = em * 17.0 / 16.0;
    return em * font.pointSize;
}

Size sizeWithFont(std::string_view text, const Font& font) {
    if (text.empty()) return {};
    double width = 0;
    auto lines = splitLines(text);
    for (const auto& l : lines) width = std::max(width, lineWidth(l, font));
    return {width, font.lineHeight() * static_cast<double>(lines.size())};
}

std::vector<std::string> wrapText(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                  int maxLines) {
    if (!(width > 0)) width = std::numeric_limits<double>::infinity();
    auto paragraphs = splitLines(text);
    if (maxLines == 1) {
        // A single line is not wrapped: it is clipped, or cut with "..." when the mode truncates.
        const std::string& first = paragraphs.front();
        bool more = paragraphs.size() > 1;
        if (truncates(mode) && (more || !fits(first, font, width))) return {ellipsize(first, font, width)};
        return {first};
    }
    std::vector<std::string> out;
    for (const auto& para : paragraphs) wrapParagraph(para, font, width, mode, out);
    if (maxLines > 0 && out.size() > static_cast<std::size_t>(maxLines)) {
        out.resize(maxLines);
        if (truncates(mode)) out.back() = ellipsize(out.back(), font, width);
    }
    return out;
}

Rect boundingRectWithSize(std::string_view text, Size size, const Font& font, LineBreakMode mode, int maxLines) {
    if (text.empty()) return {};
    auto lines = wrapText(text, font, size.width, mode, maxLines);
    double width = 0;
    for (const auto& l : lines) width = std::max(width, lineWidth(l, font));
    if (size.width > 0) width = std::min(width, size.width);   // a clipped single line
    return {0, 0, width, font.lineHeight() * static_cast<double>(lines.size())};
}

}  // namespace ui
