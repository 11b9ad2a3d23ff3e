/*
 * Turns a string, a style and a set of attribute runs into a Pango layout, then measures it in
 * points. The constructor does the work in one pass: it repairs and shortens the text, builds the
 * attributes against that final text, sets width, wrapping and ellipsis, and walks the kept lines
 * to fill in the size. The other methods read that result or hand over ownership of the layout.
 * Pango calls run under the font library's mutex, which the constructor, the destructor of a live
 * layout and lines() each take for themselves, so a caller must not already hold it.
 */
#include "platform/render/text/TextLayout.h"

#include "platform/render/text/FontLibrary.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace text {

namespace {

// Some reasonable limit: a text beyond it is laid out by its first part only (a screenful of lines
// is a few kilobytes; pango's time grows with the whole text).
constexpr std::size_t kMaxLaidOutBytes = 256 * 1024;

bool truncates(Wrap w) { return w == Wrap::TruncateHead || w == Wrap::TruncateTail || w == Wrap::TruncateMiddle; }

// Valid UTF-8 of at most the limit, cut at a character boundary.
std::string usableText(std::string_view text) {
    // Shortening before validation bounds the cost of the steps below, however long the input is.
    std::string s(text.substr(0, std::min(text.size(), kMaxLaidOutBytes)));
    // With an explicit length GLib also counts a nul byte as invalid, so embedded nuls go through
    // the repair as well. The repaired copy holds none, which is why it can be assigned as a C
    // string.
    if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
        s = valid;
        g_free(valid);
    }
    // A cut in the middle of a character leaves a partial sequence that make_valid turned into a
    // replacement character; a cut at the limit is rare enough to keep it.
    return s;
}

// The start of the character holding byte i.
std::size_t charBoundary(const std::string& s, std::size_t i) {
    // An index past the end becomes the end. Otherwise the loop steps back over continuation bytes
    // (10xxxxxx): in "aé", bytes 61 C3 A9, index 2 becomes 1 and index 9 becomes 3.
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// Covers bytes begin up to but not including end. The list takes ownership of the attribute, so
// the caller must not destroy it.
void insert(PangoAttrList* list, PangoAttribute* a, std::size_t begin, std::size_t end) {
    a->start_index = static_cast<guint>(begin);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

// The caller owns the returned list and must unref it.
PangoAttrList* attributesFor(const std::string& s, const TextStyle& style, const std::vector<TextRun>& runs) {
    PangoAttrList* list = pango_attr_list_new();
    for (const TextRun& run : runs) {
        // Both ends move back to a character start, so a run that ends inside a character leaves
        // that character out. An end before the begin is raised to the begin, which makes the run
        // empty and skips it.
        const std::size_t b = charBoundary(s, run.begin), e = charBoundary(s, std::max(run.begin, run.end));
        if (b >= e) continue;
        // A font attribute replaces the whole description, so a run that sets just the name or
        // just the size takes the other half from the style.
        if (!run.fontName.empty() || run.pointSize > 0) {
            PangoFontDescription* d = FontLibrary::describe(run.fontName.empty() ? style.fontName : run.fontName,
                                                            run.pointSize > 0 ? run.pointSize : style.pointSize);
            insert(list, pango_attr_font_desc_new(d), b, e);
            pango_font_description_free(d);
        }
        if (run.color) {
            insert(list, pango_attr_foreground_new(channel(run.color->r), channel(run.color->g), channel(run.color->b)), b, e);
            // Pango's renderer reads an alpha of 0 as "not set" and would draw the colour opaque.
            // A fully transparent colour is therefore passed as 1 of 65535.
            insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(run.color->a))), b, e);
        }
        if (run.background) {
            insert(list, pango_attr_background_new(channel(run.background->r), channel(run.background->g),
                                                   channel(run.background->b)), b, e);
            insert(list, pango_attr_background_alpha_new(std::max<guint16>(1, channel(run.background->a))), b, e);
        }
        if (run.strikethrough) insert(list, pango_attr_strikethrough_new(TRUE), b, e);
        if (run.underline) insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), b, e);
        // Letter spacing is in Pango units, 1024 to the point: a kern of 1.5 becomes 1536. A
        // negative kern draws the characters closer together.
        if (run.kern != 0 && std::isfinite(run.kern))
            insert(list, pango_attr_letter_spacing_new(static_cast<int>(std::lround(run.kern * PANGO_SCALE))), b, e);
    }
    return list;
}

