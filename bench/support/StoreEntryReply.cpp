/*
 * Builds a large JSON reply from fixed word tables and a seeded number generator, and returns it
 * as compact text. One generator object is passed by reference through the builders, so moving,
 * adding or dropping a draw alters the values drawn after it. The session, configuration and
 * buttons are assembled first around an empty card array. Rows of cards, each card holding product
 * items, are then appended until the running size reaches the requested minimum. A single function
 * turns values into text, both to measure the pieces and to produce the result.
 */
#include "bench/support/StoreEntryReply.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

namespace {

using fnd::Value;

// Entries are chosen by a draw taken modulo the table's length, so adding or removing one changes
// which entries the same draws select.
const char* const kDevices[] = {"Nova 12", "Nova 12 Max", "Kestrel X", "Kestrel X Fold", "Aster 5G", "Aster Mini",
                                "Lumen Tab 10", "Lumen Tab 12", "Harbor Watch 3", "Drift Phone 2"};
const char* const kAccessories[] = {"Clear Guard Case", "Rugged Shell", "30W Wall Charger", "MagDock Stand",
                                    "Harbor Buds", "Glass Screen Shield", "Braided USB-C Cable", "Car Vent Mount"};
const char* const kColours[] = {"#1B1B1F", "#E3E1DC", "#3A5A8C", "#B04A5A", "#6E8B5B", "#D9B44A"};
// Unlike the neighbouring tables this one is walked in order, and an entry's position gives the
// zone its type and its beacon numbers.
const char* const kZones[] = {"Welcome", "Phones", "Tablets", "Wearables", "Accessories", "Smart Home", "Trade-In",
                              "Pickup Counter", "Workshop Table"};
const char* const kHomeCards[] = {"promotions", "shopDevices", "deviceTradeIn", "storeLayoutMap", "workshop", "ispu",
                                  "appointment"};
// Every word must start with a lowercase ASCII letter, because sentence() capitalises the first
// one by arithmetic.
const char* const kWords[] = {"unlimited", "data", "plan", "upgrade", "today", "trade", "your", "old", "phone",
                              "save", "monthly", "credit", "store", "pickup", "protect", "screen", "fast",
                              "charging", "family", "lines", "eligible", "select", "devices", "in", "with", "the"};

// Deterministic on every machine: the engine's raw outputs are used, not a distribution.
class Source {
public:
    explicit Source(std::uint32_t seed) : engine_(seed) {}
    // The result lies in 0 to n - 1. n must not be 0, since the remainder would then be undefined.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
    // Taking the array by reference lets the compiler deduce N, so the range always matches the
    // table. The returned reference points into the table itself.
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) { return items[below(N)]; }
    // Words are drawn independently and may repeat. A count of 0 gives just the full stop.
    std::string sentence(int words) {
        std::string out;
        for (int i = 0; i < words; ++i) {
            if (i) out += ' ';
            out += pick(kWords);
        }
        // Shifts a lowercase ASCII letter to its capital, as 'd' to 'D'; any other first character
        // would be turned into something unrelated.
        if (!out.empty()) out[0] = static_cast<char>(out[0] - 'a' + 'A');
        return out + ".";
    }
    // Kept as a string so that leading zeros survive and the length is exactly n, as with the 12
    // digits of a upc.
    std::string digits(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += static_cast<char>('0' + below(10));
        return out;
    }
    // Draws whole cents from 999 to 120998, which gives prices from 9.99 to 1209.98.
    double price() { return static_cast<double>(below(120000) + 999) / 100.0; }

private:
    // The only state behind the draws. The builders take Source by reference because a copy would
    // replay the same numbers.
    std::mt19937 engine_;
};

// Puts kind and id into a fixed pattern without drawing, so it can be called anywhere without
// disturbing the sequence. Kind "zones" and id 99 end in "zones/99_300x300.jpg".
std::string imageUrl(const std::string& kind, std::size_t id) {
    return "https://images.orvane.example/instore/" + kind + "/" + std::to_string(id) + "_300x300.jpg";
}

// Wraps a single link in an array, with one to three generated SKUs of quantity 1.
Value linkaway(Source& s, const std::string& url, const std::string& title) {
    Value items = Value::array();
    // n is drawn once in the loop's initialiser. Drawing it in the condition would change the
    // bound on each pass and use up extra numbers.
    for (std::uint32_t i = 0, n = 1 + s.below(3); i < n; ++i)
        items.append(Value::dictionary({{"sku", "SKU" + s.digits(8)}, {"quantity", 1}}));
    return Value::array({Value::dictionary({{"url", url}, {"value", title}, {"items", items}})});
}

