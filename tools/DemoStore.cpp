/*
 * Plays the servers of a demo store from two fixed tables, a catalogue and a list of zones. The
 * constructor turns the tables into ready JSON texts and pictures, then registers handlers on the
 * loopback servers, which mostly look a prepared text up by command, code or zone. Backend
 * commands, searches and gateway posts first take a queued failure for their target, if there is
 * one, before the ordinary reply. Handlers run on connection threads: the failures and the current
 * order are behind mutexes, while the prepared texts are written during construction and
 * afterwards just read. A checkout stores the total and tax that the payment after it reports, so
 * the two commands depend on their order.
 */
#include "tools/DemoStore.h"

#include "instore/BeaconManager.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

namespace tool {

namespace {

using testsupport::RecordedRequest;
using testsupport::Reply;

// One colour (SKU) of a product.
struct DemoSku {
    // Key of the product page ("sku:" in front) and of the price map, and the stem of the picture
    // names. It must be unique across the catalogue and fit in a URL path as it stands.
    const char* sku;
    const char* colour;
    // Written "#RRGGBB": rgbOf drops the first character and reads the rest as hexadecimal, and
    // the swatches of the product page send the text unchanged.
    const char* hex;
    // Nothing computes the three amounts from one another, so a change to one must be carried to
    // the others by hand: 699.99 less 50 is 649.99.
    const char* originalcost;
    const char* discount;
    // The price that is charged. std::stod reads it while the replies are built, so it has to
    // start with a digit: a currency sign in front would throw out of the constructor.
    const char* netprice;
    // Compared as text with "0", so exactly that spelling means out of stock.
    const char* stock;
};

// One row feeds the product page, the search listing, the pictures and, for a device, the device
// wall. `skus` must hold at least one colour, because front() is taken without a check; that first
// colour stands for the product wherever no particular one is asked for.
struct DemoProduct {
    const char* productId;   // looked up by code type 333
    const char* upc;         // by code type 222 (what a scan of its barcode gives)
    const char* name;
    // Sent as written, HTML entity included ("Sturdi &amp; Co"). For a wall device it is also the
    // value of the brand filter, so it has to equal one of the brand values in kStoreEntry's
    // devicewallfilters.
    const char* maker;
    // Text for the product records, but std::stod reads it for the wall devices, so it must be a
    // plain number there.
    const char* rating;
    std::vector<DemoSku> skus;
    const char* overview;
    const char* features;
    const char* specs;
    // The same figure as `rating`, as a number for the review statistics. The two are kept equal
    // by hand: "4.6" and 4.6.
    double averageRating;
    int reviewCount, recommended;
    // An id that is not in the catalogue is skipped when the page is built. An empty list leaves
    // the "Works with" card out altogether.
    std::vector<const char*> compatibleWith;   // product ids of the devices an accessory fits
    // Used to pick wall devices by the type a request names. It does not decide which zone's cards
    // show the product: that is DemoZone::productIds, and the earbuds stand in zone 9 here yet are
    // listed by zones 7 and 9.
    int zone;                                  // the zone it stands in
    // A memory of 0 is what keeps a product off the device wall, so a new device needs a figure
    // here even if it is small.
    int memoryGb, batteryHours;                // for the device wall's comparison; 0 for accessories
    const char* camera;
};

// The store's catalogue. The case carries the EAN-13 of the test images (4006381333931, read as
// the UPC 006381333931) and the earbuds the UPC-A 036000291452, so both barcode pictures scan.
const std::vector<DemoProduct>& catalogue() {
    // Built on the first call and kept until the program ends, so the pointers productById hands
    // out stay valid. The order of the rows is also the order of search results and wall devices.
    static const std::vector<DemoProduct> products{
        {"prod-nova-x", "190198001122", "Orvane Nova X", "Orvane", "4.6",
         {{"NOVA-X-BLK", "Midnight", "#1C1C1E", "699.99", "50", "649.99", "6"},
          {"NOVA-X-SLV", "Silver", "#C0C0C0", "699.99", "50", "649.99", "2"}},
         "<p>A 6.1-inch phone with a camera that sees in the dark.</p>",
         "<ul><li>Triple camera</li><li>All-day battery</li><li>5G</li></ul>",
         "<ul><li>128 GB</li><li>6.1-inch OLED</li><li>172 g</li></ul>",
         4.6, 212, 190, {}, 5, 128, 22, "48 MP triple"},
        {"prod-nova-mini", "190198003344", "Orvane Nova Mini", "Orvane", "4.3",
         {{"NOVA-MINI-BLU", "Ocean", "#1F4E79", "499.99", "0", "499.99", "4"}},
         "<p>The Nova in a size that fits every pocket.</p>",
         "<ul><li>Dual camera</li><li>Fast charging</li></ul>",
         "<ul><li>64 GB</li><li>5.4-inch OLED</li></ul>",
         4.3, 88, 70, {}, 5, 64, 17, "12 MP dual"},
        {"prod-tab-10", "190198005566", "Orvane Tab 10", "Orvane", "4.4",
         {{"TAB10-GRY", "Graphite", "#5A5A5A", "329.99", "30", "299.99", "3"}},
         "<p>A 10-inch tablet for reading, drawing and calls on the go.</p>",
         "<ul><li>Pen support</li><li>LTE</li></ul>",
         "<ul><li>64 GB</li><li>10.1-inch</li></ul>",
         4.4, 57, 49, {}, 7, 64, 12, "8 MP"},
        {"prod-watch-2", "190198007788", "Orvane Watch 2", "Orvane", "4.1",
         {{"WATCH2-BLK", "Black", "#222222", "249.99", "0", "249.99", "5"}},
         "<p>Calls, texts and your heart rate on your wrist.</p>",
         "<ul><li>Its own number</li><li>Two-day battery</li></ul>",
         "<ul><li>44 mm</li><li>Water resistant</li></ul>",
         4.1, 31, 24, {}, 7, 16, 48, "none"},
        {"prod-buds", "036000291452", "Orvane Buds", "Orvane", "4.5",
         {{"BUDS-WHT", "White", "#F5F5F5", "129.99", "0", "129.99", "9"}},
         "<p>Wireless earbuds that quiet the street.</p>",
         "<ul><li>Noise cancelling</li><li>Case charges in 1 hour</li></ul>",
         "<ul><li>6 hours of listening</li><li>Bluetooth 5.2</li></ul>",
         4.5, 140, 121, {}, 9, 0, 0, ""},
        {"prod-case-nova", "006381333931", "Rugged Case for Nova X", "Sturdi &amp; Co", "4.2",
         {{"CASE-NOVA-BLK", "Black", "#111111", "39.99", "0", "39.99", "12"}},
         "<p>Survives a drop from two metres.</p>",
         "<ul><li>Raised edges</li><li>Wireless charging through it</li></ul>",
         "<ul><li>Polycarbonate and rubber</li><li>38 g</li></ul>",
         4.2, 64, 55, {"prod-nova-x"}, 9, 0, 0, ""},
    };
    return products;
}

// One row gives an entry of the zone list in the store-entry reply, a picture and, when it has
// products, the reply to exploreZone.
struct DemoZone {
    // The number a request's zoneId is matched with. It also names the zone's picture (5 gives
    // zones/5.png) and goes out as text in the JSON.
    int type;
    const char* name;
    std::vector<const char*> beaconIds;
    const char* description;
    const char* hex;
    // Ids from the catalogue, in the order of the cards. An empty list means the zone gets no
    // stored reply, and exploreZone for it is answered with status 404.
    std::vector<const char*> productIds;   // the zone's stack of cards
};

// Zone 99 is the entrance, which is in no explore zone.
const std::vector<DemoZone>& zones() {
    // The order here is the order of the zone list in the store-entry reply.
    static const std::vector<DemoZone> all{
        {99, "Entrance", {"9"}, "The doors on Market Street.", "#9E9E9E", {}},
        {5, "Phones", {"1", "2"}, "The newest phones, ready to hold and try.", "#ED1C24",
         {"prod-nova-x", "prod-nova-mini"}},
        {7, "Tablets & Wearables", {"3", "4"}, "Tablets, watches and what goes with them.", "#1F4E79",
         {"prod-tab-10", "prod-watch-2", "prod-buds"}},
        {9, "Accessories", {"5"}, "Cases, chargers and sound.", "#2E7D32", {"prod-case-nova", "prod-buds"}},
    };
    return all;
}

// A linear search, which is enough for a handful of rows. Null means the id is unknown, and the
// callers leave such a product out rather than fail.
const DemoProduct* productById(const std::string& id) {
    for (const DemoProduct& p : catalogue())
        if (id == p.productId) return &p;
    return nullptr;
}

// "#1C1C1E" becomes 0x1C1C1E. Text that is empty or has no hexadecimal digit after the first
// character makes substr or stoul throw, so it is meant for the tables' own values.
std::uint32_t rgbOf(const char* hex) {
    return static_cast<std::uint32_t>(std::stoul(std::string(hex).substr(1), nullptr, 16));
}

// The result still holds the "{images}" mark, for example "{images}products/BUDS-WHT-1.png", so it
// has to pass through withHosts before it is sent. addImages serves numbers 1 and 2 for each
// colour; another `n` would name a picture that is not there.
std::string skuImage(const DemoSku& sku, int n) {
    return fnd::format("{images}products/%s-%d.png", sku.sku, n);
}

// Shared by the banner of the product page and the cards of a zone, so a key changed here changes
// both replies. The picture addresses keep their mark until the caller replaces it.
fnd::Value skuRecord(const DemoProduct& product, const DemoSku& sku) {
    const bool inStock = std::string(sku.stock) != "0";
    return fnd::Value::dictionary({
        {"sku", sku.sku},
        {"itemname", std::string(product.name) + " " + sku.colour},
        {"productname", product.name},
        {"originalcost", sku.originalcost},
        {"discount", sku.discount},
        {"netprice", sku.netprice},
        {"hbqtdiscount", "0"},
        {"instockqty", sku.stock},
        {"instockdisplaymsg", inStock ? "In stock in this store" : "Out of stock"},
        {"itemurl", fnd::Value::array({skuImage(sku, 1), skuImage(sku, 2)})},
        {"color", sku.colour},
        {"rating", product.rating},
    });
}

// The product page of one product showing `shown` first: the banner with a swatch per colour,
// the three text cards, the reviews and, for an accessory, the devices it fits.
fnd::Value productPage(const DemoProduct& product, const DemoSku& shown) {
    // One swatch per colour, the shown one included. "color" holds the hex value here, while in
    // skuRecord the same key holds the colour's name.
    fnd::Value more = fnd::Value::array();
    for (const DemoSku& sku : product.skus) more.append(fnd::Value::dictionary({{"sku", sku.sku}, {"color", sku.hex}}));
    fnd::Value banner = fnd::Value::dictionary({
        {"templateid", "productBannerCard"},
        {"cardname", "banner"},
        {"iteminfo",
         fnd::Value::array({fnd::Value::dictionary({{"manufacturer", product.maker},
                                                    {"rating", product.rating},
                                                    {"skus", fnd::Value::array({skuRecord(product, shown)})}})})},
        {"moresku", more},
    });
    // The three text cards differ in name, title and HTML alone; the HTML travels inside a JSON
    // string and is escaped when the reply is written.
    auto textCard = [](const char* name, const char* title, const char* html) {
        return fnd::Value::dictionary({{"templateid", "productPageFeatureTab"},
                                       {"cardname", name},
                                       {"displaytitle", title},
                                       {"displaydescription", html}});
    };
    // The same single review serves each product, while the counts and the average in the
    // statistics come from the product's row. The list may therefore be shorter than the count
    // shown beside it.
    fnd::Value reviews = fnd::Value::array({fnd::Value::dictionary({
        {"Title", "Worth every penny"},
        {"ReviewText", "Bought it here last month and use it every day."},
        {"Rating", 5},
        {"IsRecommended", true},
        {"LastModificationTime", "2026-03-14T10:20:00.000-07:00"},
    })});
    fnd::Value statistics = fnd::Value::dictionary({
        {"AverageOverallRating", product.averageRating},
        {"TotalReviewCount", product.reviewCount},
        {"RecommendedCount", product.recommended},
        {"SecondaryRatingsAverages", fnd::Value::dictionary({
                                         {"EaseOfUse", fnd::Value::dictionary({{"AverageRating", 4.7}})},
                                         {"Design", fnd::Value::dictionary({{"AverageRating", 4.5}})},
                                         {"Features", fnd::Value::dictionary({{"AverageRating", 4.4}})},
                                         {"Performance", fnd::Value::dictionary({{"AverageRating", 4.6}})},
                                     })},
    });
    fnd::Value reviewsCard = fnd::Value::dictionary({
        {"templateid", "productPageReviewsTab"},
        {"cardname", "reviews"},
        {"displaytitle", "Customer reviews"},
        {"displaydescription", fnd::format("%d reviews", product.reviewCount)},
        {"content",
         fnd::Value::array({fnd::Value::dictionary(
             {{"reviews", fnd::Value::dictionary({{"Results", reviews}, {"ReviewStatistics", statistics}})}})})},
    });
    // The cards are an array of arrays: the banner alone, the three text cards together, then the
    // reviews. The nesting is part of the reply's shape, so a new card has to go into a group and
    // not straight into the outer array.
    fnd::Value cards = fnd::Value::array({
        fnd::Value::array({banner}),
        fnd::Value::array({textCard("overview", "Overview", product.overview),
                           textCard("feature", "Features", product.features),
                           textCard("techSpecs", "Tech specs", product.specs)}),
        fnd::Value::array({reviewsCard}),
    });
    if (!product.compatibleWith.empty()) {
        fnd::Value devices = fnd::Value::array();
        // Each colour of a device is an entry of its own: the case, which fits prod-nova-x, lists
        // "Orvane Nova X Midnight" and "Orvane Nova X Silver".
        for (const char* id : product.compatibleWith)
            if (const DemoProduct* device = productById(id))
                for (const DemoSku& sku : device->skus)
                    devices.append(fnd::Value::dictionary({{"name", std::string(device->name) + " " + sku.colour},
                                                           {"sku", sku.sku},
                                                           {"imageurl", skuImage(sku, 1)}}));
        cards.append(fnd::Value::array({fnd::Value::dictionary({
            {"templateid", "productPageFeatureTab"},
            {"cardname", "compatibleDevices"},
            {"displaytitle", "Works with"},
            {"content", fnd::Value::array({fnd::Value::dictionary({{"compatibledevices", devices}})})},
        })}));
    }
    // The status is text, as in the other replies. The page still holds "{images}" marks, which
    // buildReplies replaces once the page has been written as JSON.
    return fnd::Value::dictionary(
        {{"cmd", "getOptProductDetailsPageInfo"}, {"statuscode", "200"}, {"statusmessage", "OK"}, {"cards", cards}});
}

// The cards of one zone: its cover, then one card per product.
fnd::Value zoneStack(const DemoZone& zone) {
    // The first colour represents the product on its card. An unknown id adds no card, yet the
    // subtitle below counts the listed ids, so the ids in the zone table must exist in the
    // catalogue for the two to agree.
    fnd::Value items = fnd::Value::array();
    for (const char* id : zone.productIds)
        if (const DemoProduct* product = productById(id))
            items.append(
                fnd::Value::dictionary({{"skus", fnd::Value::array({skuRecord(*product, product->skus.front())})}}));
    // A single stack carries the cover's texts and the products' records together; the reply then
    // wraps it in two arrays, the same group-of-cards shape that the product page uses.
    fnd::Value stack = fnd::Value::dictionary({
        {"beacontype", std::to_string(zone.type)},
        {"templateid", "zonecardtemplate"},
        {"cardtype", "zonecover"},
        {"displaytitle", zone.name},
        {"displaysubtitle", fnd::format("%zu things to try here", zone.productIds.size())},
        {"iteminfo", items},
    });
    return fnd::Value::dictionary({{"cmd", "exploreZone"},
                                   {"statuscode", "200"},
                                   {"statusmessage", "OK"},
                                   {"cards", fnd::Value::array({fnd::Value::array({stack})})}});
}

// Puts the answer under the "response" key, the counterpart of the "request" key that
// answerCommand reads. Replies that are joined as text, in devicesPage and comparison, write this
// wrapper themselves.
std::string replyText(const fnd::Value& response) {
    return fnd::json::write(fnd::Value::dictionary({{"response", response}}));
}

// A refusal inside the JSON. The callers hand it to Reply::json like a success, so the application
// has to read the statuscode to notice it; answerNextSearch is the way to a failing HTTP status.
std::string failure(const std::string& cmd, const char* status, const char* message) {
    return replyText(fnd::Value::dictionary({{"cmd", cmd}, {"statuscode", status}, {"statusmessage", message}}));
}

// Everything of the store-entry reply but the parts built from the catalogue. "{images}",
// "{search}" and "{backend}" stand for the stand-ins' roots.
constexpr const char* kStoreEntry = R"({
  "cmd": "onEntry", "statuscode": "200", "statusmessage": "OK",
  "sessionid": "DEMO-2408-0001",
  "mdn": "4155550123",
  "store": {"storeid": "2408", "storename": "Orvane Market Street", "address": "1 Market Street",
            "city": "San Francisco", "state": "CA", "zip": "94105"},
  "customerinfo": {"firstname": "Jordan", "lastname": "Rivera", "emailid": "jordan.rivera@example.com"},
  "notifications": [{"type": ["welcome"], "text": "Welcome to Orvane Market Street! See what is new in store.",
                     "delay": 0}],
  "welcomebanner": {"text": "Welcome to Orvane Market Street"},
  "config": {
    "app": {"launchapp": "true", "shownotification": "true"},
    "buttons": [
      {"type": "Home", "text": "Home", "enabled": "true"},
      {"type": "Explore", "text": "Explore", "enabled": "true"},
      {"type": "Search", "text": "Find", "enabled": "true"},
      {"type": "TalkToSpecialist", "text": "Talk to a Specialist", "enabled": "true"},
      {"type": "ScanNPay", "text": "Scan & Pay", "enabled": "true"}
    ],
    "zoneextras": {
      "startexplore": {"displaytitle": "Explore the store", "displaysubtitle": "Zone by zone",
                       "displaydescription": "Walk up to a zone and the things to try there show here."},
      "notinzone": {"displaytitle": "Look around", "displaysubtitle": "You are between zones",
                    "displaydescription": "Walk to the phones, the tablets or the accessories.",
                    "imageurl": "{images}zones/notinzone.png"}
    },
    "links": {
      "searchtypeaheadios": "{search}typeahead?Ntt=$SEARCHTERM$&ts=$TIMESTAMP$&mdn=$MDN$&store=$STOREID$",
      "searchaccessoriesios":
        "{search}results?Ntt=$SEARCHTERM$&No=$RECORDPERPAGE$&Nrpp=10&ts=$TIMESTAMP$&store=$STOREID$"
    },
    "shoppingcart": {"shoppingcartsize": "10", "shoppingcartsizepersku": "3"},
    "devicewalltabs": {
      "nrpp": "12",
      "required": [{"type": "0", "tabtitle": "All", "searchTerm": "all devices"},
                   {"type": "5", "tabtitle": "Phones", "searchTerm": "phones"}],
      "optional": [{"type": "7", "tabtitle": "Tablets & Wearables", "searchTerm": "tablets and wearables"}]
    },
    "devicewallfilters": {
      "required": [
        {"filterby": "brand", "subitems": [{"label": "Orvane", "values": ["Orvane"]}]},
        {"filterby": "price", "subitems": [{"label": "Under $300", "values": ["under-300"]},
                                           {"label": "$300 and up", "values": ["300-up"]}]}
      ]
    }
  },
  "cards": [
    [{"cardname": "In-Store Promo Banner", "cardtype": "banner", "content": [
      {"displaytitle": "Welcome to\\nMarket Street", "displaysubtitle": "Your store, your way",
       "displaydescription": "Try every phone on the wall.", "storehourstext": "Open today 9 AM - 9 PM",
       "imageurl": "{images}cards/banner-1.png", "textattr": {"align": 1, "fontcolor": "#FFFFFF"}},
      {"displaytitle": "Trade in, trade up", "displaysubtitle": "Up to $300 for your old phone",
       "displaydescription": "Ask us for a quote.", "imageurl": "{images}cards/banner-2.png",
       "textattr": {"align": 2, "fontcolor": "#333333"}}]}],
    [{"cardname": "promotions", "cardtype": "promotions", "displaytitle": "Promotions", "content": [
      {"displaytitle": "Orvane Nova X", "displaysubtitle": "$50 off today",
       "displaydescription": "In Midnight and Silver.",
       "imageurl": "{images}cards/promo-nova.png", "textattr": {"align": 2, "fontcolor": "#FFFFFF"},
       "linkaway": [{"value": "See the Nova X", "url": "", "items": [{"sku": "NOVA-X-BLK"}]}]},
      {"displaytitle": "Device protection", "displaysubtitle": "Drops, spills and theft",
       "displaydescription": "Cover for every device on your account.", "imageurl": "{images}cards/promo-cover.png",
       "textattr": {"align": 1, "fontcolor": "#FFFFFF"},
       "linkaway": [{"value": "Learn more", "url": "URL_Coverwell", "items": []}]}]}],
    [{"cardname": "workshop", "cardtype": "booking", "displaytitle": "Workshops",
      "displaysubtitle": "Learn something new", "displaydescription": "Free classes in this store.",
      "imageurl": "{images}cards/workshops.png", "content": [],
      "linkaway": [{"value": "Book a workshop", "url": ""}]},
     {"cardname": "appointment", "cardtype": "booking", "displaytitle": "Appointments",
      "displaysubtitle": "Time with a specialist", "displaydescription": "Set-up, transfers and repairs.",
      "imageurl": "{images}cards/appointments.png", "content": [],
      "linkaway": [{"value": "Book an appointment", "url": ""}]}],
    [{"cardname": "storeLayoutMap", "cardtype": "map", "displaytitle": "Store map",
      "imageurl": "{images}cards/map.png"},
     {"cardname": "shopDevices", "cardtype": "devices", "displaytitle": "Shop devices",
      "displaysubtitle": "For the lines on your account", "imageurl": "{images}cards/devices.png"}],
    [{"cardname": "deviceTradeIn", "cardtype": "tradein", "displaytitle": "Trade in your device",
      "displaysubtitle": "Get a quote in a minute", "imageurl": "{images}cards/tradein.png",
      "linkaway": [{"url": "https://trade-in.example.com/quote", "value": "Get a quote"}]}],
    [{"cardname": "ispu", "cardtype": "pickup", "displaytitle": "In-store pickup",
      "displaysubtitle": "Ordered online?", "displaydescription": "Collect your order at the counter."}]
  ],
  "ui": [
    {"id": "GetHelp", "action": {"message": {"title": "Ask for help",
                                             "content": "Tell us your name and a specialist will find you."},
                                 "request": {"cmd": "getHelp", "storeId": "2408"},
                                 "launchUrl": "{backend}geofencing/instore/help"}},
    {"id": "ISPU", "action": {"message": {"title": "In-store pickup",
                                          "content": "Show your order number at the counter."}}},
    {"id": "ScanNPay", "action": {}},
    {"id": "TradeIn", "action": {"launchUrl": "{backend}geofencing/instore/pages/tradein.html"}},
    {"id": "Workshop", "action": {"launchUrl": "{backend}geofencing/instore/pages/workshops.html"}}
  ]
})";

