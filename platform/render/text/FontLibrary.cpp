/*
 * Builds the one font setup that text is measured and drawn with, and turns font names into pango
 * descriptions for it. The first call to shared() loads the font files into a fontconfig
 * configuration, ties a pango font map to it and makes a context from that map; an exit handler
 * later releases the context, then the map, then the library caches. describe() uses none of this
 * state: it reads weight and slant from the name and always sets the same family.
 */
#include "platform/render/text/FontLibrary.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>

namespace text {

namespace {

// The family every name maps onto; DejaVu Sans stands behind it for missing characters.
const char* const kFamily = "Liberation Sans";

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
};

// No system directories and no cache: only the files above, rendered without hinting and with
// grey antialiasing whatever the machine's own configuration says.
const char* const kConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern">
    <edit name="family" mode="append"><string>DejaVu Sans</string></edit>
  </match>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

std::string lowered(const std::string& s) {
    std::string out = s;
    // std::tolower is undefined for negative values, so the bytes of a name that is not ASCII have
    // to arrive as unsigned char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

}  // namespace

FaceStyle faceStyleForName(const std::string& fontName) {
    const std::string n = lowered(fontName);
    FaceStyle style;
    // The first match wins, and a name with none of these words keeps 400. A name ending in
    // LightOblique gets 300 and italic, since the slant is looked up apart from the weight.
    if (has(n, "black") || has(n, "heavy")) style.weight = 900;
    else if (has(n, "bold")) style.weight = 700;
    else if (has(n, "medium") || has(n, "semibold")) style.weight = 500;
    else if (has(n, "light") || has(n, "thin")) style.weight = 300;
    style.italic = has(n, "italic") || has(n, "oblique");
    return style;
}

FontLibrary& FontLibrary::shared() {
    // The static pointer is set once even when threads race for it. The object lives on the heap,
    // so no destructor runs at exit and teardown alone decides the order of release.
    static FontLibrary* library = [] {
        auto* lib = new FontLibrary();
        std::atexit(&FontLibrary::teardown);
        return lib;
    }();
    return *library;
}

FontLibrary::FontLibrary() {
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfig), FcTrue);
    int found = 0;
    // A missing file does not stop the setup; it only leaves loaded_ false, which takes all eight
    // files to become true.
    for (const char* file : kFontFiles)
        if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file))) ++found;
    loaded_ = found == static_cast<int>(std::size(kFontFiles));

    // The FreeType kind is asked for because it is built on fontconfig, which the cast and the
    // configuration call below rely on.
    map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), config);
    FcConfigDestroy(config);   // the font map holds its own reference
    context_ = pango_font_map_create_context(map_);

    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // Unrounded positions: a layout keeps its widths at every scale it is drawn at.
    pango_context_set_round_glyph_positions(context_, FALSE);
    pango_cairo_context_set_resolution(context_, 72);   // one point per unit
}

// Frees the fonts and the caches behind them at exit, so that the sanitizer's leak check sees only
// the program's own allocations.
void FontLibrary::teardown() {
    FontLibrary& lib = shared();
    std::lock_guard<std::mutex> guard(lib.mutex_);
    // The context goes before the map it came from, and both before the cairo and fontconfig
    // resets, which expect their objects to be out of use.
    if (lib.context_) g_object_unref(lib.context_);
    lib.context_ = nullptr;
    if (lib.map_) {
        pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(lib.map_));
        g_object_unref(lib.map_);
        lib.map_ = nullptr;
    }
    cairo_debug_reset_static_data();
    FcFini();
}

PangoFontDescription* FontLibrary::describe(const std::string& fontName, double pointSize) {
    const FaceStyle style = faceStyleForName(fontName);
    PangoFontDescription* d = pango_font_description_new();
    // Pango keeps this pointer without copying the string, so the name must live as long as the
    // program.
    pango_font_description_set_family_static(d, kFamily);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(style.weight));
    pango_font_description_set_style(d, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units and is not scaled by the resolution; pango counts it in
    // 1/1024 units, so 12 points become 12288. A negative size becomes 0.
    pango_font_description_set_absolute_size(d, std::max(pointSize, 0.0) * PANGO_SCALE);
    return d;
}

}  // namespace text
