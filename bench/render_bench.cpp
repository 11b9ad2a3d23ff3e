// Drawing a frame of two screens into a picture at the phone's 2x scale: the store home of the
// example store, and the full comparison of four devices. The floor is a bare cairo and pango
// program that draws the same rectangles, images and texts, gathered once from the same screen,
// straight onto a surface of the same size with the renderer's fonts, and hands back straight RGBA pixels as the renderer
// does; it makes its text layouts anew every frame, as the renderer does. The renderer may take at
// most 1.3 times the floor's time.
//
// Each benchmark reports the time per frame, and the program's peak resident memory (max_rss_mb)
// after its frames.
#include "bench/support/DeviceHome.h"
#include "bench/support/Ratios.h"

#include "devicewall/DeviceWallCompareMaximizedViewController.h"
#include "instore/BeaconManager.h"
#include "instore/InStoreHomeController.h"

#include "platform/render/Painter.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/device/Screen.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kScale = 2;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

fnd::Value compareEntry(const std::string& id) {
    return fnd::Value::dictionary({{"status", "Device Found"}, {"id", id}, {"deviceName", "Orvane Phone " + id},
                                   {"memory", fnd::Value::dictionary({{"capacity", fnd::Value::array({32, 64})},
                                                                      {"memoryRating", 48}})},
                                   {"battery", fnd::Value::dictionary({{"usage_Time", "20"}, {"batteryRating", "6"}})},
                                   {"os", "Android 4.4"}, {"rating", "4.5"}, {"price", "199.99"}});
}

fnd::Value compareReply() {
    fnd::Value data = fnd::Value::array();
    for (const char* id : {"a1", "a2", "a3", "a4"}) data.append(compareEntry(id));
    return fnd::Value::dictionary({
        {"keys", fnd::Value::array({fnd::Value::dictionary({{"memory", "Memory"}}),
                                    fnd::Value::dictionary({{"battery", "Battery"}}),
                                    fnd::Value::dictionary({{"rating", "Rating"}})})},
        {"compareDeviceData", data},
        {"ratingThreshHolds", fnd::Value::array({fnd::Value::dictionary({{"category", "memory"}, {"max", "64"}}),
                                                 fnd::Value::dictionary({{"category", "battery"}, {"max", "10"}})})},
    });
}

// The window with a navigation stack, and the two screens shown in it in turn.
struct Stage {
    Stage() {
        dev::Screen::mainScreen().usePreset(dev::ScreenPreset::Phone4);
        std::string text;
        if (fnd::files::readText(std::string(MYORVANE_TEST_DATA) + "/instore/store-entry.json", text))
            entry = fnd::json::parse(text)["response"];
        fnd::UserDefaults::standard().setObject("inStoreConfigResponse", entry["config"]);
        nav = std::make_shared<ui::NavigationController>();
        window = std::make_shared<ui::Window>();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }

    bool showHome() {
        BeaconManager::sharedInstance()->m_storeEntryResponse = entry;
        auto board = ui::Storyboard::storyboardWithName("InStore");
        auto home = board ? board->instantiateViewControllerWithIdentifier("InStoreHome") : nullptr;
        if (!home) return false;
        nav->setViewControllers({home}, false);
        settle();
        return true;
    }
    bool showComparison() {
        auto board = ui::Storyboard::storyboardWithName("InStoreDeviceWall");
        auto full = std::dynamic_pointer_cast<DeviceWallCompareMaximizedViewController>(
            board ? board->instantiateViewControllerWithIdentifier("compareMaximized") : nullptr);
        if (!full) return false;
        full->setM_json(compareReply());
        full->setCompareDeviceArray(fnd::Value::array({"a1", "a2", "a3", "a4"}));
        nav->setViewControllers({full}, false);
        settle();
        full->reloadPage();
        settle();
        return true;
    }
    void settle() {
        ui::TestDriver driver(window);
        for (int pass = 0; pass < 4; ++pass) driver.layout();
        ui::View::runPasses();
    }

    fnd::Value entry;
    ui::NavigationControllerRef nav;
    ui::WindowRef window;
};

Stage& stage() {
    static Stage* s = new Stage();   // lives to the process end
    return *s;
}

// What the floor draws: the screen's fills, pictures and texts in window coordinates.
struct Scene {
    struct Fill {
        ui::Rect rect;
        double r, g, b, a;
    };
    struct Picture {
        ui::Rect rect;
        cairo_surface_t* surface;
    };
    struct Text {
        ui::Rect rect;
        std::string text, fontName;
        double size;
    };
    std::vector<Fill> fills;
    std::vector<Picture> pictures;
    std::vector<Text> texts;

    ~Scene() {
        for (auto& p : pictures) cairo_surface_destroy(p.surface);
    }

    void gather(const ui::View& view) {
        if (view.isHidden() || view.alpha() <= 0) return;
        const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        if (auto c = view.backgroundColor(); c && c->alpha > 0) fills.push_back({r, c->red, c->green, c->blue, c->alpha});
        if (auto iv = dynamic_cast<const ui::ImageView*>(&view); iv && iv->image()) pictures.push_back({r, surfaceOf(*iv->image())});
        if (auto label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty())
            texts.push_back({r, label->text(), label->effectiveFont()->fontName, label->effectiveFont()->pointSize});
        for (const auto& sub : view.subviews()) gather(*sub);
    }