double points(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

}  // namespace

TextLayout::TextLayout(std::string_view input, const TextStyle& style, const std::vector<TextRun>& runs) {
    FontLibrary& lib = FontLibrary::shared();
    std::lock_guard<std::mutex> guard(lib.lock());
    // On this return layout_ stays null, with a zero size and no lines. The destructor and lines()
    // test for that null.
    if (!lib.context() || input.empty()) return;

    std::string s = usableText(input);
    // One line keeps only the first paragraph; the ellipsis of a truncating mode marks the rest.
    bool cutParagraphs = false;
    if (style.maxLines == 1) {
        // E2 is the first byte of both separators but also of other characters, so the loop looks
        // at each hit and goes on when it is something else. In "a…\nb" the hit at byte 1 is the
        // ellipsis, and the cut falls on the newline at byte 4.
        const std::size_t nl = s.find_first_of("\n\r\xE2");
        std::size_t cut = std::string::npos;
        for (std::size_t i = nl; i != std::string::npos && i < s.size(); i = s.find_first_of("\n\r\xE2", i + 1)) {
            if (s[i] == '\n' || s[i] == '\r') { cut = i; break; }
            // U+2028 and U+2029, the line and paragraph separators.
            if (s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0) { cut = i; break; }
        }
        if (cut != std::string::npos) {
            s.resize(cut);
            cutParagraphs = true;
        }
    }

    layout_ = pango_layout_new(lib.context());
    // The layout keeps its own copy of the description, so this one is freed right after it is
    // set.
    PangoFontDescription* d = FontLibrary::describe(style.fontName, style.pointSize);
    pango_layout_set_font_description(layout_, d);
    pango_font_description_free(d);

    const bool hasWidth = style.width > 0 && std::isfinite(style.width) && style.width < 1e7;
    const bool oneLine = style.maxLines == 1;
    // With maxLines 0 nothing is cut, so a truncating mode then wraps by words like the default.
    const bool ellipsize = truncates(style.wrap) && style.maxLines > 0;
    if (cutParagraphs && ellipsize) s += "\xE2\x80\xA6";
    pango_layout_set_text(layout_, s.data(), static_cast<int>(s.size()));
    // Built after the cut and the added ellipsis, because the runs are clipped to the text the
    // layout really holds.
    PangoAttrList* attrs = attributesFor(s, style, runs);
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);

    // A single line that does not truncate is clipped rather than wrapped: it has no width.
    bounded_ = hasWidth && (!oneLine || ellipsize);
    if (bounded_) {
        pango_layout_set_width(layout_, static_cast<int>(style.width * PANGO_SCALE));
        pango_layout_set_wrap(layout_, style.wrap == Wrap::Char ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (ellipsize) {
            pango_layout_set_ellipsize(layout_, style.wrap == Wrap::TruncateHead     ? PANGO_ELLIPSIZE_START
                                                : style.wrap == Wrap::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                     : PANGO_ELLIPSIZE_END);
            // Pango reads a negative height as a number of lines per paragraph, not for the whole
            // text. Two long paragraphs with maxLines 2 can still give four lines, and the minimum
            // taken below brings that down to two.
            pango_layout_set_height(layout_, -style.maxLines);
        }
        pango_layout_set_alignment(layout_, style.align == Align::Center  ? PANGO_ALIGN_CENTER
                                            : style.align == Align::Right ? PANGO_ALIGN_RIGHT
                                                                          : PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout_, style.align == Align::Justified);
    }

    // The kept lines: all of them, or the first maxLines when the mode does not truncate.
    const int total = pango_layout_get_line_count(layout_);
    lines_ = style.maxLines > 0 ? std::min(total, style.maxLines) : total;
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    double width = 0, bottom = 0;
    int index = 0;
    do {
        if (index >= lines_) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        width = std::max(width, points(logical.width));
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        // Line ranges count from the top of the layout, so the bottom of the last kept line is the
        // height of them all.
        bottom = points(y1);
        ++index;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    if (hasWidth) width = std::min(width, style.width);   // a clipped single line
    size_ = {width, bottom};
}

TextLayout::~TextLayout() {
    // Empty and moved-from layouts have nothing to release and do not take the lock.
    if (!layout_) return;
    std::lock_guard<std::mutex> guard(FontLibrary::shared().lock());
    g_object_unref(layout_);
}

TextLayout::TextLayout(TextLayout&& o) noexcept
    : layout_(o.layout_), size_(o.size_), lines_(o.lines_), bounded_(o.bounded_) {
    // Leaves a single owner, so the layout is released once. Just pointers and numbers change
    // hands, so no lock is needed.
    o.layout_ = nullptr;
}

TextLayout& TextLayout::operator=(TextLayout&& o) noexcept {
    if (this != &o) {
        // The swap gives this object's old layout to the source, whose destructor releases it
        // under the lock.
        std::swap(layout_, o.layout_);
        std::swap(size_, o.size_);
        std::swap(lines_, o.lines_);
        std::swap(bounded_, o.bounded_);
    }
    return *this;
}

std::vector<std::string> TextLayout::lines() const {
    std::vector<std::string> out;
    if (!layout_) return out;
    std::lock_guard<std::mutex> guard(FontLibrary::shared().lock());
    const std::string shown = pango_layout_get_text(layout_);
    for (int i = 0; i < lines_; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, i);
        if (!line) break;
        // The line's runs in order: the text they show, and the ellipsis where a truncating mode
        // cut the text.
        std::string l;
        // Pango keeps a line's runs in visual order, left to right, so in mixed-direction text the
        // pieces follow the screen and not the string. Item offsets and lengths are bytes of the
        // layout's text.
        for (GSList* r = line->runs; r; r = r->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
                l += "\xE2\x80\xA6";
                continue;
            }
            const std::size_t b = std::min<std::size_t>(static_cast<std::size_t>(item->offset), shown.size());
            l += shown.substr(b, std::min<std::size_t>(static_cast<std::size_t>(item->length), shown.size() - b));
        }
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        // The space a line broke at shows on neither line.
        if (i + 1 < lines_ || i + 1 < pango_layout_get_line_count(layout_))
            while (!l.empty() && l.back() == ' ') l.pop_back();
        // The last line of the whole text keeps its trailing spaces, since no break consumed them.
        out.push_back(std::move(l));
    }
    return out;
}

double lineWidth(std::string_view input, const std::string& fontName, double pointSize) {
    std::string s;
    s.reserve(input.size());
    // Dropping the breaks joins the pieces: "ab\ncd" is measured as "abcd".
    for (char c : input)
        if (c != '\n' && c != '\r') s += c;
    TextStyle style;
    style.fontName = fontName;
    style.pointSize = pointSize;
    // The style has no width, so the text does not wrap. The temporary layout takes the font
    // library's lock when built and again when destroyed.
    return TextLayout(s, style).size().width;
}

double lineHeight(const std::string& fontName, double pointSize) {
    TextStyle style;
    style.fontName = fontName;
    style.pointSize = pointSize;
    // Any single visible character would do to get one line. The result is 0 when the font library
    // has no context.
    return TextLayout("X", style).size().height;
}

}  // namespace text
