// Texts that go into scripts evaluated in the web view.
#pragma once

#include <string>
#include <string_view>

// The content of a script string literal (between single or double quotes) that reads back as
// `text`: backslash, both quotes, carriage return, line feed and the two Unicode line separators
// are escaped, so outside text cannot end the literal or the statement.
std::string scriptStringLiteralContent(std::string_view text);
