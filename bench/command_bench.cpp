// The command round trip over loopback: getMtnList from the backend client to its success
// notification on the main thread, against a bare libcurl POST of the same body, with the same
// header fields, to the same in-store backend.
//
// Our network layer opens a new connection for every POST (a reused connection that dies would
// make libcurl send it again) and closes it after the answer, so the floor is measured three
// times: keeping its connection, with a fresh connection per POST, and with a fresh connection
// closed after the answer, which is the like-for-like one.
#include "bench/support/BareCurl.h"
#include "bench/support/BareCurlThread.h"
#include "bench/support/DeviceHome.h"
#include "bench/support/Ratios.h"

#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPRequestOperation.h"

#include "tests/support/InStoreBackend.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSuccess = "NOTIFICATION_GETMTNLIST_SUCCESS";
constexpr const char* kRoundTrip = "command/getMtnList/WebServiceManager";
constexpr const char* kKeepAlive = "command/getMtnList/floor:curl-keep-alive";
constexpr const char* kFresh = "command/getMtnList/floor:curl-fresh-connection";
constexpr const char* kFreshClosed = "command/getMtnList/floor:curl-fresh-connection-closed-after";
constexpr const char* kHops = "command/main-to-worker-and-back";
constexpr const char* kNetLayer = "command/getMtnList/net-layer-POST";
constexpr const char* kThreadFloor = "command/getMtnList/floor:curl-multi-on-a-thread";

// The subscriber's lines, as the backend lists them.
const char* const kReply =
    R"({"response":{"cmd":"getMtnList","statuscode":"200","statusmessage":"Success","accounts":[)"
    R"({"firstname":"Dana","mdn":"5550142210","isupgradeeligible":true,"imageurl":"https://images.orvane.example/devices/101_300x300.jpg"},)"
    R"({"firstname":"Sam","mdn":"5550142211","isupgradeeligible":false,"imageurl":"https://images.orvane.example/devices/102_300x300.jpg"},)"
    R"({"firstname":"Ari","mdn":"5550142212","isupgradeeligible":true,"imageurl":"https://images.orvane.example/devices/103_300x300.jpg"},)"
    R"({"firstname":"Lee","mdn":"5550142213","isupgradeeligible":false,"imageurl":"https://images.orvane.example/devices/104_300x300.jpg"}]}})";

// A backend of its own for each run, so the threads of its finished connections end with it.
struct Backend {
    Backend() {
        server.reply("getMtnList", kReply);
        kInStoreServerRoot.set(server.baseUrl());
    }
    testsupport::InStoreBackend server;
};

// Sends getMtnList and runs the main loop until its success notification; false when it failed.
bool roundTrip(bool& done, bool& succeeded) {
    done = succeeded = false;
    WebServiceManager::OperationRef op = WebServiceManager::sharedWebServiceManager().getMtnList();
    return op && fnd::RunLoop::main().runUntil([&] { return done; }, 10) && succeeded;
}

void webServiceManager(benchmark::State& state) {
    Backend backend;
    bool done = false, succeeded = false;
    auto& centre = fnd::NotificationCenter::defaultCenter();
    fnd::ObserverTokenRef ok = centre.addObserver(kSuccess, [&](const fnd::Notification& n) {
        done = true;
        succeeded = n.object["accounts"].count() == 4;
    });
    fnd::ObserverTokenRef failed = centre.addObserver("NOTIFICATION_GETMTNLIST_FAIL", [&](const fnd::Notification&) {
        done = true;
    });
    if (!roundTrip(done, succeeded)) state.SkipWithError("getMtnList did not succeed over loopback");
    for (auto _ : state) {
        if (!roundTrip(done, succeeded)) {
            state.SkipWithError("getMtnList did not succeed over loopback");
            break;
        }
    }
}

// The body and header fields our client sends, taken from the request the backend recorded.
struct Sent {
    std::string body;
    std::vector<std::string> headers;
};

