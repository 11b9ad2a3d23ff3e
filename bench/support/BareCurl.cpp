/*
 * Sends HTTP requests through one libcurl easy handle, blocking the calling thread. post and get
 * choose the method, then perform sets the URL, runs the transfer and accepts only status 200,
 * while onBody gathers the answer chunk by chunk in body_. The next request clears body_, so a
 * caller must use or copy it before then.
 */
#include "bench/support/BareCurl.h"

#include <curl/curl.h>

namespace bench {

BareCurl::BareCurl(const std::vector<std::string>& headers, Connection connection) {
    CURL* easy = curl_easy_init();
    easy_ = easy;
    curl_slist* list = nullptr;
    for (const std::string& line : headers) list = curl_slist_append(list, line.c_str());
    // A header without a value is removed: otherwise libcurl may hold back a larger POST body
    // until the server answers 100 Continue.
    list = curl_slist_append(list, "Expect:");
    headers_ = list;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (connection != Connection::keptAlive) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    if (connection == Connection::freshClosedAfter) curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
}

BareCurl::~BareCurl() {
    // The handle goes first, since it uses the header list without a copy of its own.
    curl_easy_cleanup(static_cast<CURL*>(easy_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

bool BareCurl::post(const std::string& url, const std::string& body) {
    CURL* easy = static_cast<CURL*>(easy_);
    // The explicit size lets a body contain NUL bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    return perform(url);
}

bool BareCurl::get(const std::string& url) {
    // Options stay on the handle, so this is what undoes an earlier post.
    curl_easy_setopt(static_cast<CURL*>(easy_), CURLOPT_HTTPGET, 1L);
    return perform(url);
}

bool BareCurl::perform(const std::string& url) {
    CURL* easy = static_cast<CURL*>(easy_);
    body_.clear();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (curl_easy_perform(easy) != CURLE_OK) return false;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status == 200;
}

std::size_t BareCurl::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<BareCurl*>(self)->body_.append(data, size * count);
    return size * count;
}

}  // namespace bench
