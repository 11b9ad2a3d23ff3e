// The platform's reading of an HTML fragment as plain text, as its HTML text import gives it:
// character entities (named and numeric) decoded, markup dropped, runs of white space read as one
// space, line breaks for <br> and between block elements, no text from scripts or styles.
//
// Pure and safe from any thread; malformed markup never throws. The parser's work grows with the
// square of the nesting depth, so only the first kMaxTags tags of a text are read: what follows
// them is left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// Some reasonable limit: far above any product text, far below what stalls the parser.
constexpr std::size_t kMaxTags = 8192;

std::string plainTextFromHTML(std::string_view html);

}  // namespace ui