Sent sentByClient(Backend& backend) {
    bool done = false, succeeded = false;
    fnd::ObserverTokenRef ok = fnd::NotificationCenter::defaultCenter().addObserver(
        kSuccess, [&](const fnd::Notification&) { done = succeeded = true; });
    Sent sent;
    if (!roundTrip(done, succeeded)) return sent;
    std::vector<testsupport::RecordedRequest> requests = backend.server.requests("getMtnList");
    if (requests.empty()) return sent;
    sent.body = requests.back().body;
    for (const testsupport::Header& h : requests.back().headers) {
        const std::string name = fnd::text::lowercase(h.name);
        if (name == "host" || name == "content-length") continue;   // libcurl writes these itself
        sent.headers.push_back(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
    }
    backend.server.clearRequests();
    return sent;
}

bool recorded(benchmark::State& state, const Sent& sent) {
    if (sent.body.empty()) state.SkipWithError("the client's request was not recorded");
    return !sent.body.empty();
}

void bareCurl(benchmark::State& state, bench::BareCurl::Connection connection) {
    Backend backend;
    Sent sent = sentByClient(backend);
    if (!recorded(state, sent)) return;
    const std::string url = backend.server.url(testsupport::InStoreBackend::kPath);
    bench::BareCurl curl(sent.headers, connection);
    if (!curl.post(url, sent.body)) state.SkipWithError("the bare POST failed");
    for (auto _ : state) {
        if (!curl.post(url, sent.body)) {
            state.SkipWithError("the bare POST failed");
            break;
        }
        benchmark::DoNotOptimize(curl.body().data());
    }
}

// The same POST through the network layer alone (a request operation, as the client builds it),
// to tell the client's share from the network layer's.
void netLayerPost(benchmark::State& state) {
    Backend backend;
    Sent sent = sentByClient(backend);
    if (!recorded(state, sent)) return;
    net::URLRequest request = WebServiceManager::sharedWebServiceManager().httpClientRequest;
    for (auto _ : state) {
        bool done = false, ok = false;
        auto op = net::HTTPRequestOperation::withRequest(
            request, [&](const net::HTTPRequestOperation::Ref&) { done = ok = true; },
            [&](const net::HTTPRequestOperation::Ref&, const fnd::ErrorRef&) { done = true; });
        op->start();
        if (!fnd::RunLoop::main().runUntil([&] { return done; }, 10) || !ok) {
            state.SkipWithError("the POST failed");
            break;
        }
    }
}

void bareCurlThread(benchmark::State& state) {
    Backend backend;
    Sent sent = sentByClient(backend);
    if (!recorded(state, sent)) return;
    const std::string url = backend.server.url(testsupport::InStoreBackend::kPath);
    bench::BareCurlThread curl(sent.headers);
    for (auto _ : state) {
        if (!curl.post(url, sent.body)) {
            state.SkipWithError("the bare POST failed");
            break;
        }
    }
}

// What two thread hops cost here, which the synchronous floor does not pay: a block sent from the
// main thread to a worker, which posts the answer back to the main loop.
void threadHops(benchmark::State& state) {
    fnd::QueueRef worker = fnd::DispatchQueue::serial("bench.hop");
    for (auto _ : state) {
        bool done = false;
        worker->async([&done] { fnd::RunLoop::main().post([&done] { done = true; }); });
        if (!fnd::RunLoop::main().runUntil([&] { return done; }, 10)) {
            state.SkipWithError("the block did not come back");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::DeviceHome home;
    benchmark::RegisterBenchmark(kRoundTrip, webServiceManager)->Unit(benchmark::kMicrosecond)->UseRealTime();
    using Connection = bench::BareCurl::Connection;
    const std::pair<const char*, Connection> floors[] = {
        {kKeepAlive, Connection::keptAlive}, {kFresh, Connection::fresh}, {kFreshClosed, Connection::freshClosedAfter}};
    for (const auto& [name, connection] : floors)
        benchmark::RegisterBenchmark(name, [connection = connection](benchmark::State& st) { bareCurl(st, connection); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark(kThreadFloor, bareCurlThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark(kNetLayer, netLayerPost)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark(kHops, threadHops)->Unit(benchmark::kMicrosecond)->UseRealTime();
    return bench::runWithRatios(
        argc, argv,
        {{kRoundTrip, kFresh, 1.2},
         {kRoundTrip, kFreshClosed, 1.2},
         {kRoundTrip, kKeepAlive, 1.2},
         {kRoundTrip, kNetLayer, 0},
         {kNetLayer, kThreadFloor, 0},
         {kThreadFloor, kFreshClosed, 0}});
}