// The fields sit in a braced list, which is evaluated from left to right, so their order is also
// the order of the draws. The rating runs from 3.0 to 5.0, as 30 plus 0 to 20, over 10. The "\\n"
// in the description is a backslash followed by an n, not a line break.
Value productItem(Source& s, std::size_t id) {
    // True for two of the three possible draws; it selects both the name table and the image
    // folder.
    const bool device = s.below(3) != 0;
    std::string name = device ? s.pick(kDevices) : s.pick(kAccessories);
    Value colours = Value::array();
    // One to four colours, picked independently, so the same one can appear twice.
    for (std::uint32_t i = 0, n = 1 + s.below(4); i < n; ++i) colours.append(s.pick(kColours));
    // Drawn once ahead of the dictionary because two fields use it. The monthly price is a 24th of
    // it, cut down to whole cents: 100.00 gives 10000 / 24 = 416 cents, or 4.16.
    const double price = s.price();
    return Value::dictionary({
        {"displaytitle", name},
        {"displaysubtitle", s.below(4) == 0 ? Value::null() : Value(s.sentence(4))},
        {"displaydescription", s.sentence(12) + "\\n" + s.sentence(8)},
        {"imageurl", imageUrl(device ? "devices" : "accessories", id)},
        {"sku", "SKU" + s.digits(8)},
        {"upc", s.digits(12)},
        {"price", price},
        {"monthlyprice", static_cast<double>(static_cast<long>(price * 100 / 24)) / 100.0},
        {"rating", static_cast<double>(30 + s.below(21)) / 10.0},
        {"reviewcount", static_cast<int>(s.below(5000))},
        {"instock", s.below(5) != 0},
        {"colors", colours},
        {"linkaway", linkaway(s, "https://www.orvane.example/shop/" + std::to_string(id), "Shop now")},
    });
}

// pages is the number of product items in the content. When the link's draw is 1 its url is the
// plain word URL_Coverwell instead of a web address.
Value card(Source& s, const std::string& cardname, const std::string& cardtype, std::size_t id, int pages) {
    Value content = Value::array();
    // Each card owns a block of 16 product ids, so products of different cards stay distinct while
    // pages is at most 16; the callers here ask for six at most. Card 41 starts at product 656.
    for (int i = 0; i < pages; ++i) content.append(productItem(s, id * 16 + static_cast<std::size_t>(i)));
    return Value::dictionary({
        {"cardname", cardname},
        {"cardtype", cardtype},
        {"cardid", static_cast<int>(id)},
        {"displaytitle", s.sentence(3)},
        {"displaysubtitle", s.below(3) == 0 ? Value::null() : Value(s.sentence(5))},
        {"displaydescription", s.sentence(18)},
        {"imageurl", imageUrl("cards", id)},
        {"linkaway", linkaway(s, s.below(2) ? "URL_Coverwell" : "https://www.orvane.example/deals/" + std::to_string(id),
                              "See details")},
        {"content", content},
    });
}

// One row of the home: a banner row, or a row of one to three cards.
Value cardRow(Source& s, std::size_t row) {
    // Rows 0, 4, 8 and so on hold one banner card with three to six items. Card ids come in blocks
    // of 8 per row, so row 4 is card 32.
    if (row % 4 == 0)
        return Value::array({card(s, "In-Store Promo Banner", "banner", row * 8, 3 + static_cast<int>(s.below(4)))});
    Value cards = Value::array();
    // One to three cards, numbered from the row's block plus 1: row 5 can hold cards 41, 42 and
    // 43. Each has one to three items.
    for (std::uint32_t i = 0, n = 1 + s.below(3); i < n; ++i)
        cards.append(card(s, s.pick(kHomeCards), "carousel", row * 8 + i + 1, 1 + static_cast<int>(s.below(3))));
    return cards;
}

