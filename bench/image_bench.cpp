// Images: 200 product shots of 300 x 300 JPEG through the backend client's download queue, cold
// (empty image cache), against bare libcurl fetches with 8 transfers at once plus the same JPEG
// decode and PNG encode; and a cache hit against the bare decode of the cached file.
#include "bench/support/BareCodecs.h"
#include "bench/support/BareCurl.h"
#include "bench/support/DeviceHome.h"
#include "bench/support/Ratios.h"

#include "services/WebServiceManager.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include "tests/support/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Five timed runs share one loopback image host. The client's runs push URLs through the manager
// and turn the main loop until the broadcasts counted by Arrivals are in; the floors fetch,
// decode, encode or read with bare helpers instead. Both cache-hit runs first fill the image cache
// with downloadAll, so even that floor reads files the manager wrote. An Arrivals has to exist
// before downloads are requested, because its observer is what ends the wait. At the end main
// pairs the runs by name as ratios.
constexpr int kImages = 200;
constexpr int kSide = 300;
constexpr int kTransfersAtOnce = 8;

// These names both register the runs and pick them out for the ratios in main, so the two uses
// have to stay identical.
constexpr const char* kColdQueue = "image/200-cold/WebServiceManager";
constexpr const char* kColdFloor = "image/200-cold/floor:curl-8-at-once+decode+png";
constexpr const char* kColdFloorWrite = "image/200-cold/floor:curl-8-at-once+decode+png+atomic-write";
constexpr const char* kHit = "image/cache-hit/WebServiceManager";
constexpr const char* kHitFloor = "image/cache-hit/floor:read+png-decode";

// The image host of the demo store's product shots, made once.
struct Host {
    // Picture i sits at urls[i]: i = 0 is /products/1000_300x300.jpg and i = 199 is
    // /products/1199_300x300.jpg. The image call gets i + 1, so its number runs from 1 to 200.
    Host() {
        for (int i = 0; i < kImages; ++i) {
            const std::string path = "/products/" + std::to_string(1000 + i) + "_300x300.jpg";
            server.reply("GET", path,
                         testsupport::Reply::bytes(bench::photoJpeg(kSide, kSide, static_cast<std::uint32_t>(i + 1)),
                                                   "image/jpeg"));
            urls.push_back(server.url(path));
        }
    }
    testsupport::LoopbackServer server;
    std::vector<std::string> urls;
};

Host& host() {
    static Host* h = new Host();   // lives to the process end, with its connections
    return *h;
}

WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }

// Counts the image broadcasts: those with an image, and those without.
struct Arrivals {
    // The callback holds this object's address, so a copy's counts would stay still while the
    // original's went on rising.
    Arrivals() {
        token = fnd::NotificationCenter::defaultCenter().addObserver(
            WebServiceManager::kImageDownloadSuccess, [this](const fnd::Notification& n) {
                // A broadcast without an image is counted too, so a failed download can end a wait
                // at once instead of letting it run to its time limit.
                if (n.object["image"].isObject()) ++images;
                else ++empty;
                lastURL = n.object["imageURL"].str();
            });
    }
    int images = 0;
    int empty = 0;
    std::string lastURL;
    fnd::ObserverTokenRef token;
};

// Counts broadcasts, not distinct URLs: 199 images and 1 empty reach 200 and end the wait, but the
// result is false. The counts are cleared before the first request, since leftovers from an
// earlier round would end the wait early.
bool downloadAll(Arrivals& arrivals) {
    arrivals.images = arrivals.empty = 0;
    for (const std::string& url : host().urls) manager().downloadImageWithURLString(url);
    return fnd::RunLoop::main().runUntil([&] { return arrivals.images + arrivals.empty >= kImages; }, 120) &&
           arrivals.empty == 0;
}

void coldQueue(benchmark::State& state) {
    // Makes the host's pictures before the timed loop, so that the first iteration does not pay
    // for encoding them.
    host();
    Arrivals arrivals;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, every iteration after the first would find its images in the cache and not
        // be cold.
        manager().deleteAllLocalCacheImages();
        state.ResumeTiming();
        if (!downloadAll(arrivals)) {
            state.SkipWithError("not every image arrived");
            break;
        }
    }
    // Three iterations report 600 items, which gives a rate in images rather than in rounds.
    state.SetItemsProcessed(state.iterations() * kImages);
}