// What the account web application's start page shows; its script is the start page's own.
constexpr const char* kAccountPage =
    "<h1>My Account</h1><p>Welcome back, Jordan.</p><p>Your bill: $84.20, due on the 28th.</p>";

// An in-store page: its title, heading and text, and a link to the other page of the store.
constexpr const char* kInStorePage =
    "<html><head><meta name=\"viewport\" content=\"width=device-width\"><title>%s</title></head>"
    "<body><h1>%s</h1><p>%s</p><p><a href=\"%s\">%s</a></p></body></html>";

// The store's floor plan; the polygon with that id is the area the map fades in (the phones).
constexpr const char* kFloorPlan = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="320" height="480" viewBox="0 0 320 480">
<title>Orvane Market Street, first floor</title>
<rect x="0" y="0" width="320" height="480" fill="#F4F4F4"/>
<polygon id="_x31_234_1_" opacity="0.5" fill="#ED1C24" points="20,20 300,20 300,160 20,160"/>
<text x="160" y="95" text-anchor="middle">Phones</text>
<rect x="20" y="180" width="135" height="140" fill="#1F4E79" opacity="0.3"/>
<text x="87" y="255" text-anchor="middle">Tablets &amp; Wearables</text>
<rect x="165" y="180" width="135" height="140" fill="#2E7D32" opacity="0.3"/>
<text x="232" y="255" text-anchor="middle">Accessories</text>
<rect x="110" y="420" width="100" height="40" fill="#9E9E9E"/>
<text x="160" y="445" text-anchor="middle">Entrance</text>
</svg>
)";

