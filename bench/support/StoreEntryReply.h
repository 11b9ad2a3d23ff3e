// A generated store-entry reply, as the in-store backend answers onEntry: the envelope
// {"response": {...}} with the session, the store and customer records, the notifications, the
// store configuration (zones, buttons, zone extras, links, shopping cart, device-wall tabs and
// filters), the welcome banner, the home's card rows and its action buttons.
//
// The configuration is a fixed size; card rows are added until the text reaches the size asked
// for. The same size always gives the same text.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// The compact JSON text, at least `minimumBytes` long (and at most one card row longer).
std::string storeEntryReply(std::size_t minimumBytes);

}  // namespace bench
