// The reply path: a store-entry reply from the bytes the network delivered to the notification
// posted on the main thread, through the backend client's reply parser, against its floor:
// simdjson's DOM parse of the same bytes plus a plain tree of standard containers built from it.
//
// The reply comes once over loopback from the in-store backend, so the operation holds it as a
// real transfer left it; each iteration then runs the client's reply handling on that operation.
#include "bench/support/DeviceHome.h"
#include "bench/support/PlainTree.h"
#include "bench/support/Ratios.h"
#include "bench/support/StoreEntryReply.h"

#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include "tests/support/InStoreBackend.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// The observer in replyToNotification listens under this exact string; a different spelling would
// leave its received value unset.
constexpr const char* kSuccess = "NOTIFICATION_ON_ENTRY_SUCCESS";

// The byte count is both the size asked of the reply generator and the key of the fixture cache,
// while the label becomes the middle part of the benchmark names.
struct Sample {
    std::string label;
    std::size_t bytes;
};
const Sample kSamples[] = {{"200KB", 200 * 1024}, {"2MB", 2 * 1024 * 1024}};

// The text and the padded copy hold the same bytes. simdjson may read past the end of its input,
// so it needs the padded form, and copying here keeps that cost out of the timed loops.
struct Fixture {
    std::string text;
    simdjson::padded_string padded;
    WebServiceManager::OperationRef operation;   // a finished onEntry holding the reply
};

// Ends the whole process with status 2, so no caller goes on with a half-made fixture.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "reply benchmark: %s\n", why.c_str());
    std::exit(2);
}

// Made once per size: the reply fetched over loopback by the real onEntry.
Fixture& fixture(std::size_t bytes) {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count; the cache keeps those calls, and the other benchmarks of the same size,
    // from fetching again.
    static std::map<std::size_t, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& slot = fixtures[bytes];
    if (slot) return *slot;
    slot = std::make_unique<Fixture>();
    slot->text = bench::storeEntryReply(bytes);
    slot->padded = simdjson::padded_string(slot->text);

    testsupport::InStoreBackend backend;
    backend.reply("onEntry", slot->text);
    // Set before onEntry so that the request goes to the loopback backend, which lives until this
    // function returns and so outlasts the wait below.
    kInStoreServerRoot.set(backend.baseUrl());
    WebServiceManager::OperationRef op = WebServiceManager::sharedWebServiceManager().onEntry("1712", "95");
    if (!op || !fnd::RunLoop::main().runUntil([&] { return op->isFinished(); }, 30))
        fail("onEntry did not finish over loopback");
    // Compares lengths, not contents: a shortened reply would give the client less to parse than
    // the floor.
    if (op->error() || op->responseData().size() != slot->text.size()) fail("onEntry did not get the whole reply");
    slot->operation = op;
    return *slot;
}

void replyToNotification(benchmark::State& state, std::size_t bytes) {
    Fixture& f = fixture(bytes);
    WebServiceManager& manager = WebServiceManager::sharedWebServiceManager();
    fnd::Value received;
    // The observer writes into received by reference, so received is declared first and outlives
    // the token.
    fnd::ObserverTokenRef token = fnd::NotificationCenter::defaultCenter().addObserver(
        kSuccess, [&](const fnd::Notification& n) { received = n.object; });
    for (auto _ : state) {
        // Works on the finished operation, so no transfer is timed.
        manager.parseResponseObject({}, f.operation, "onEntry", {});
        benchmark::DoNotOptimize(received);
    }
    if (received["cards"].count() == 0) state.SkipWithError("the notification carried no store-entry reply");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

void domAndPlainTree(benchmark::State& state, std::size_t bytes) {
    Fixture& f = fixture(bytes);
    // Kept across iterations so its buffers are reused. An element points into the parser's
    // memory, so the tree must be built before the next parse.
    simdjson::dom::parser parser;
    std::size_t nodes = 0;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(f.padded).get(root)) {
            state.SkipWithError("simdjson refused the reply");
            break;
        }
        bench::PlainValue tree = bench::plainTree(root);
        benchmark::DoNotOptimize(tree);
        // Counts the root object's own members, not the nodes of the whole tree.
        nodes = std::get<bench::PlainValue::Object>(tree.v).size();
    }
    if (nodes == 0) state.SkipWithError("the plain tree is empty");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

void domOnly(benchmark::State& state, std::size_t bytes) {
    Fixture& f = fixture(bytes);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(f.padded).get(root)) {
            state.SkipWithError("simdjson refused the reply");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    // Total bytes over all iterations: 10 iterations of a 204800-byte reply give 2048000, from
    // which the library derives throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

// Builds names such as reply/200KB/WebServiceManager, for registration and ratios alike, so the
// two agree.
std::string name(const Sample& s, const char* what) { return "reply/" + s.label + "/" + what; }

}  // namespace

int main(int argc, char** argv) {
    bench::DeviceHome home;
    std::vector<bench::Ratio> ratios;
    for (const Sample& s : kSamples) {
        // A local copy for the lambdas to capture by value, as they run after this loop has ended.
        const std::size_t bytes = s.bytes;
        benchmark::RegisterBenchmark(name(s, "WebServiceManager").c_str(),
                                     [bytes](benchmark::State& st) { replyToNotification(st, bytes); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name(s, "floor:dom+plain-tree").c_str(),
                                     [bytes](benchmark::State& st) { domAndPlainTree(st, bytes); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(name(s, "bare-dom-parse").c_str(),
                                     [bytes](benchmark::State& st) { domOnly(st, bytes); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        ratios.push_back({name(s, "WebServiceManager"), name(s, "floor:dom+plain-tree"), 1.5});
        ratios.push_back({name(s, "WebServiceManager"), name(s, "bare-dom-parse"), 0});
    }
    return bench::runWithRatios(argc, argv, ratios);
}