// Where the store map fetches the floor plan, under the in-store server's root.
constexpr const char* kFloorPlanPath = "/Kiosmo/kelp/geofencing/trivo/images/maps/OrvaneWireless-Map-Chicago_1st_v.svg";

constexpr const char* kSessionCookie = "JSESSIONID=DEMO2408A1; Path=/; HttpOnly";

// "MM/dd/yyyy" of the day `days` after today, in local time.
std::string dayText(int days) {
    // Adds whole periods of 86400 seconds to the present moment and converts the sum to a local
    // date, so day 1 is the date 24 hours from now.
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    // The variant that writes into a caller's structure: replies are built on connection threads,
    // and the shared buffer of plain localtime could be overwritten by another of them.
    localtime_r(&t, &local);
    // A date such as "03/14/2026" takes ten characters and the terminating zero, so it fits with
    // room to spare.
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%Y", &local);
    return text;
}

// The free places of one offer, from tomorrow on; the store's clock is the machine's.
std::string slotsReply(const std::string& offerId) {
    // Milliseconds since 1970, taken afresh for each request, as are the dates below. This is why
    // the slots are not prepared in buildReplies with the other texts.
    const long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fnd::Value slots = fnd::Value::array();
    // Start, end and free seats of each slot. The loop below runs over exactly these three rows,
    // so adding one means changing its bound too.
    const char* times[][3] = {
        {"10:30 AM", "11:30 AM", "6"}, {"02:00 PM", "03:00 PM", "2"}, {"11:00 AM", "12:00 PM", "8"}};
    // The first two slots fall on tomorrow and the third on the day after. The slot's id is made
    // from the offer's: offer W1 gets W1-S1, W1-S2 and W1-S3.
    for (int i = 0; i < 3; ++i)
        slots.append(fnd::Value::dictionary({{"date", dayText(i < 2 ? 1 : 2)},
                                             {"starttime", times[i][0]},
                                             {"endtime", times[i][1]},
                                             {"availableseats", times[i][2]},
                                             {"id", offerId + "-S" + std::to_string(i + 1)}}));
    // The store's time goes out as a number, while the seats and the dates are text.
    return replyText(fnd::Value::dictionary(
        {{"statuscode", "200"}, {"storeCurrentTime", static_cast<std::int64_t>(now)}, {"scheduleItem", slots}}));
}

