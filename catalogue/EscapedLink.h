// Links from product replies (a video's address, a device picture) as URL text: the characters a
// URL cannot carry are percent-escaped (UTF-8), and every valid "%XX" escape is kept as it is, so
// a link that is already escaped, or escaped again, stays the same link.
#pragma once

#include <string>
#include <string_view>

std::string escapedLink(std::string_view link);
