#include "tests/support/AccountWebServer.h"

namespace testsupport {

namespace {

std::string page(const std::string& title) {
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><h1>" + title +
           "</h1></body></html>";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int hi = -1, lo = -1;
        if (text[i] == '%' && i + 2 < text.size() && (hi = hexDigit(text[i + 1])) >= 0 &&
            (lo = hexDigit(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace

AccountWebServer::AccountWebServer(Transport transport) : LoopbackServer(transport) {
    reply("POST", kPostpayStart, Reply::html(page("My Account")));
    reply("POST", kPrepayStart, Reply::html(page("My Prepaid Account")));
    reply("GET", kKeepAlive, Reply::text("OK"));
    reply("POST", kRegisterAlias, Reply::withStatus(200));
}

std::vector<RecordedRequest> AccountWebServer::launches() const {
    std::vector<RecordedRequest> out;
    for (RecordedRequest& r : requests())
        if (r.method == "POST" && (r.path == kPostpayStart || r.path == kPrepayStart)) out.push_back(std::move(r));
    return out;
}

std::vector<std::pair<std::string, std::string>> AccountWebServer::formFields(std::string_view body,
                                                                              bool percentDecode) {
    std::vector<std::pair<std::string, std::string>> out;
    if (body.empty()) return out;
    for (std::size_t start = 0;;) {
        std::size_t end = body.find('&', start);
        std::string_view piece = body.substr(start, end == std::string_view::npos ? end : end - start);
        std::size_t eq = piece.find('=');
        std::string_view key = piece.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        out.emplace_back(percentDecode ? decode(key) : std::string(key),
                         percentDecode ? decode(value) : std::string(value));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::string AccountWebServer::formValue(std::string_view body, std::string_view key, bool percentDecode) {
    for (auto& [k, v] : formFields(body, percentDecode))
        if (k == key) return v;
    return {};
}

}  // namespace testsupport
