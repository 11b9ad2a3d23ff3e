/*
 * Runs POST requests on one network thread that drives a libcurl multi handle, while each caller
 * blocks until its own answer is complete. post keeps a Transfer on its stack, queues a pointer to
 * it and wakes the thread; run turns queued pointers into easy handles, collects the finished ones
 * and sets finished and ok. mutex_ guards the queue, those two flags and stopping_, and done_
 * signals completion to the callers.
 */
#include "bench/support/BareCurlThread.h"

#include <curl/curl.h>

namespace bench {

struct BareCurlThread::Transfer {
    std::string url;
    const std::string* body = nullptr;
    std::string answer;
    bool finished = false;
    bool ok = false;
};

BareCurlThread::BareCurlThread(const std::vector<std::string>& headers) {
    multi_ = curl_multi_init();
    curl_slist* list = nullptr;
    for (const std::string& line : headers) list = curl_slist_append(list, line.c_str());
    headers_ = curl_slist_append(list, "Expect:");
    // Started last, because run uses multi_ and headers_.
    thread_ = std::thread([this] { run(); });
}

BareCurlThread::~BareCurlThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
    // Joined before the cleanup, as the thread still uses both. Every post must have returned by
    // now: run leaves without answering the ones still waiting.
    thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

bool BareCurlThread::post(const std::string& url, const std::string& body) {
    Transfer t;
    t.url = url;
    t.body = &body;
    std::unique_lock<std::mutex> lock(mutex_);
    pending_.push_back(&t);
    // A wakeup sent while the thread is not polling makes its next poll return at once, so a
    // request queued just after the swap is not left until the timeout.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    done_.wait(lock, [&] { return t.finished; });
    return t.ok;
}

void BareCurlThread::run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        std::deque<Transfer*> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            batch.swap(pending_);
        }
        for (Transfer* t : batch) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headers_));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
            // Must come before COPYPOSTFIELDS, which copies this many bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body->size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, t->body->c_str());
            curl_multi_add_handle(multi, easy);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            Transfer* t = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // Read before the handle is removed, because removal invalidates msg.
            const bool ok = msg->data.result == CURLE_OK && status == 200;
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                t->ok = ok;
                // Last touch of t: once the lock is released, the caller can return and its
                // Transfer is gone.
                t->finished = true;
            }
            // The callers share done_, so all are woken and each checks its own finished flag.
            done_.notify_all();
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

std::size_t BareCurlThread::onBody(char* data, std::size_t size, std::size_t count, void* transfer) {
    static_cast<Transfer*>(transfer)->answer.append(data, size * count);
    return size * count;
}

}  // namespace bench