// Each row must have five strings in this order: name, category, description, id, category id.
// They are read by index without a check, so a shorter row would read past its end.
std::string offersReply(const std::vector<std::vector<const char*>>& offers) {
    fnd::Value details = fnd::Value::array();
    for (const auto& o : offers)
        details.append(fnd::Value::dictionary(
            {{"name", o[0]}, {"categoryName", o[1]}, {"description", o[2]}, {"id", o[3]}, {"categoryId", o[4]}}));
    // The offers hang three levels down, as location, event and eventDetails, and "location"
    // itself is an array, here with one store in it.
    fnd::Value location = fnd::Value::dictionary({{"address", "1 Market Street"},
                                                  {"city", "San Francisco"},
                                                  {"state", "CA"},
                                                  {"zip", "94105"},
                                                  {"event", fnd::Value::dictionary({{"eventDetails", details}})}});
    return replyText(fnd::Value::dictionary({{"statuscode", "200"}, {"location", fnd::Value::array({location})}}));
}

}  // namespace

// The order matters. The replies contain the servers' addresses, so the servers must know theirs
// already, and the texts are complete before the handlers that read them are registered. The
// handlers keep `this`, so the object has to stay where it was built.
DemoStore::DemoStore() {
    const std::string accountPage = testsupport::AccountWebServer::startPage("My Account", kAccountPage);
    account.reply("POST", testsupport::AccountWebServer::kPostpayStart, Reply::html(accountPage));
    account.reply("POST", testsupport::AccountWebServer::kPrepayStart, Reply::html(accountPage));
    buildReplies();
    addImages();
    // Commands share this one path: what is asked for is in the body, and answerCommand tells the
    // commands apart.
    backend.handle("POST", testsupport::InStoreBackend::kPath,
                   [this](const RecordedRequest& request) { return answerCommand(request); });
    // The base class is named so that the call picks LoopbackServer's reply, which takes a method,
    // a path and a fixed reply. These paths do not go through answerCommand, so a failure queued
    // for a command does not touch them.
    backend.LoopbackServer::reply(
        "POST", "/geofencing/instore/help",
        Reply::json(R"({"statuscode": "200", "statusmessage": "A specialist is on the way"})"));
    // The two pages link to each other by bare file name. That works because both are served from
    // the same directory, so no host needs to be written into them.
    backend.LoopbackServer::reply("GET", "/geofencing/instore/pages/tradein.html",
                                  Reply::html(fnd::format(kInStorePage, "Trade in", "Trade in your device",
                                                          "Bring your old phone to the counter for a quote.",
                                                          "workshops.html", "Workshops this week")));
    backend.LoopbackServer::reply("GET", "/geofencing/instore/pages/workshops.html",
                                  Reply::html(fnd::format(kInStorePage, "Workshops", "Workshops this week",
                                                          "Photo basics, Tablet tips and more.", "tradein.html",
                                                          "Trade in your device")));
    backend.LoopbackServer::reply("GET", kFloorPlanPath, Reply::bytes(kFloorPlan, "image/svg+xml"));
    // Suggestions and results draw on the same target, "search". A queued failure hits whichever
    // of the two requests arrives first, and the one after it is answered normally.
    search.handle("GET", "/typeahead", [this](const RecordedRequest& request) {
        if (auto failure = takeFailure("search")) return *failure;
        return answerSuggestions(request);
    });
    search.handle("GET", "/results", [this](const RecordedRequest& request) {
        if (auto failure = takeFailure("search")) return *failure;
        return answerResults(request);
    });
    // Three paths share one handler and the one target "gateway". With nothing queued they answer
    // an empty JSON object, whatever was posted.
    for (const char* path : {testsupport::DataMeterGateway::kDeliveryReceipt,
                             testsupport::DataMeterGateway::kDeregistration, testsupport::DataMeterGateway::kDataUsage})
        gateway.handle("POST", path, [this](const RecordedRequest&) {
            return takeFailure("gateway").value_or(Reply::json("{}"));
        });
}