// Temporary file, rename, no flushes: how the image cache writes its files.
bool writeAtomically(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name, temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A short write counts as a failure and is not resumed. The close comes first in the return
    // expression so that the descriptor is released even then, and the rename happens only once
    // all the bytes are written.
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok && ::rename(temporary.c_str(), path.c_str()) == 0;
}

void coldFloor(benchmark::State& state, bool write) {
    Host& h = host();
    const std::string folder = fnd::Home::caches() + "/bench-floor";
    std::vector<std::unique_ptr<bench::BareCurl>> clients;
    // One client for each worker, kept across iterations, so no two threads use the same one and
    // its setup is not timed.
    for (int w = 0; w < kTransfersAtOnce; ++w) clients.push_back(std::make_unique<bench::BareCurl>());
    std::atomic<bool> failed{false};
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        state.ResumeTiming();
        // Starting and joining the threads falls inside the timed part.
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < kTransfersAtOnce; ++w) {
            workers.emplace_back([&, client = clients[w].get()] {
                // The atomic increment hands each index to one worker. When nothing fails, each of
                // the 8 workers draws one index too many before it stops, so next ends at 208.
                for (int i; (i = next++) < kImages;) {
                    bench::Rgba rgba;
                    std::string png;
                    // The steps run left to right and stop at the first failure; with write false
                    // the last one is skipped.
                    if (!client->get(h.urls[i]) || !bench::decodeJpeg(client->body(), rgba) ||
                        (png = bench::encodePng(rgba)).empty() ||
                        (write && !writeAtomically(folder, std::to_string(i) + ".png", png))) {
                        failed = true;
                        return;
                    }
                    benchmark::DoNotOptimize(png.data());
                }
            });
        }
        // The workers use next and failed by reference, so they must end before this iteration's
        // locals go. Only then is the failure reported, from the benchmark's own thread.
        for (std::thread& t : workers) t.join();
        if (failed) {
            state.SkipWithError("a bare fetch, decode or encode failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}

void cacheHit(benchmark::State& state) {
    Host& h = host();
    Arrivals arrivals;
    manager().deleteAllLocalCacheImages();
    if (!downloadAll(arrivals)) {
        state.SkipWithError("the cache could not be filled");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        // Goes round the 200 URLs, so iteration 201 asks for the first again.
        const std::string& url = h.urls[i++ % h.urls.size()];
        arrivals.images = arrivals.empty = 0;
        manager().downloadImageWithURLString(url);
        // One request is in flight at a time, and the URL check makes sure that the broadcast
        // answers this one.
        if (!fnd::RunLoop::main().runUntil([&] { return arrivals.images + arrivals.empty > 0; }, 10) ||
            arrivals.empty || arrivals.lastURL != url) {
            state.SkipWithError("the cached image did not arrive");
            break;
        }
    }
}

void cacheHitFloor(benchmark::State& state) {
    Arrivals arrivals;
    manager().deleteAllLocalCacheImages();
    if (!downloadAll(arrivals)) {
        state.SkipWithError("the cache could not be filled");
        return;
    }
    std::vector<std::string> files;
    // The listing has no set order, which does not matter here because the pictures all have the
    // same dimensions.
    for (const auto& entry : std::filesystem::directory_iterator(manager().getImageStoragePath()))
        files.push_back(entry.path().string());
    std::size_t i = 0;
    for (auto _ : state) {
        std::ifstream in(files[i++ % files.size()], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bench::Rgba rgba;
        // The width check catches a file that decodes but is not one of the 300-pixel pictures.
        if (!bench::decodePng(bytes, rgba) || rgba.width != kSide) {
            state.SkipWithError("a cached file did not decode");
            break;
        }
        benchmark::DoNotOptimize(rgba.pixels.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::DeviceHome home;
    // Much of the work happens off the benchmark's thread, whose CPU time would miss it, so
    // wall-clock time is used.
    benchmark::RegisterBenchmark(kColdQueue, coldQueue)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kColdFloor, [](benchmark::State& st) { coldFloor(st, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(kColdFloorWrite, [](benchmark::State& st) { coldFloor(st, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(kHit, cacheHit)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark(kHitFloor, cacheHitFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
    // The cold queue is held to 1.3 times the floor without file writes: a floor of 100 ms allows
    // it 130 ms. A cache hit is held to 1.2 times its floor.
    return bench::runWithRatios(argc, argv,
                                {{kColdQueue, kColdFloor, 1.3}, {kColdQueue, kColdFloorWrite, 0}, {kHit, kHitFloor, 1.2}});
}
