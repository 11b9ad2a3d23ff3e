// Image arrivals on a screen of web image views: 200 broadcasts of the image download, one per
// run-loop turn as downloads finish, into a screen of 2,000 image views and into one of 20. In both
// the arrivals are for 20 URLs (ten each) that 20 of the views show, so both do the same work for
// the views that take an image; the other 1,980 show URLs of their own. Each arrival is posted on
// the main queue as the download posts it, and its turn ends with the layout and display passes.
//
// What an arrival costs should not grow with the views that do not show it: the larger screen may
// take at most 1.5 times the smaller one's time.
#include "bench/support/DeviceHome.h"
#include "bench/support/Ratios.h"

#include "services/InStoreWebImageView.h"
#include "services/WebServiceManager.h"

#include "platform/device/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kArrivals = 200;
constexpr int kShownURLs = 20;
constexpr int kSide = 32;
constexpr int kPerRow = 10;

std::string name(int views) { return "arrivals/200-into-" + std::to_string(views) + "-image-views"; }

std::string shownURL(int i) { return "https://images.example.com/shown/" + std::to_string(i) + ".png"; }

// A window whose content is a grid of `count` web image views, the first 20 showing the arriving
// URLs, laid out and drawn once.
struct ImageScreen {
    explicit ImageScreen(int count) {
        window = std::make_shared<ui::Window>();
        auto content = std::make_shared<ui::View>(ui::Rect(0, 0, kPerRow * kSide, (count / kPerRow + 1) * kSide));
        window->addSubview(content);
        for (int i = 0; i < count; ++i) {
            auto view = std::make_shared<InStoreWebImageView>(
                ui::Rect((i % kPerRow) * kSide, (i / kPerRow) * kSide, kSide, kSide));
            view->awakeFromNib();
            view->setCurrentImageUrl(i < kShownURLs ? shownURL(i)
                                                    : "https://images.example.com/other/" + std::to_string(i) + ".png");
            content->addSubview(view);
            views.push_back(view);
        }
        window->makeKeyAndVisible();
        ui::View::runPasses();
    }
    ~ImageScreen() { window->setHidden(true); }

    ui::WindowRef window;
    std::vector<std::shared_ptr<InStoreWebImageView>> views;
};

void arrivals(benchmark::State& state, int views) {
    ImageScreen screen(views);
    const ui::ImageRef image = ui::Image::imageWithSize({kSide, kSide}, ui::Color::colorWithRed(0.2, 0.4, 0.6, 1));
    int heard = 0;
    fnd::ObserverTokenRef counter = fnd::NotificationCenter::defaultCenter().addObserver(
        WebServiceManager::kImageDownloadSuccess, [&heard](const fnd::Notification&) { ++heard; });
    for (auto _ : state) {
        heard = 0;
        for (int i = 0; i < kArrivals; ++i) {
            const std::string url = shownURL(i % kShownURLs);
            fnd::RunLoop::main().post([url, image] {
                fnd::NotificationCenter::defaultCenter().post(WebServiceManager::kImageDownloadSuccess,
                                                              fnd::Value::dictionary({{"image", image}, {"imageURL", url}}));
            });
            if (!fnd::RunLoop::main().runUntil([&] { return heard == i + 1; }, 10)) {
                state.SkipWithError("an arrival was not delivered");
                return;
            }
        }
    }
    bool shown = true;
    for (int i = 0; i < kShownURLs; ++i) shown = shown && screen.views[i]->image() == image;
    for (int i = kShownURLs; i < views; ++i) shown = shown && !screen.views[i]->image();
    if (!shown) state.SkipWithError("the images did not reach exactly the views of their URLs");
    state.counters["views"] = views;
}

}  // namespace

int main(int argc, char** argv) {
    bench::DeviceHome home;
    dev::Screen::mainScreen().setSize(320, 568);
    for (int views : {20, 2000})
        benchmark::RegisterBenchmark(name(views).c_str(), [views](benchmark::State& s) { arrivals(s, views); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    std::vector<bench::Ratio> ratios;
    for (auto clock : {bench::Ratio::Clock::Real, bench::Ratio::Clock::Cpu})
        ratios.push_back({name(2000), name(20), 1.5, clock});
    return bench::runWithRatios(argc, argv, ratios);
}
