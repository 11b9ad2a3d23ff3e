// The fonts every measure and picture uses: a private fontconfig configuration that loads only the
// Liberation Sans faces, with DejaVu Sans for the characters they lack, hinting off and fixed
// grey antialiasing, so text measures and draws the same on every machine the install step set up.
// The application's font names map by weight and style onto that one family.
//
// Pango's objects are not thread-safe: every call here and in TextLayout takes one process-wide
// lock. The library is built on first use and torn down at exit.
#pragma once

#include <mutex>
#include <string>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoFontDescription PangoFontDescription;

namespace text {

// What a font name asks for.
struct FaceStyle {
    int weight = 400;   // CSS weights: 300 light, 400 regular, 500 medium, 700 bold, 900 black
    bool italic = false;
    bool operator==(const FaceStyle&) const = default;
};

// "OrvaneSorel-Bold", "Helvetica-BoldOblique", ".SystemFont-Italic", "OrvaneSorelMediumItalic-Regular":
// the weight and style words anywhere in the name, case-insensitively.
FaceStyle faceStyleForName(const std::string& fontName);

class FontLibrary {
public:
    static FontLibrary& shared();
    // The one lock over pango, fontconfig and cairo's font caches.
    std::mutex& lock() { return mutex_; }
    // The context layouts are made in (hold the lock). Its matrix is the identity: one unit is one
    // point, and with hinting off a layout drawn at any scale has the same line breaks.
    PangoContext* context() const { return context_; }
    // A new description of the family at the size in points (free with pango_font_description_free).
    static PangoFontDescription* describe(const std::string& fontName, double pointSize);
    // Whether the private configuration found its font files (false on a machine without them:
    // text then falls back to whatever fontconfig's defaults hold).
    bool hasFonts() const { return loaded_; }

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

private:
    FontLibrary();
    ~FontLibrary() = default;
    static void teardown();

    std::mutex mutex_;
    PangoFontMap* map_ = nullptr;
    PangoContext* context_ = nullptr;
    bool loaded_ = false;
};

}  // namespace text