// Members are destroyed after this body has run, so stopping the servers here covers the texts,
// the maps and the mutexes, whatever their order in the class.
DemoStore::~DemoStore() {
    // The connection threads read the replies: they stop before the replies go.
    account.stop();
    backend.stop();
    search.stop();
    gateway.stop();
    images.stop();
}

// The search and image servers are not among the roots: the application learns their addresses
// from the links and picture addresses in the replies, which withHosts fills in.
ServerRoots DemoStore::roots() const {
    return {account.baseUrl(), backend.baseUrl(), gateway.baseUrl()};
}

dev::Beacon DemoStore::beacon(const StoreBeacon& b) {
    // A negative store stands for the demo store. Zone and beacon id share one number, the zone in
    // the bits above the lowest eight: zone 5 with id 2 gives 5 * 256 + 2 = 1282. An id above 255
    // would spill into the zone's bits.
    return dev::Beacon{kStoreBeaconProximityUUID, b.store < 0 ? kStoreId : b.store, (b.zone << 8) | b.id, b.rssi,
                       dev::Proximity::Near, 1.0};
}

void DemoStore::answerNext(const std::string& cmd, const std::string& statusCode,
                           const std::optional<std::string>& message, int tag) {
    // Builds a well-formed answer with the status asked for. Without a message the key is absent,
    // which differs from a message that is empty.
    fnd::Value response = fnd::Value::dictionary({{"cmd", cmd}, {"statuscode", statusCode}});
    if (message) response.set("statusmessage", *message);
    queueFailure(cmd, Reply::json(replyText(response)), tag);
}

// Queues Reply::reset() in place of an answer, so there is no statuscode for the application to
// read, unlike with answerNext.
void DemoStore::failNext(const std::string& cmd, int tag) { queueFailure(cmd, Reply::reset(), tag); }

// The error is in the HTTP status with plain text as the body, as the search replies carry no
// statuscode of their own.
void DemoStore::answerNextSearch(int httpStatus, int tag) {
    queueFailure("search", Reply::text("the search service is not answering", httpStatus), tag);
}

void DemoStore::failNextGateway(int tag) { queueFailure("gateway", Reply::reset(), tag); }

// `target` is a command's name, or "search" or "gateway", all in one container; the spelling must
// be the one the handler passes to takeFailure, or the entry stays pending. The lock is needed
// because the visit adds entries while connection threads take them.
void DemoStore::queueFailure(const std::string& target, Reply reply, int tag) {
    std::lock_guard lock(failuresMutex_);
    failures_.emplace(target, Failure{std::move(reply), tag});
}

// The tags of failures that no request has used up yet, so a caller can tell whether what it
// queued took effect. Sorting makes the result independent of how the container orders its
// targets: 7 for "search" and 3 for "gateway" give 3, 7.
std::vector<int> DemoStore::pendingFailures() const {
    std::lock_guard lock(failuresMutex_);
    std::vector<int> tags;
    for (const auto& [target, failure] : failures_) tags.push_back(failure.tag);
    std::sort(tags.begin(), tags.end());
    return tags;
}

// A failure serves once: it is removed as it is handed out, and the next request for the target
// gets the ordinary reply. Lookup and removal happen under one lock, so two requests at the same
// time cannot take the same entry.
std::optional<Reply> DemoStore::takeFailure(const std::string& target) const {
    std::lock_guard lock(failuresMutex_);
    auto found = failures_.find(target);
    if (found == failures_.end()) return std::nullopt;
    // Copied before the erase, which destroys the entry and would leave a reference dangling.
    Reply reply = found->second.reply;
    failures_.erase(found);
    return reply;
}

// Replaces the marks in plain text, so it works on JSON before parsing as well as after writing.
// Text without marks comes back unchanged.
std::string DemoStore::withHosts(std::string text) const {
    text = fnd::text::replaceAll(text, "{images}", images.baseUrl());
    text = fnd::text::replaceAll(text, "{search}", search.baseUrl());
    return fnd::text::replaceAll(text, "{backend}", backend.baseUrl());
}

