/*
 * Plays the account web server on the loopback and helps tests read what a client posted to it.
 * The constructor scripts a default answer for each path; the start pages are put together from
 * HTML, a JSON data block and a script that reads this block once the page has loaded. On the
 * reading side, recorded requests are filtered down to the launches, and their form bodies are
 * split into fields and, on request, percent-decoded.
 */
#include "tests/support/AccountWebServer.h"

namespace testsupport {

namespace {

// The page's own script. It waits for executeTask, which the client defines only after the load
// has finished, and leaves a moment between the two tasks: a second location change made at once
// would replace the first before the client saw it.
constexpr const char* kStartPageScript = R"(<script>
function show(id, text) { document.getElementById(id).textContent = text; }
function onPause() { show('appState', 'See you soon.'); }
function onResume(ms) { show('appState', 'Back after ' + Math.floor(ms / 1000) + ' s away.'); }
var startupTasksPending = true;
var U = { geofencingOptin: function (status) {
  show('storeOffers', status === 'Y' ? 'In-store offers: on' : 'In-store offers: off'); } };
window.addEventListener('load', function () {
  var tries = 0;
  (function ready() {
    if (typeof executeTask !== 'function') {
      if (++tries < 1200) setTimeout(ready, 50);
      return;
    }
    executeTask('10011', '{}');
    var init = document.getElementById('systemInit').textContent;
    try { init = JSON.stringify(JSON.parse(init)); } catch (e) {}
    setTimeout(function () {
      executeTask('10020', init);
      setTimeout(function () { startupTasksPending = false; }, 200);
    }, 200);
  })();
});
</script>)";

// A JSON text as the content of a data block in HTML: "<" only occurs in its strings, where
// "\u003c" reads as the same text, so nothing in it can end the block.
std::string jsonDataBlock(const std::string& json) {
    std::string out;
    for (char c : json) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
    return out;
}

// -1 means "not a hex digit", which decode() uses to leave a malformed escape as it stands.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pass, and decoded output is not read again: "%2541" gives "%41", not "A".
std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int hi = -1, lo = -1;
        // Both digits must lie within the text, so a "%4" at the very end is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && (hi = hexDigit(text[i + 1])) >= 0 &&
            (lo = hexDigit(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            // Only a literal "+" becomes a space; "%2B" has gone through the branch above and
            // stays a plus.
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace

// Only `systemInit` is escaped. The ids written here, systemInit, storeOffers and appState, are
// the ones the page script looks up, so they have to change together.
std::string AccountWebServer::startPage(const std::string& title, const std::string& bodyHTML,
                                        const std::string& systemInit) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" +
           "<script type=\"application/json\" id=\"systemInit\">" + jsonDataBlock(systemInit) + "</script>" +
           kStartPageScript + "</head><body>" + bodyHTML +
           "<p id=\"storeOffers\"></p><p id=\"appState\"></p></body></html>";
}

AccountWebServer::AccountWebServer(Transport transport) : LoopbackServer(transport) {
    reply("POST", kPostpayStart, Reply::html(startPage("My Account", "<h1>My Account</h1>")));
    reply("POST", kPrepayStart, Reply::html(startPage("My Prepaid Account", "<h1>My Prepaid Account</h1>")));
    reply("GET", kKeepAlive, Reply::text("OK"));
    reply("POST", kRegisterAlias, Reply::withStatus(200));
}

// Both paths are filtered from one list, which keeps the order between postpaid and prepaid
// launches; two separate queries would lose it.
std::vector<RecordedRequest> AccountWebServer::launches() const {
    std::vector<RecordedRequest> out;
    for (RecordedRequest& r : requests())
        if (r.method == "POST" && (r.path == kPostpayStart || r.path == kPrepayStart)) out.push_back(std::move(r));
    return out;
}

// "a=1&b&c=x=y" gives (a, 1), (b, "") and (c, "x=y"). An empty body gives no pairs, but a trailing
// "&" adds a pair of empty texts.
std::vector<std::pair<std::string, std::string>> AccountWebServer::formFields(std::string_view body,
                                                                              bool percentDecode) {
    std::vector<std::pair<std::string, std::string>> out;
    if (body.empty()) return out;
    for (std::size_t start = 0;;) {
        std::size_t end = body.find('&', start);
        std::string_view piece = body.substr(start, end == std::string_view::npos ? end : end - start);
        std::size_t eq = piece.find('=');
        // Without "=", `eq` is npos and the whole piece becomes the key.
        std::string_view key = piece.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        // Decoding comes after the split, so a "%26" or "%3D" within a value cannot cut it in two.
        out.emplace_back(percentDecode ? decode(key) : std::string(key),
                         percentDecode ? decode(value) : std::string(value));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// Keys are compared after decoding when `percentDecode` is set, otherwise in their encoded form. A
// missing field and an empty one both give "".
std::string AccountWebServer::formValue(std::string_view body, std::string_view key, bool percentDecode) {
    for (auto& [k, v] : formFields(body, percentDecode))
        if (k == key) return v;
    return {};
}

}  // namespace testsupport