// Zone types count from "1" while image ids count from 0, so the first zone has type "1" and image
// 0.
Value zones(Source& s) {
    Value out = Value::array();
    std::size_t i = 0;
    for (const char* name : kZones) {
        Value beacons = Value::array();
        // A zone gets 4 to 12 beacons from its own block of 16 numbers, so no beacon belongs to
        // two zones. The first zone starts at 1, the second at 17.
        for (std::uint32_t b = 0, n = 4 + s.below(9); b < n; ++b) beacons.append(std::to_string(i * 16 + b + 1));
        out.append(Value::dictionary({{"type", std::to_string(i + 1)},
                                      {"name", name},
                                      {"beaconids", beacons},
                                      {"displaydescription", s.sentence(14)},
                                      {"imageurl", imageUrl("zones", i)}}));
        ++i;
    }
    // The closing entry stands apart from the numbered zones: its type is "99" and its beacon list
    // is empty.
    out.append(Value::dictionary({{"type", "99"}, {"name", "Store"}, {"beaconids", Value::array()},
                                  {"displaydescription", s.sentence(10)}, {"imageurl", imageUrl("zones", 99)}}));
    return out;
}

// The name serves as both type and title; only the search term contains a draw, one word added
// after the name.
Value tabs(Source& s, const std::vector<const char*>& names) {
    Value out = Value::array();
    for (const char* name : names)
        out.append(Value::dictionary({{"type", name}, {"tabtitle", name}, {"searchTerm", std::string(name) + " " + s.pick(kWords)}}));
    return out;
}

// Turns a fixed table of groups into nested dictionaries; only the values under each label are
// drawn.
Value filters(Source& s) {
    struct Group {
        const char* by;
        std::vector<const char*> labels;
    };
    const Group groups[] = {
        {"brand", {"Orvane", "Kestrel", "Aster", "Lumen", "Harbor", "Drift"}},
        {"price", {"Under $200", "$200 - $499", "$500 - $799", "$800 and up"}},
        {"os", {"Open OS", "Tile OS"}},
        {"color", {"Black", "White", "Blue", "Red", "Green", "Gold"}},
        {"storage", {"64 GB", "128 GB", "256 GB", "512 GB", "1 TB"}},
        {"condition", {"New", "Certified pre-owned"}},
    };
    Value out = Value::array();
    for (const Group& g : groups) {
        Value subitems = Value::array();
        for (const char* label : g.labels) {
            Value values = Value::array();
            // One to three values per label, each the label, a bar and four digits, in the form
            // "Black|0427".
            for (std::uint32_t i = 0, n = 1 + s.below(3); i < n; ++i) values.append(std::string(label) + "|" + s.digits(4));
            subitems.append(Value::dictionary({{"label", label}, {"values", values}}));
        }
        out.append(Value::dictionary({{"filterby", g.by}, {"subitems", subitems}}));
    }
    return out;
}

// Flags and counts are partly strings and partly real booleans, and a reader of the reply has to
// cope with both. The %@ marks in the links go out as they stand, since nothing here fills them
// in.
Value config(Source& s) {
    Value buttons = Value::array();
    const char* const types[][2] = {{"Home", "Home"}, {"Explore", "Explore"}, {"Search", "Search"},
                                    {"TalkToSpecialist", "Get help"}, {"ScanNPay", "Scan & pay"}};
    // Built before the dictionary below, so these draws come ahead of those for the zones although
    // the zones appear first in the text. A button is "false" only when the draw is 0, one case in
    // five.
    for (const auto& t : types)
        buttons.append(Value::dictionary({{"type", t[0]}, {"text", t[1]}, {"enabled", s.below(5) ? "true" : "false"}}));
    return Value::dictionary({
        {"app", Value::dictionary({{"launchapp", "true"}, {"shownotification", true}})},
        {"zones", zones(s)},
        {"buttons", buttons},
        {"zoneextras",
         Value::dictionary({{"startexplore", Value::dictionary({{"displaytitle", "Explore the store"},
                                                                {"displaysubtitle", s.sentence(5)},
                                                                {"displaydescription", s.sentence(16)}})},
                            {"notinzone", Value::dictionary({{"displaytitle", "Walk up to a display"},
                                                             {"displaysubtitle", s.sentence(5)},
                                                             {"displaydescription", s.sentence(16)},
                                                             {"imageurl", imageUrl("zones", 100)}})}})},
        {"links",
         Value::dictionary(
             {{"searchtypeaheadios",
               "https://search.orvane.example/typeahead?q=%@&storeid=%@&mdn=%@&rows=10&fl=name,sku,imageurl"},
              {"searchaccessoriesios",
               "https://search.orvane.example/accessories?q=%@&storeid=%@&mdn=%@&rows=24&sort=score%20desc"}})},
        {"shoppingcart", Value::dictionary({{"shoppingcartsize", "10"}, {"shoppingcartsizepersku", "3"}})},
        {"devicewalltabs",
         Value::dictionary({{"url", ""},
                            {"nrpp", "24"},
                            {"required", tabs(s, {"Phones", "Tablets", "Wearables", "Accessories"})},
                            {"optional", tabs(s, {"Deals", "Pre-owned", "Smart Home", "Hotspots", "Kids", "Gaming"})}})},
        {"devicewallfilters", Value::dictionary({{"required", filters(s)}})},
    });
}