void DemoStore::buildReplies() {
    // The marks are replaced before parsing, so whatever is added to `entry` from here on has to
    // bring finished addresses. The doubled backslash in the banner's title sits in a raw string,
    // so the parsed title holds a backslash and an n, not a line break.
    fnd::Value entry = fnd::json::parse(withHosts(kStoreEntry));
    fnd::Value zoneList = fnd::Value::array();
    for (const DemoZone& zone : zones()) {
        fnd::Value ids = fnd::Value::array();
        for (const char* id : zone.beaconIds) ids.append(id);
        // The picture's address goes through withHosts on its own, because the store-entry text
        // has already had its replacement.
        zoneList.append(
            fnd::Value::dictionary({{"type", std::to_string(zone.type)},
                                    {"name", zone.name},
                                    {"beaconids", ids},
                                    {"displaydescription", zone.description},
                                    {"imageurl", withHosts(fnd::format("{images}zones/%d.png", zone.type))}}));
        // The entrance has no products and gets no entry. The map is keyed by the number, though
        // the JSON carries the type as text.
        if (!zone.productIds.empty()) zoneReplies_[zone.type] = withHosts(replyText(zoneStack(zone)));
    }
    entry["config"].set("zones", zoneList);
    // Written after the zones are in place. The text is fixed from here on, so each store entry
    // gets the same reply.
    entryReply_ = replyText(entry);

    for (const DemoProduct& product : catalogue()) {
        // The page for the barcode and for the product id shows the first colour; the page for a
        // SKU shows that SKU. "accid:prod-nova-x" opens on Midnight and "sku:NOVA-X-SLV" on
        // Silver.
        const std::string page = withHosts(replyText(productPage(product, product.skus.front())));
        // The prefix keeps the three kinds of code apart in one map. It must equal the name of the
        // request's field, since answerCommand joins the two in the same way.
        productReplies_[std::string("upc:") + product.upc] = page;
        productReplies_[std::string("accid:") + product.productId] = page;
        for (const DemoSku& sku : product.skus)
            productReplies_[std::string("sku:") + sku.sku] = withHosts(replyText(productPage(product, sku)));
        const DemoSku& first = product.skus.front();
        // The lowercase name is stored so that a search has to lower the case of its term alone.
        // matching hands out pointers into this vector, so it must not grow once the servers
        // answer.
        listings_.push_back({product.name, fnd::text::lowercase(product.name), product.productId, first.netprice,
                             images.url(std::string("thumbs/") + product.productId + ".png")});
    }

    // The first line carries the number that the store entry and the stored cards give as "mdn".
    // The three texts are separate, so a change to the number has to be made in each.
    fnd::Value accounts = fnd::json::parse(withHosts(R"([
        {"firstname": "Jordan", "mdn": "4155550123", "isupgradeeligible": true, "imageurl": "{images}cards/line-1.png"},
        {"firstname": "Sam", "mdn": "4155550188", "isupgradeeligible": false,
         "imageurl": "{images}cards/line-2.png"}])"));
    linesReply_ = replyText(fnd::Value::dictionary(
        {{"cmd", "getMtnList"}, {"statuscode", "200"}, {"statusmessage", "OK"}, {"accounts", accounts}}));

    for (const DemoProduct& product : catalogue()) {
        // Comes before the `continue` because accessories are sold too: below it, checkOut would
        // find no price for the case or the earbuds and refuse the cart.
        for (const DemoSku& sku : product.skus) skuPrices_[sku.sku] = std::stod(sku.netprice);
        if (product.memoryGb == 0) continue;   // the device wall shows devices, not accessories
        const DemoSku& sku = product.skus.front();
        // The price of the first colour. A 24th of it is the monthly payment: 649.99 / 24 is about
        // 27.083 and is sent as "27.08".
        const double full = std::stod(sku.netprice);
        // The values must match those of devicewallfilters in kStoreEntry. The limit is below 300:
        // the tablet at 299.99 is "under-300" and the Nova Mini at 499.99 is "300-up".
        fnd::Value filters = fnd::Value::array({
            fnd::Value::dictionary({{"filterby", "brand"}, {"subitems", fnd::Value::array({product.maker})}}),
            fnd::Value::dictionary(
                {{"filterby", "price"}, {"subitems", fnd::Value::array({full < 300 ? "under-300" : "300-up"})}}),
        });
        // Holds finished addresses, since devicesPage joins the stored texts without passing them
        // through withHosts again.
        fnd::Value device = fnd::Value::dictionary({
            {"model", product.name},
            {"rating", std::stod(product.rating)},
            {"imageurl", withHosts(skuImage(sku, 1))},
            {"contracts",
             fnd::Value::array(
                 {fnd::Value::dictionary({{"price", fnd::format("%.2f", full / 24)}, {"label", "24 monthly payments"}}),
                  fnd::Value::dictionary({{"price", sku.netprice}, {"label", "full price"}})})},
            {"productid", product.productId},
            {"fullRetailPrice", fnd::Value::dictionary({{"price", sku.netprice}})},
            {"twoYearPrice", fnd::Value::dictionary({{"price", fnd::format("%.2f", full / 24)}})},
            {"taboRemainingMonth", fnd::Value::dictionary({{"price", fnd::format("%.2f", full / 24)}})},
            {"filters", filters},
        });
        // The ratings are measured against the limits that comparison sends. Memory counts as it
        // is, up to 256. Battery hours are divided by 5 without a remainder and capped at 10: 22
        // hours give 4 and 48 give 9.
        fnd::Value compared = fnd::Value::dictionary({
            {"status", "Device Found"},
            {"id", product.productId},
            {"deviceName", product.name},
            {"memory", fnd::Value::dictionary(
                           {{"capacity", fnd::Value::array({product.memoryGb})}, {"memoryRating", product.memoryGb}})},
            {"battery",
             fnd::Value::dictionary({{"usage_Time", std::to_string(product.batteryHours)},
                                     {"batteryRating", std::to_string(std::min(10, product.batteryHours / 5))}})},
            {"os", "Orvane OS 4"},
            {"rating", product.rating},
            {"price", "$" + std::string(sku.netprice)},
            {"camera", product.camera},
        });
        // Both records are stored as JSON text, so a reply can be put together by joining strings.
        wallDevices_.push_back({product.zone, fnd::json::write(device), fnd::json::write(compared)});
        // The index of the record just added, so it has to follow the push_back.
        wallDeviceIds_[product.productId] = wallDevices_.size() - 1;
    }

    // The count is written out as text beside the list and has to be changed along with it.
    // Parsing and writing again wraps the card in the "response" envelope.
    storedCardsReply_ = replyText(fnd::json::parse(R"({"cmd": "getStoredCreditCards", "statuscode": "200",
        "mdn": "4155550123", "storedCcInfoListCount": "1", "storedCcInfoList": [{"displayLabel": "Visa ending in 4242",
        "last4DigitCreditCardNumber": "4242", "expiryDate": "08/2028", "nickName": "Everyday",
        "creditCardType": "VI"}]})"));

    // The ids W1 and W2 come back in the request for an offer's slots, where slotsReply uses them
    // as the stem of the slot ids.
    workshopsReply_ = offersReply({{"Photo basics", "Photography", "Take better pictures with your phone.", "W1", "C1"},
                                   {"Tablet tips", "Tablets", "Get more from your tablet.", "W2", "C2"}});
    appointmentsReply_ =
        offersReply({{"Set up my new phone", "Set-up", "We move your contacts and photos.", "A1", "C3"},
                     {"Screen repair", "Repairs", "A new screen while you wait.", "A2", "C4"}});
}

