// The store home's build for 100 and 1,000 cards: the home made from a store-entry reply and laid
// out until its rows show every card, with the image arrival excluded (the build ends when the
// layout does) and included (it ends when every image the cards asked for has come, from an empty
// image cache). The cards are the example store's rows repeated, each card's pictures at an
// address of its own (300 x 300 JPEG) so that every card fetches its own.
//
// The cost per card is the time over the number of cards; from 100 to 1,000 it should grow at
// most 1.5 times, in wall-clock time and in the main thread's CPU time (the benchmark runs on the
// main thread, and its CPU time is that thread's).
#include "bench/support/DeviceHome.h"
#include "bench/support/Ratios.h"

#include "instore/BeaconManager.h"
#include "instore/InStoreHomeController.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/device/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kImageBase = "https://images.example.com/";

std::string name(int cards, bool images) {
    return "home/" + std::to_string(cards) + "-cards/" + (images ? "with-images" : "no-images");
}

// The servers and the window, for the whole program.
struct Stage {
    Stage() {
        dev::Screen::mainScreen().setSize(320, 568);
        kInStoreServerRoot.set(backend.baseUrl());
        std::string text;
        if (fnd::files::readText(std::string(MYORVANE_TEST_DATA) + "/instore/store-entry.json", text))
            fixture = fnd::json::parse(text)["response"];
        fnd::UserDefaults::standard().setObject("inStoreConfigResponse", fixture["config"]);
        nav = std::make_shared<ui::NavigationController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    ~Stage() { window->setHidden(true); }

    // A copy of `v` whose image addresses point at the host, each with the card's number.
    fnd::Value own(const fnd::Value& v, int card) {
        if (v.isArray()) {
            std::vector<fnd::Value> items;
            for (const fnd::Value& item : v.elements()) items.push_back(own(item, card));
            return fnd::Value::array(std::move(items));
        }
        if (!v.isDictionary()) return v;
        std::vector<std::pair<std::string, fnd::Value>> entries;
        for (auto& [key, value] : v.entries()) {
            if (key == "imageurl" && value.isString() && fnd::text::hasPrefix(value.str(), kImageBase)) {
                std::string path = "/" + value.str().substr(std::string(kImageBase).size());
                if (served.insert(path).second)
                    images.addImage(path, testsupport::ImageHost::Format::Jpeg, 300, 300, 0x446688);
                entries.emplace_back(key, images.url(path) + "?card=" + std::to_string(card));
            } else {
                entries.emplace_back(key, own(value, card));
            }
        }
        return fnd::Value::dictionary(std::move(entries));
    }

    // The example reply with its rows repeated until they hold `count` cards.
    fnd::Value entryWith(int count) {
        std::vector<fnd::Value> rows;
        std::vector<fnd::Value> exampleRows = fixture["cards"].elements();
        for (int card = 0, row = 0; card < count && !exampleRows.empty(); ++row) {
            std::vector<fnd::Value> cards;
            for (const fnd::Value& c : exampleRows[row % exampleRows.size()].elements()) {
                if (card == count) break;
                cards.push_back(own(c, card++));
            }
            rows.push_back(fnd::Value::array(std::move(cards)));
        }
        fnd::Value entry = fixture.mutableCopy();
        entry.set("cards", fnd::Value::array(std::move(rows)));
        return entry;
    }

    testsupport::InStoreBackend backend;
    testsupport::ImageHost images;
    std::set<std::string> served;
    fnd::Value fixture;
    ui::NavigationControllerRef nav;
    ui::WindowRef window;
};

Stage& stage() {
    static Stage* s = new Stage();   // lives to the process end, with its connections
    return *s;
}

// Builds the home for the entry and lays it out until its rows show every card.
std::shared_ptr<InStoreHomeController> build(const fnd::Value& entry) {
    BeaconManager::sharedInstance()->m_storeEntryResponse = entry;
    auto board = ui::Storyboard::storyboardWithName("InStore");
    auto home = std::dynamic_pointer_cast<InStoreHomeController>(
        board ? board->instantiateViewControllerWithIdentifier("InStoreHome") : nullptr);
    if (!home) return nullptr;
    stage().nav->setViewControllers({home}, false);
    ui::TestDriver driver(stage().window);
    for (int pass = 0; pass < 4; ++pass) driver.layout();
    return home;
}

struct Arrivals {
    Arrivals() {
        token = fnd::NotificationCenter::defaultCenter().addObserver(
            WebServiceManager::kImageDownloadSuccess, [this](const fnd::Notification&) { ++count; });
    }
    int count = 0;
    fnd::ObserverTokenRef token;
};

// Takes the home down and lets what it left on the main loop run (not timed).
void tearDown(std::shared_ptr<InStoreHomeController>& home) {
    stage().nav->setViewControllers({}, false);
    home.reset();
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
}

void homeBuild(benchmark::State& state, int cards, bool withImages) {
    Stage& s = stage();
    fnd::Value entry = s.entryWith(cards);
    Arrivals arrivals;
    auto& images = WebServiceManager::sharedWebServiceManager();
    // How many images a build asks for: counted once, from an empty cache, waiting until they stop.
    images.deleteAllLocalCacheImages();
    auto home = build(entry);
    if (!home) {
        state.SkipWithError("the store home could not be made");
        return;
    }
    auto rows = home->mainCollectionView.lock();
    if (!rows || static_cast<int>(rows->visibleCells().size()) != cards) {
        state.SkipWithError("the store home does not show every card");
        return;
    }
    int seen = -1;
    while (seen != arrivals.count) {
        seen = arrivals.count;
        fnd::RunLoop::main().runUntil([] { return false; }, 1.0);
    }
    const int expected = arrivals.count;
    tearDown(home);
    for (auto _ : state) {
        state.PauseTiming();
        images.deleteAllLocalCacheImages();
        arrivals.count = 0;
        state.ResumeTiming();
        home = build(entry);
        if (withImages && !fnd::RunLoop::main().runUntil([&] { return arrivals.count >= expected; }, 60)) {
            state.SkipWithError("not every image arrived");
            break;
        }
        state.PauseTiming();
        if (!withImages) fnd::RunLoop::main().runUntil([&] { return arrivals.count >= expected; }, 60);
        tearDown(home);
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
    state.counters["images"] = expected;
    state.counters["per_card"] = benchmark::Counter(static_cast<double>(cards),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    bench::DeviceHome home;
    std::vector<bench::Ratio> ratios;
    for (bool withImages : {false, true}) {
        for (int cards : {100, 1000})
            benchmark::RegisterBenchmark(name(cards, withImages).c_str(),
                                         [cards, withImages](benchmark::State& s) { homeBuild(s, cards, withImages); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        // 1,000 cards against 100, per card: the time ratio over the ten times as many cards, in
        // wall-clock time and in the main thread's CPU time (waiting for downloads costs none).
        for (auto clock : {bench::Ratio::Clock::Real, bench::Ratio::Clock::Cpu})
            ratios.push_back({name(1000, withImages), name(100, withImages), 1.5, clock, 10.0});
    }
    return bench::runWithRatios(argc, argv, ratios);
}