    static cairo_surface_t* surfaceOf(const ui::Image& image) {
        const int w = std::max(1, image.pixelWidth()), h = std::max(1, image.pixelHeight());
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        const auto& rgba = image.rgba();
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        if (rgba.size() == static_cast<std::size_t>(w) * h * 4)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                    reinterpret_cast<std::uint32_t*>(data + y * stride)[x] =
                        (unsigned(p[3]) << 24) | (unsigned(p[0] * p[3] / 255) << 16) | (unsigned(p[1] * p[3] / 255) << 8) |
                        unsigned(p[2] * p[3] / 255);
                }
        cairo_surface_mark_dirty(s);
        return s;
    }
};

// The floor's fonts: the same font files, configuration and pango context as the renderer's, so
// the two differ only in what they do per frame.
PangoContext* bareContext() { return text::FontLibrary::shared().context(); }

// The floor: the gathered scene drawn with cairo and pango alone.
void drawBare(const Scene& scene) {
    // One buffer: cairo draws into the pixels that are handed back.
    const ui::Rect screen = ui::screenBounds();
    const int w = static_cast<int>(screen.width() * kScale), h = static_cast<int>(screen.height() * kScale);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(rgba.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    for (const auto& f : scene.fills) {
        cairo_rectangle(cr, f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height());
        cairo_set_source_rgba(cr, f.r, f.g, f.b, f.a);
        cairo_fill(cr);
    }
    for (const auto& p : scene.pictures) {
        const int w = cairo_image_surface_get_width(p.surface), h = cairo_image_surface_get_height(p.surface);
        cairo_save(cr);
        cairo_rectangle(cr, p.rect.x(), p.rect.y(), p.rect.width(), p.rect.height());
        cairo_clip(cr);
        cairo_translate(cr, p.rect.x(), p.rect.y());
        cairo_scale(cr, p.rect.width() / w, p.rect.height() / h);
        cairo_set_source_surface(cr, p.surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    PangoContext* context = bareContext();
    for (const auto& t : scene.texts) {
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* d = pango_font_description_from_string("Liberation Sans");
        pango_font_description_set_absolute_size(d, t.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        pango_layout_set_text(layout, t.text.data(), static_cast<int>(t.text.size()));
        pango_layout_set_width(layout, static_cast<int>(t.rect.width() * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        cairo_save(cr);
        cairo_rectangle(cr, t.rect.x(), t.rect.y(), t.rect.width(), t.rect.height());
        cairo_clip(cr);
        cairo_move_to(cr, t.rect.x(), t.rect.y());
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    // The picture as straight RGBA rows, in place, as a PNG writer or a pixel check reads it.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    std::uint8_t* out = rgba.data();
    for (std::size_t i = 0; i < rgba.size(); i += 4, out += 4) {
        std::uint32_t p;
        std::memcpy(&p, out, 4);
        const std::uint32_t a = p >> 24;
        std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (a != 0 && a != 255) r = r * 255 / a, g = g * 255 / a, b = b * 255 / a;
        const std::uint32_t straight = r | (g << 8) | (b << 16) | (a << 24);
        std::memcpy(out, &straight, 4);
    }
    benchmark::DoNotOptimize(rgba.data());
}

using Show = bool (Stage::*)();

void drawScreen(benchmark::State& state, Show show) {
    if (!(stage().*show)()) {
        state.SkipWithError("the screen could not be made");
        return;
    }
    for (auto _ : state) {
        auto picture = render::drawScreen(kScale);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["max_rss_mb"] = peakMegabytes();
}

void drawFloor(benchmark::State& state, Show show) {
    if (!(stage().*show)()) {
        state.SkipWithError("the screen could not be made");
        return;
    }
    Scene scene;
    for (const auto& w : ui::Window::visibleWindows()) scene.gather(*w);
    drawBare(scene);   // the fonts of the scene loaded once, outside the timing
    for (auto _ : state) drawBare(scene);
    state.counters["fills"] = static_cast<double>(scene.fills.size());
    state.counters["pictures"] = static_cast<double>(scene.pictures.size());
    state.counters["texts"] = static_cast<double>(scene.texts.size());
    state.counters["max_rss_mb"] = peakMegabytes();
}

}  // namespace

int main(int argc, char** argv) {
    bench::DeviceHome home;
    const struct {
        const char* name;
        Show show;
    } screens[] = {{"store-home", &Stage::showHome}, {"comparison", &Stage::showComparison}};
    std::vector<bench::Ratio> ratios;
    for (const auto& s : screens) {
        const std::string subject = std::string("render/") + s.name, floor = std::string("bare/") + s.name;
        const Show show = s.show;
        benchmark::RegisterBenchmark(subject.c_str(), [show](benchmark::State& st) { drawScreen(st, show); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(floor.c_str(), [show](benchmark::State& st) { drawFloor(st, show); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        ratios.push_back({subject, floor, 1.3});
    }
    return bench::runWithRatios(argc, argv, ratios);
}