// The paths have to agree with the addresses that the replies hand out: skuImage for products,
// listings_ for thumbnails, the zone list and kStoreEntry for the rest.
void DemoStore::addImages() {
    using Format = testsupport::ImageHost::Format;
    for (const DemoProduct& product : catalogue()) {
        for (const DemoSku& sku : product.skus) {
            images.addImage(fnd::format("/products/%s-1.png", sku.sku), Format::Png, 120, 120, rgbOf(sku.hex));
            // Flips one bit in each colour channel, so the second picture is the same size but
            // visibly another one: 0x1C1C1E becomes 0x3C3C3E.
            images.addImage(fnd::format("/products/%s-2.png", sku.sku), Format::Png, 120, 120,
                            rgbOf(sku.hex) ^ 0x202020);
        }
        images.addImage(fnd::format("/thumbs/%s.png", product.productId), Format::Png, 40, 40,
                        rgbOf(product.skus.front().hex));
    }
    for (const DemoZone& zone : zones())
        images.addImage(fnd::format("/zones/%d.png", zone.type), Format::Png, 160, 90, rgbOf(zone.hex));
    images.addImage("/zones/notinzone.png", Format::Png, 160, 90, 0x9E9E9E);
    // The names used under "{images}cards/" in the store entry and in the list of lines. A card
    // that gets a new picture needs its name added here.
    for (const char* card : {"banner-1", "banner-2", "promo-nova", "promo-cover", "workshops", "appointments", "map",
                             "devices", "tradein", "line-1", "line-2"})
        images.addImage(fnd::format("/cards/%s.png", card), Format::Png, 160, 90, 0xED1C24);
}

// Called on connection threads, possibly several at once. The prepared texts need no lock because
// they no longer change; the order and the failures take theirs.
Reply DemoStore::answerCommand(const RecordedRequest& request) const {
    const fnd::Value command = fnd::json::parse(request.body)["request"];
    const std::string cmd = command["cmd"].stringValue();
    if (cmd.empty()) return Reply::text("not a command envelope", 400);
    // Comes before the dispatch, so a failure can be queued for a command that has no branch of
    // its own below. The variable hides the function of the same name just within this statement;
    // the calls further down reach the function.
    if (std::optional<Reply> failure = takeFailure(cmd)) return *failure;

    // The session cookie is set by this reply alone, so a visit has to begin with the store entry
    // to have one.
    if (cmd == "onEntry") return Reply::json(entryReply_).setCookie(kSessionCookie);
    if (cmd == "exploreZone") {
        auto found = zoneReplies_.find(command["zoneId"].intValue());
        return Reply::json(found != zoneReplies_.end() ? found->second : failure(cmd, "404", "No cards for this zone"));
    }
    if (cmd == "getOptProductDetailsPageInfo") {
        // The fields are tried in this order and the first one with a known code wins. A field
        // that is missing, is not text or holds an unknown code passes the turn to the next, and
        // 404 is answered after the last.
        for (const char* key : {"upc", "sku", "accid"}) {
            if (!command[key].isString()) continue;
            auto found = productReplies_.find(std::string(key) + ":" + command[key].str());
            if (found != productReplies_.end()) return Reply::json(found->second);
        }
        return Reply::json(failure(cmd, "404", "No product has this code"));
    }
    if (cmd == "getMtnList") return Reply::json(linesReply_);
    if (cmd == "getDWItems") return Reply::json(devicesPage(command));
    if (cmd == "compareDevices") return Reply::json(comparison(command["devices"]));
    if (cmd == "checkOut") return Reply::json(checkOut(command["skuList"]));
    if (cmd == "getStoredCreditCards") return Reply::json(storedCardsReply_);
    if (cmd == "processPayment") {
        // One lock covers the new order number and both amounts, so the total and the tax come
        // from the same checkout. Paying reads what checkOut stored and takes no prices from the
        // payment itself. With orders_ at 1 the number is MS-2408-1001.
        std::lock_guard lock(orderMutex_);
        ++orders_;
        return Reply::json(replyText(fnd::Value::dictionary(
            {{"cmd", cmd},
             {"statuscode", "200"},
             {"statusmessage", "OK"},
             {"orderDetail",
              fnd::Value::dictionary({{"total", fnd::format("%.2f", orderTotal_ + orderTax_)},
                                      {"totalTax", fnd::format("%.2f", orderTax_)},
                                      {"ordernumber", fnd::format("MS-2408-%04d", 1000 + orders_)}})}})));
    }
    // The spelling with one p is what the commands are compared with, so it has to stay. One
    // command has two uses: with scheduleListOnly it returns the slots of the offer `id` names,
    // otherwise the list of offers.
    if (cmd == "getScheduledWorkshops" || cmd == "getScheduledApointments") {
        if (command["scheduleListOnly"].boolValue()) return Reply::json(slotsReply(command["id"].stringValue()));
        return Reply::json(cmd == "getScheduledWorkshops" ? workshopsReply_ : appointmentsReply_);
    }
    fnd::Value done = fnd::Value::dictionary({{"cmd", cmd}, {"statuscode", "200"}, {"statusmessage", "OK"}});
    // A booking gets its registrant's id, which its cancel names; the cancel is confirmed.
    if (cmd == "registerWorkshop" || cmd == "registerApointment") done.set("registrantID", "R-2408-1");
    if (cmd == "cancelWorkshop" || cmd == "cancelApointment") done.set("eventStatus", "WKSP202");
    // The visit report, the specialist request and the rest simply succeed.
    return Reply::json(replyText(done));
}

std::string DemoStore::devicesPage(const fnd::Value& command) const {
    // An offset in devices, not a page number: no=2 with nrpp=2 gives the third and fourth device.
    // A negative offset counts as 0 and a page size below 1 as 1, so the loop below gets a usable
    // range.
    const long first = std::max(0L, command["no"].integerValue());
    const long size = std::max(1L, command["nrpp"].integerValue());
    // Points into wallDevices_, which does not change after construction, so no JSON is copied
    // before the page is cut out.
    std::vector<const std::string*> found;
    // The devices are the outer loop, so the result keeps the catalogue's order whatever the order
    // of the types: 7 and 5 still list the phones first. A type named twice lists its devices
    // twice.
    for (const WallDevice& device : wallDevices_)
        for (const fnd::Value& type : command["type"].elements())
            if (type.intValue() == device.zone) found.push_back(&device.json);
    std::string list;
    // An offset past the end gives an empty list with status 200, not an error.
    for (long i = first; i < static_cast<long>(found.size()) && i < first + size; ++i)
        list += (list.empty() ? "" : ",") + *found[static_cast<std::size_t>(i)];
    return R"({"response": {"cmd": "getDWItems", "statuscode": "200", "statusmessage": "OK", "devices": [)" + list +
           "]}}";
}

