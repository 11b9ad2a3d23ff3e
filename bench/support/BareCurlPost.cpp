/*
 * Posts bodies to one URL through a libcurl easy handle configured once in the constructor, so a
 * post sets only the body and its length, runs the transfer on the calling thread and checks for
 * status 200. onBody appends each received chunk to reply_, which the next post clears.
 */
#include "bench/support/BareCurlPost.h"

#include <curl/curl.h>

namespace bench {

BareCurlPost::BareCurlPost(std::string url, const std::vector<std::string>& headers, bool freshConnection)
    : url_(std::move(url)) {
    CURL* easy = curl_easy_init();
    easy_ = easy;
    curl_slist* list = nullptr;
    for (const std::string& line : headers) list = curl_slist_append(list, line.c_str());
    list = curl_slist_append(list, "Expect:");
    headers_ = list;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    // libcurl keeps this address for onBody, so the object must stay where it is.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (freshConnection) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
}

BareCurlPost::~BareCurlPost() {
    curl_easy_cleanup(static_cast<CURL*>(easy_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

bool BareCurlPost::post(const std::string& body) {
    CURL* easy = static_cast<CURL*>(easy_);
    reply_.clear();
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    if (curl_easy_perform(easy) != CURLE_OK) return false;
    // An HTTP error status still counts as CURLE_OK here, so it is checked separately: a 404 gives
    // false, with the error page in reply_.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status == 200;
}

std::size_t BareCurlPost::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<BareCurlPost*>(self)->reply_.append(data, size * count);
    return size * count;
}

}  // namespace bench