// The fields depend on the action: "request" and "launchUrl" carry a field of the same name, while
// "message" carries a title and content.
Value homeButtons(Source& s) {
    return Value::array({
        Value::dictionary({{"id", "GetHelp"},
                           {"action", "request"},
                           {"request", Value::dictionary({{"cmd", "getHelp"}, {"queue", "instore"}})}}),
        Value::dictionary({{"id", "ISPU"}, {"action", "message"},
                           {"title", "Store pickup"}, {"content", s.sentence(14)}}),
        Value::dictionary({{"id", "ScanNPay"}, {"action", "message"},
                           {"title", "Scan and pay"}, {"content", s.sentence(14)}}),
        Value::dictionary({{"id", "TradeIn"}, {"action", "launchUrl"},
                           {"launchUrl", "https://www.orvane.example/trade-in?src=instore"}}),
        Value::dictionary({{"id", "Workshop"}, {"action", "launchUrl"},
                           {"launchUrl", "https://www.orvane.example/workshops?src=instore"}}),
    });
}

// Serialises the value, then copies the text while dropping the backslash in front of each escaped
// slash. Other escapes are left intact.
std::string compact(const Value& v) {
    // The backend does not escape "/"; our writer does, as the platform's does.
    std::string text = fnd::json::write(v);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape is consumed as a pair, so an escaped backslash is never mistaken for the start
        // of the next escape. For \\\/ the first pair is kept whole and the second becomes a bare
        // slash, giving \\/.
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] != '/') out += text[i];
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string storeEntryReply(std::size_t minimumBytes) {
    // The generator is local with a fixed seed, so one call cannot affect the text of another.
    Source s(20260317);
    // Placed in the response while still empty and filled by the loop further down. This relies on
    // the response and this variable referring to the same array; with a separate copy the rows
    // would not reach the text.
    Value cards = Value::array();
    Value response = Value::dictionary({
        {"cmd", "onEntry"},
        {"statuscode", "200"},
        {"statusmessage", "Success"},
        {"sessionid", "0F8E" + s.digits(20)},
        {"mdn", "5550142210"},
        {"store", Value::dictionary({{"storeid", "1712"},
                                     {"storename", "Orvane Store Riverside"},
                                     {"address", "1200 Harbor Avenue"},
                                     {"city", "Eastport"},
                                     {"state", "NJ"},
                                     {"zip", "07001"}})},
        {"customerinfo", Value::dictionary({{"firstname", "Dana"}, {"lastname", "Marsh"},
                                            {"emailid", "dana.marsh@mail.example"}})},
        {"notifications", Value::array({Value::dictionary({{"type", Value::array({"welcome", "promo"})},
                                                           {"text", "Welcome to Orvane Store Riverside!"},
                                                           {"delay", "0"}}),
                                        Value::dictionary({{"type", Value::array({"promo"})},
                                                           {"text", s.sentence(10)},
                                                           {"delay", 120}})})},
        {"config", config(s)},
        {"welcomebanner", Value::dictionary({{"text", "Hi Dana, welcome to our Riverside store"}})},
        {"cards", cards},
        {"ui", homeButtons(s)},
    });
    Value envelope = Value::dictionary({{"response", response}});
    // Rows are measured one at a time; the whole text is written once at the end.
    std::size_t size = compact(envelope).size();
    // If the reply without cards is already long enough, no row is added and the card list stays
    // empty. Otherwise row 0 comes first, which is a banner.
    for (std::size_t row = 0; size < minimumBytes; ++row) {
        Value r = cardRow(s, row);
        size += compact(r).size() + 1;
        cards.append(r);
    }
    return compact(envelope);
}

}  // namespace bench