// Keeps the order in which the request names the products and leaves out ids that are not on the
// wall, so the answer can hold fewer devices than were asked for.
std::string DemoStore::comparison(const fnd::Value& productIds) const {
    std::string data;
    for (const fnd::Value& id : productIds.elements()) {
        auto found = wallDeviceIds_.find(id.stringValue());
        if (found != wallDeviceIds_.end()) data += (data.empty() ? "" : ",") + wallDevices_[found->second].compared;
    }
    // Each name under "keys" is a field of the records made in buildReplies, and the two limits
    // belong to the memoryRating and batteryRating found there. A change on one side needs the
    // other.
    return R"({"response": {"cmd": "compareDevices", "statuscode": "200", "statusmessage": "OK",
        "keys": [{"memory": "Memory"}, {"battery": "Battery"}, {"os": "System"}, {"rating": "Rating"},
                 {"price": "Price"}, {"camera": "Camera"}],
        "ratingThreshHolds": [{"category": "memory", "max": "256"}, {"category": "battery", "max": "10"}],
        "compareDeviceData": [)" +
           data + "]}}";
}

// The order of the cart's items at the store's prices, with San Francisco's sales tax.
std::string DemoStore::checkOut(const fnd::Value& skuList) const {
    double total = 0;
    for (const fnd::Value& item : skuList.elements()) {
        auto price = skuPrices_.find(item["sku"].stringValue());
        // One unknown item refuses the whole cart. This returns before the order is stored, so the
        // amounts of the checkout before it stay in place.
        if (price == skuPrices_.end())
            return failure("checkOut", "404", "An item of the cart is not sold in this store");
        // A negative quantity counts as 0, so it cannot lower the total.
        total += price->second * std::max(0, item["quantity"].intValue());
    }
    // The rate is 8.625 percent, so multiplying dollars by 8.625 gives the tax in cents; adding a
    // half and cutting off the fraction rounds it. For 39.99 that is 344.91, then 345 cents, or
    // 3.45.
    const double tax = static_cast<double>(static_cast<long long>(total * 8.625 + 0.5)) / 100;
    {
        // Stores both amounts in one step for processPayment, which may run on another thread.
        // `orderTotal_` is kept without the tax, while the "total" sent below includes it.
        std::lock_guard lock(orderMutex_);
        orderTotal_ = total;
        orderTax_ = tax;
    }
    return replyText(fnd::Value::dictionary(
        {{"cmd", "checkOut"},
         {"statuscode", "200"},
         {"statusmessage", "OK"},
         {"checkOutDetails",
          fnd::Value::dictionary(
              {{"total", fnd::format("%.2f", total + tax)},
               {"totalTax", fnd::format("%.2f", tax)},
               {"condition",
                fnd::Value::dictionary({{"enableCC", "Y"}, {"enableBTA", "Y"}, {"enableSavedCC", "Y"}})}})}}));
}

std::vector<const DemoStore::Listing*> DemoStore::matching(const RecordedRequest& request) const {
    // If the query names Ntt more than once, the last one counts. Spaces around the term are
    // dropped, so a term of blanks ends up empty.
    std::string term;
    for (auto& [key, value] : fnd::url::formDecode(request.query))
        if (key == "Ntt") term = fnd::text::lowercase(fnd::text::trimWhitespace(value));
    std::vector<const Listing*> found;
    // An empty term finds nothing; without that test it would match each listing, as an empty
    // string is found at position 0. The term may stand anywhere in the name: "nova" finds both
    // phones and the rugged case.
    for (const Listing& listing : listings_)
        if (!term.empty() && listing.lowercaseName.find(term) != std::string::npos) found.push_back(&listing);
    return found;
}

// Sends the matches in one go, without paging. The attributes are plain strings here, unlike in
// answerResults.
Reply DemoStore::answerSuggestions(const RecordedRequest& request) const {
    fnd::Value values = fnd::Value::array();
    for (const Listing* listing : matching(request))
        values.append(
            fnd::Value::dictionary({{"properties", fnd::Value::dictionary({{"sku.displayName", listing->name},
                                                                           {"product.repositoryId", listing->productId},
                                                                           {"Price", listing->price}})}}));
    fnd::Value group = fnd::Value::dictionary({{"dimensionSearchValues", values}});
    fnd::Value suggest = fnd::Value::dictionary({{"dimensionSearchGroups", fnd::Value::array({group})}});
    fnd::Value reply = fnd::Value::dictionary(
        {{"contents", fnd::Value::array({fnd::Value::dictionary({{"autoSuggest", fnd::Value::array({suggest})}})})}});
    return Reply::json(fnd::json::write(reply));
}

Reply DemoStore::answerResults(const RecordedRequest& request) const {
    // "No" is the number of records to skip; a missing or negative one starts at the beginning.
    std::size_t offset = 0;
    for (auto& [key, value] : fnd::url::formDecode(request.query))
        if (key == "No") offset = static_cast<std::size_t>(std::max(0, fnd::text::intValue(value)));
    const std::vector<const Listing*> found = matching(request);
    fnd::Value records = fnd::Value::array();
    // The result records carry each attribute as an array with one string in it.
    auto first = [](const std::string& text) { return fnd::Value::array({fnd::Value(text)}); };
    // Ten records at a time, the page size that the link in kStoreEntry asks for with Nrpp=10.
    // Nrpp itself is not read, so the two have to be changed together. An offset past the last
    // match gives an empty list.
    for (std::size_t i = offset; i < found.size() && i < offset + 10; ++i)
        records.append(
            fnd::Value::dictionary({{"attributes", fnd::Value::dictionary({
                                                       {"sku.displayName", first(found[i]->name)},
                                                       {"sku.PrdFullRtlStartsAtPrice", first(found[i]->price)},
                                                       {"product.repositoryId", first(found[i]->productId)},
                                                       {"thumbnailImageUrl", first(found[i]->thumbnail)},
                                                   })}}));
    fnd::Value reply =
        fnd::Value::dictionary({{"contents", fnd::Value::array({fnd::Value::dictionary({{"records", records}})})}});
    return Reply::json(fnd::json::write(reply));
}

// Gives the requests received since the call before. The lines are grouped by server in the order
// below, not by time across servers. The counters have no lock, so calls belong on one thread.
std::vector<std::string> DemoStore::takeNewRequests() {
    const std::pair<const testsupport::LoopbackServer*, const char*> servers[] = {{&account, "account"},
                                                                                  {&backend, "in-store backend"},
                                                                                  {&search, "search"},
                                                                                  {&gateway, "data-meter gateway"},
                                                                                  {&images, "images"}};
    std::vector<std::string> lines;
    for (const auto& [server, name] : servers) {
        // A copy of what the server has recorded so far; requests that come in while the lines are
        // made are left for the next call.
        std::vector<RecordedRequest> requests = server->requests();
        // A reference into the map, so advancing it below is what marks the requests as reported.
        // A server seen for the first time starts at 0.
        std::size_t& done = reported_[server];
        for (; done < requests.size(); ++done) {
            const RecordedRequest& r = requests[done];
            std::string line = std::string(name) + ": " + r.method + " " + r.target;
            // The backend's commands share one path, so the line would not tell them apart without
            // the name. Requests with no command, such as those for pages, keep the plain line.
            if (server == &backend) {
                const std::string cmd = testsupport::InStoreBackend::commandOf(r);
                if (!cmd.empty()) line += "  " + cmd;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace tool
