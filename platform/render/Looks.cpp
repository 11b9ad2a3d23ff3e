// The look of the platform's own view classes, drawn under their subviews (whose labels and
// buttons draw themselves), and the screen's keyboard and status bar.
#include "platform/render/ViewPainter.h"

#include "platform/render/Drawing.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"

#include "platform/ui/HTMLText.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The bars' default translucent white and their hairline.
const ui::Color kBarColor(0.97, 0.97, 0.97, 1);
// Black at 0.3 alpha rather than a grey, so the line darkens whatever bar colour or image lies
// under it.
const ui::Color kHairline(0, 0, 0, 0.3);
const ui::Color kPlaceholder(0.7, 0.7, 0.72, 1);
// Some reasonable limit on the page text drawn in a web view's area.
constexpr std::size_t kMaxPageText = 64 * 1024;

// Returns by value, so callers may pass a temporary as the fallback and keep the result.
ui::Color colorOr(const ui::ColorRef& c, const ui::Color& fallback) { return c ? *c : fallback; }

// Fills only the part of r inside the clip, so an enormous rectangle costs no more than the
// visible area. When nothing is visible it returns before touching the path or source colour.
void fillRect(cairo_t* cr, const ui::Rect& r, const ui::Color& c) {
    const ui::Rect v = visiblePart(cr, r);
    if (v.isEmpty()) return;
    // The current path is not part of what cairo_save and cairo_restore keep, so any leftover
    // segments would be filled together with this rectangle.
    cairo_new_path(cr);
    cairo_rectangle(cr, v.x(), v.y(), v.width(), v.height());
    setColor(cr, c);
    cairo_fill(cr);
}

// Hands the whole rectangle to cairo, unlike fillRect: cutting it to the clip first would round
// the corners of the visible part instead of the real ones.
void fillRounded(cairo_t* cr, const ui::Rect& r, double radius, const ui::Color& c) {
    cairo_new_path(cr);
    addRoundedRect(cr, r, {radius, radius});
    setColor(cr, c);
    cairo_fill(cr);
}

// Keeps the whole stroke inside r. Cairo centres a stroke on its path, so the path is inset by
// half the width: a 1-wide line on 0..100 runs along 0.5 and 99.5 and covers exactly 0..100. The
// line width stays set in cr afterwards, so later strokes must set their own.
void strokeRounded(cairo_t* cr, const ui::Rect& r, double radius, double width, const ui::Color& c) {
    cairo_new_path(cr);
    addRoundedRect(cr, r.insetBy(width / 2, width / 2), {radius, radius});
    cairo_set_line_width(cr, width);
    setColor(cr, c);
    cairo_stroke(cr);
}

void paintLabel(cairo_t* cr, const ui::Label& label) {
    const std::string& s = label.text();
    if (s.empty()) return;
    const ui::Rect b = label.bounds().standardized();
    const ui::FontRef font = label.effectiveFont();
    if (!font) return;
    // Colours are settled in order: the label's own or black, then the highlighted colour if there
    // is one, then the disabled fade. A disabled, highlighted label therefore shows a faded
    // highlight colour.
    ui::ColorRef shown = label.textColor() ? label.textColor() : ui::Color::blackColor();
    if (label.isHighlighted && label.highlightedTextColor) shown = label.highlightedTextColor;
    // Scales the existing alpha instead of replacing it, so a colour at 0.8 ends at 0.36 and a
    // translucent one never becomes more solid.
    if (!label.isEnabled) shown = shown->colorWithAlphaComponent(shown->alpha * 0.45);
    const ui::Color& color = *shown;
    const ui::TextAlignment alignment = label.textAlignment();
    // One layout serves both the shadow and the text, so their lines break at the same places and
    // the shadow matches letter for letter.
    const text::TextLayout layout = label.textLayout(b.width());
    if (label.shadowColor && isVisibleColor(label.shadowColor)) {
        const ui::Size o = label.shadowOffset;
        // A shadow offset that is infinite or NaN drops only the shadow; the text below is still
        // drawn. The shadow goes first so that the text lies over it.
        if (std::isfinite(o.width) && std::isfinite(o.height))
            drawLayout(cr, layout, b.offsetBy(o.width, o.height), *label.shadowColor, alignment, true);
    }
    drawLayout(cr, layout, b, color, alignment, true);
}

void paintImageView(cairo_t* cr, const ui::ImageView& view) {
    // The highlighted image replaces the normal one only when it exists; otherwise a highlighted
    // view keeps its normal image.
    ui::ImageRef image = view.isHighlighted && view.highlightedImage ? view.highlightedImage : view.image();
    // The first animation frame is a last resort, used when neither image above is set. No later
    // frame is picked here.
    if (!image && view.isAnimating() && !view.animationImages.empty()) image = view.animationImages.front();
    if (!image) return;
    const ui::Rect b = view.bounds().standardized();
    if (image->renderingMode() == ui::ImageRenderingMode::AlwaysTemplate) {
        const ui::ColorRef tint = view.tintColor();
        drawTemplateImage(cr, *image, b, colorOr(tint, ui::Color(0, 0.478, 1, 1)));
        return;
    }
    drawImageInMode(cr, *image, b, view.contentMode());
}

void paintSpinner(cairo_t* cr, const ui::ActivityIndicator& spinner) {
    // A stopped spinner is skipped only if it hides when stopped; otherwise its spokes are still
    // drawn.
    if (!spinner.isAnimating() && spinner.hidesWhenStopped()) return;
    const ui::Rect b = spinner.bounds().standardized();
    const bool large = spinner.style == ui::ActivityIndicatorStyle::WhiteLarge;
    const ui::Color base = spinner.color ? *spinner.color
                           : spinner.style == ui::ActivityIndicatorStyle::Gray ? ui::Color(0.5, 0.5, 0.5, 1)
                                                                               : ui::Color(1, 1, 1, 1);
    // The size is capped at 37 for the large style and 20 for the others, and by the shorter side.
    // A 40 by 30 view gives radius 10 normally and 15 when large.
    const double radius = std::min({b.width(), b.height(), large ? 37.0 : 20.0}) / 2;
    // Written as a negation so that a NaN radius also returns; a plain test for radius at or below
    // 1 would let it through.
    if (!(radius > 1)) return;
    // The origin moves to the centre so the spokes can be computed around zero. The matching
    // restore undoes that shift along with the round cap and line width.
    cairo_save(cr);
    cairo_translate(cr, b.midX(), b.midY());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.2);
    for (int i = 0; i < 12; ++i) {
        // Spokes are 30 degrees apart, starting straight up. Because y grows downwards they run
        // clockwise: spoke 3 has angle 0 and points right.
        const double angle = i * kPi / 6 - kPi / 2;
        cairo_move_to(cr, std::cos(angle) * radius * 0.45, std::sin(angle) * radius * 0.45);
        cairo_line_to(cr, std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9);
        // Alpha climbs from 0.25 on spoke 0 to 1 on spoke 11, with spoke 5 at about 0.59. Each
        // spoke is stroked separately because a cairo stroke has a single source colour. Time
        // plays no part, so the pattern itself does not turn.
        setColor(cr, base, 0.25 + 0.75 * i / 11.0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void paintButton(cairo_t* cr, const ui::Button& button) {
    // Without a background image the button draws nothing here. A disabled button fades the image
    // to half alpha.
    if (auto background = button.currentBackgroundImage())
        drawImage(cr, *background, button.bounds().standardized(), button.isEnabled() ? 1 : 0.5);
}

void paintTextField(cairo_t* cr, const ui::TextField& field) {
    const ui::Rect b = field.bounds().standardized();
    // The margin kept between the field's sides and its text. Each border style sets its own, so
    // the text clears the border line or rounded corners.
    double inset = 0;
    switch (field.borderStyle) {
    case ui::TextBorderStyle::None:
        break;
    case ui::TextBorderStyle::Line:
        strokeRounded(cr, b, 0, 1, ui::Color(0, 0, 0, 1));
        inset = 2;
        break;
    case ui::TextBorderStyle::Bezel:
        fillRect(cr, b, ui::Color(1, 1, 1, 1));
        strokeRounded(cr, b, 0, 1, ui::Color(0.55, 0.55, 0.55, 1));
        inset = 3;
        break;
    case ui::TextBorderStyle::RoundedRect:
        fillRounded(cr, b, 5, ui::Color(1, 1, 1, 1));
        strokeRounded(cr, b, 5, 0.5, ui::Color(0.78, 0.78, 0.8, 1));
        inset = 7;
        break;
    }
    // Drawn after the border, so an opaque background image covers it, while the border style's
    // text margin still applies.
    if (field.background) drawImage(cr, *field.background, b);
    double left = inset, right = inset;
    // The larger of margin and side view wins; they are not added. With a margin of 7, a left view
    // ending at 30 starts the text at 30. On the right, a view starting at 170 in a field 200 wide
    // reserves 30.
    if (field.isLeftViewShown() && field.leftView()) left = std::max(left, field.leftView()->frame().maxX());
    if (field.isRightViewShown() && field.rightView()) right = std::max(right, b.width() - field.rightView()->frame().x());
    if (field.isClearButtonShown()) {
        // The clear button: a grey disc with a cross, at the right.
        const double d = std::min(19.0, b.height());
        // The disc sits 4 points inside the space already reserved on the right. In a field 200
        // wide with a margin of 7 and a 19-point disc, it starts at 170.
        const ui::Rect r{b.maxX() - right - d - 4, b.midY() - d / 2, d, d};
        cairo_new_path(cr);
        addPath(cr, ui::BezierPath::bezierPathWithOvalInRect(r));
        setColor(cr, ui::Color(0.7, 0.7, 0.72, 1));
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.5);
        // The cross runs from 32 to 68 percent of the disc each way, so its scale follows the disc
        // when a low field shrinks it.
        cairo_move_to(cr, r.x() + d * 0.32, r.y() + d * 0.32);
        cairo_line_to(cr, r.maxX() - d * 0.32, r.maxY() - d * 0.32);
        cairo_move_to(cr, r.maxX() - d * 0.32, r.y() + d * 0.32);
        cairo_line_to(cr, r.x() + d * 0.32, r.maxY() - d * 0.32);
        setColor(cr, ui::Color(1, 1, 1, 1));
        cairo_stroke(cr);
        // Reserves the disc and 4 points on both sides of it, so the text stops short of the
        // button. In the example above, right becomes 34 and the text ends at 166.
        right += d + 8;
    }
    // The width is held at zero or more, since the side views and the button can together reserve
    // more than a narrow field has.
    const ui::Rect box{b.x() + left, b.y(), std::max(0.0, b.width() - left - right), b.height()};
    const ui::FontRef font = field.font() ? field.font() : ui::Font::defaultFont();
    if (!field.text().empty()) {
        std::string shown = field.text();
        if (field.secureTextEntry) {
            // One dot for every character, as a secure field shows while typing is done.
            std::size_t chars = 0;
            // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10.
            // An accented letter stored as two bytes gives one dot, while a separate combining
            // accent gets a dot of its own.
            for (unsigned char c : field.text()) chars += (c & 0xC0) != 0x80;
            shown.clear();
            // The cap of 4096 bounds the string to lay out; each dot takes three bytes.
            for (std::size_t i = 0; i < chars && i < 4096; ++i) shown += "\xE2\x80\xA2";
        }
        drawText(cr, shown, *font, colorOr(field.textColor, ui::Color(0, 0, 0, 1)), box, field.textAlignment, 1,
                 ui::LineBreakMode::Clip);
    } else if (auto placeholder = field.attributedPlaceholder) {
        // Builds the layout directly because drawText takes a plain string and could not carry the
        // placeholder's attribute runs. This branch comes first, so an attributed placeholder wins
        // over a plain one even when its string is empty.
        text::TextLayout layout(placeholder->string(),
                                ui::textStyle(*font, ui::LineBreakMode::Clip, 1, box.width(), field.textAlignment),
                                placeholder->textRuns());
        drawLayout(cr, layout, box, kPlaceholder, field.textAlignment, true);
    } else if (!field.placeholder.empty()) {
        drawText(cr, field.placeholder, *font, kPlaceholder, box, field.textAlignment, 1, ui::LineBreakMode::Clip);
    }
}

void paintPageControl(cairo_t* cr, const ui::PageControl& control) {
    const long pages = control.numberOfPages();
    if (pages <= 0 || (pages == 1 && control.hidesForSinglePage)) return;
    const ui::Rect b = control.bounds().standardized();
    constexpr double kDot = 7, kStep = 16;
    // Only the dots that can show: the control is as wide as its frame.
    const long shown = std::min<long>(pages, static_cast<long>(std::max(1.0, b.width() / kStep)) + 1);
    // There is one step fewer than there are dots. Three pages span 2 * 16 + 7 = 39 points, so the
    // first dot starts 19.5 left of the middle. The cap on shown also keeps the loop short for a
    // huge page count: a control 100 wide draws at most 7 dots.
    const double width = (shown - 1) * kStep + kDot;
    double x = b.midX() - width / 2;
    const ui::Color on = colorOr(control.currentPageIndicatorTintColor, ui::Color(1, 1, 1, 1));
    const ui::Color off = colorOr(control.pageIndicatorTintColor, ui::Color(1, 1, 1, 0.35));
    for (long i = 0; i < shown; ++i, x += kStep) {
        cairo_new_path(cr);
        addPath(cr, ui::BezierPath::bezierPathWithOvalInRect({x, b.midY() - kDot / 2, kDot, kDot}));
        setColor(cr, i == control.currentPage() ? on : off);
        cairo_fill(cr);
    }
}

void paintSwitch(cairo_t* cr, const ui::Switch& control) {
    const ui::Rect b = control.bounds().standardized();
    // The track is at most 51 by 31 and stays at the top left of larger bounds. It shrinks with
    // smaller ones, and the radius and thumb follow its height.
    const ui::Rect track{b.x(), b.y(), std::min(51.0, b.width()), std::min(31.0, b.height())};
    const double r = track.height() / 2;
    if (control.isOn()) {
        fillRounded(cr, track, r, colorOr(control.onTintColor, ui::Color(0.298, 0.851, 0.392, 1)));
    } else {
        fillRounded(cr, track, r, ui::Color(1, 1, 1, 1));
        strokeRounded(cr, track, r, 1.5, ui::Color(0.9, 0.9, 0.9, 1));
    }
    // The thumb leaves 1.5 points around it. On a full-size track it is 28 wide and starts at 1.5
    // when off and at 21.5 when on.
    const double d = track.height() - 3;
    const double x = control.isOn() ? track.maxX() - d - 1.5 : track.x() + 1.5;
    cairo_new_path(cr);
    addPath(cr, ui::BezierPath::bezierPathWithOvalInRect({x, track.y() + 1.5, d, d}));
    setColor(cr, colorOr(control.thumbTintColor, ui::Color(1, 1, 1, 1)));
    // Keeps the circle as the current path so the faint outline can be stroked on it; a plain
    // cairo_fill would clear the path and the stroke would draw nothing.
    cairo_fill_preserve(cr);
    setColor(cr, ui::Color(0, 0, 0, 0.15));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

void paintSegments(cairo_t* cr, const ui::SegmentedControl& control) {
    const ui::Rect b = control.bounds().standardized();
    const std::size_t n = control.numberOfSegments();
    if (n == 0) return;
    const ui::Color tint = colorOr(control.tintColor(), ui::Color(0, 0.478, 1, 1));
    // The first pass adds up the explicit widths and counts the segments without a usable one,
    // which then share what is left. In a control 300 wide with one segment fixed at 100, two
    // flexible ones get 100 each.
    double fixed = 0;
    std::size_t flexible = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = control.widthForSegmentAtIndex(i);
        if (w > 0 && std::isfinite(w)) fixed += w;
        else ++flexible;
    }
    // With no flexible segment the division is skipped, and fixed widths beyond the bounds leave a
    // share of zero rather than a negative one.
    const double share = flexible ? std::max(0.0, b.width() - fixed) / static_cast<double>(flexible) : 0;
    // The normal state's font is used for every title, the selected one included, with 13-point
    // system type when the attributes name none.
    const ui::FontRef font = ui::fontOfAttributes(control.titleTextAttributesForState(ui::ControlStateBits::Normal));
    const ui::FontRef shownFont = font ? font : ui::Font::systemFontOfSize(13);
    double x = b.x();
    // Segments that would start at or past the right edge are not drawn.
    for (std::size_t i = 0; i < n && x < b.maxX(); ++i) {
        double w = control.widthForSegmentAtIndex(i);
        // This must stay the same test as in the first pass, or the widths used here would no
        // longer match the share worked out there.
        if (!(w > 0) || !std::isfinite(w)) w = share;
        const ui::Rect seg{x, b.y(), w, b.height()};
        const bool selected = static_cast<long>(i) == control.selectedSegmentIndex();
        if (selected) fillRect(cr, seg, tint);
        if (auto image = control.imageForSegmentAtIndex(i)) {
            drawImageInMode(cr, *image, seg, ui::ContentMode::Center);
        } else {
            drawText(cr, control.titleForSegmentAtIndex(i), *shownFont, selected ? ui::Color(1, 1, 1, 1) : tint, seg,
                     ui::TextAlignment::Center);
        }
        // The divider is drawn after the segment's own fill, which would otherwise cover it. The
        // first segment has none, as the outline already marks that edge.
        if (i > 0) fillRect(cr, {x, b.y(), 1, b.height()}, tint);
        x += w;
    }
    strokeRounded(cr, b, 4, 1, tint);
}

void paintNavigationBar(cairo_t* cr, const ui::NavigationBar& bar) {
    const ui::Rect b = bar.bounds().standardized();
    // The background is chosen in order: the image, then the bar's own visible background colour,
    // which gets no fill over it, then the bar tint or the default white.
    if (auto image = bar.backgroundImageForBarMetrics(ui::BarMetrics::Default)) {
        drawImage(cr, *image, b);
    } else if (!isVisibleColor(bar.backgroundColor())) {
        fillRect(cr, b, colorOr(bar.barTintColor(), kBarColor));
    }
    // The shadow image hangs below the bar, starting at its bottom edge and so outside the bounds.
    // The hairline that stands in for it takes the last half point inside.
    if (auto shadow = bar.shadowImage()) drawImage(cr, *shadow, {b.x(), b.maxY(), b.width(), shadow->size().height});
    else fillRect(cr, {b.x(), b.maxY() - 0.5, b.width(), 0.5}, kHairline);
}

void paintTabBar(cairo_t* cr, const ui::TabBar& bar) {
    const ui::Rect b = bar.bounds().standardized();
    if (bar.backgroundImage) drawImage(cr, *bar.backgroundImage, b);
    else if (!isVisibleColor(bar.backgroundColor())) fillRect(cr, b, colorOr(bar.barTintColor, kBarColor));
    // Mirrors the navigation bar: the shadow image ends at the tab bar's top edge, above the
    // bounds, and the hairline lies just inside that edge.
    if (bar.shadowImage) drawImage(cr, *bar.shadowImage, {b.x(), b.y() - bar.shadowImage->size().height, b.width(), bar.shadowImage->size().height});
    else fillRect(cr, {b.x(), b.y(), b.width(), 0.5}, kHairline);
}

void paintWebView(cairo_t* cr, const ui::WebView& web) {
    const ui::Rect b = web.bounds().standardized();
    // A picture of the page takes the place of everything else, including the white backing and
    // the text.
    if (auto picture = web.shownPage()) {
        drawImage(cr, *picture, b);
        return;
    }
    if (!isVisibleColor(web.backgroundColor())) fillRect(cr, b, ui::Color(1, 1, 1, 1));
    const std::string& page = web.pageText();
    if (page.empty()) return;
    // A page without a MIME type is treated as HTML. Searching for the substring also accepts
    // types such as application/xhtml+xml.
    const bool html = web.pageMIMEType().empty() || web.pageMIMEType().find("html") != std::string::npos;
    // HTML is allowed four times the limit as input, 256 KiB, because tags and markup drop out on
    // conversion. The cut comes before the conversion, which bounds its work on a huge page.
    std::string shown = html ? ui::plainTextFromHTML(std::string_view(page).substr(0, kMaxPageText * 4))
                             : page.substr(0, kMaxPageText);
    // Matters for converted HTML, which can still exceed the limit; plain text was already cut to
    // it.
    if (shown.size() > kMaxPageText) shown.resize(kMaxPageText);
    drawText(cr, shown, *ui::Font::systemFontOfSize(14), ui::Color(0.1, 0.1, 0.1, 1), b.insetBy(8, 8),
             ui::TextAlignment::Left, 0, ui::LineBreakMode::WordWrap, false);
}

void paintPicker(cairo_t* cr, const ui::PickerView& picker) {
    const ui::Rect b = picker.bounds().standardized();
    if (!isVisibleColor(picker.backgroundColor())) fillRect(cr, b, ui::Color(1, 1, 1, 1));
    // The band of the selected rows across the wheels.
    const double h = ui::PickerView::kDefaultRowHeight;
    // The two lines lie half a row above and below the middle, so they frame one default-height
    // row whatever the picker's own height.
    fillRect(cr, {b.x(), b.midY() - h / 2, b.width(), 0.5}, ui::Color(0.75, 0.75, 0.75, 1));
    fillRect(cr, {b.x(), b.midY() + h / 2, b.width(), 0.5}, ui::Color(0.75, 0.75, 0.75, 1));
}

void paintAlertView(cairo_t* cr, const ui::AlertView& alert) {
    // An alert with a visible background colour of its own keeps it and gets no default panel.
    if (isVisibleColor(alert.backgroundColor())) return;
    fillRounded(cr, alert.bounds().standardized(), 12, ui::Color(0.98, 0.98, 0.98, 1));
}

}  // namespace

// Picks the look by the view's runtime type, and the first match wins. A cast also succeeds for
// derived classes, so a type derived from another one listed here must be tested before its base.
// A view matching none draws nothing.
void Painter::paintViewLook(const ui::View& view) {
    if (auto label = dynamic_cast<const ui::Label*>(&view)) return paintLabel(cr_, *label);
    if (auto image = dynamic_cast<const ui::ImageView*>(&view)) return paintImageView(cr_, *image);
    if (auto button = dynamic_cast<const ui::Button*>(&view)) return paintButton(cr_, *button);
    if (auto field = dynamic_cast<const ui::TextField*>(&view)) return paintTextField(cr_, *field);
    if (auto spinner = dynamic_cast<const ui::ActivityIndicator*>(&view)) return paintSpinner(cr_, *spinner);
    if (auto dots = dynamic_cast<const ui::PageControl*>(&view)) return paintPageControl(cr_, *dots);
    if (auto toggle = dynamic_cast<const ui::Switch*>(&view)) return paintSwitch(cr_, *toggle);
    if (auto segments = dynamic_cast<const ui::SegmentedControl*>(&view)) return paintSegments(cr_, *segments);
    if (auto nav = dynamic_cast<const ui::NavigationBar*>(&view)) return paintNavigationBar(cr_, *nav);
    if (auto tabs = dynamic_cast<const ui::TabBar*>(&view)) return paintTabBar(cr_, *tabs);
    if (auto web = dynamic_cast<const ui::WebView*>(&view)) return paintWebView(cr_, *web);
    if (auto picker = dynamic_cast<const ui::PickerView*>(&view)) return paintPicker(cr_, *picker);
    if (auto alert = dynamic_cast<const ui::AlertView*>(&view)) return paintAlertView(cr_, *alert);
}

void Painter::paintKeyboard(const ui::Rect& frame) {
    const ui::Rect k = frame.standardized();
    if (!isFiniteRect(k) || k.isEmpty()) return;
    fillRect(cr_, k, ui::Color(0.82, 0.835, 0.86, 1));
    static const char* const kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Four equal rows, with a key a tenth of the width, as the longest row has ten. A 320 by 216
    // keyboard gets rows of 54 and keys of 32.
    const double rowHeight = k.height() / 4, keyWidth = k.width() / 10;
    const ui::FontRef font = ui::Font::systemFontOfSize(std::min(22.0, rowHeight * 0.45));
    for (int row = 0; row < 3; ++row) {
        const std::string keys = kRows[row];
        // Centres the shorter rows. At 320 wide, the nine-key row starts 16 in and the seven-key
        // row 48 in.
        const double start = k.x() + (k.width() - keyWidth * static_cast<double>(keys.size())) / 2;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The inset makes the gaps between keys: a 32 by 54 cell leaves a 26 by 44 face, with
            // 6 points between neighbours and 10 between rows.
            const ui::Rect key = ui::Rect{start + keyWidth * static_cast<double>(i), k.y() + rowHeight * row, keyWidth,
                                          rowHeight}.insetBy(3, 5);
            fillRounded(cr_, key, 5, ui::Color(1, 1, 1, 1));
            drawText(cr_, std::string(1, keys[i]), *font, ui::Color(0, 0, 0, 1), key, ui::TextAlignment::Center);
        }
    }
    // The space bar spans key widths 2.5 to 7.5 of the bottom row, and the return key takes the
    // remaining 2.5, so their cells meet without overlapping.
    const ui::Rect space = ui::Rect{k.x() + keyWidth * 2.5, k.y() + rowHeight * 3, keyWidth * 5, rowHeight}.insetBy(3, 5);
    fillRounded(cr_, space, 5, ui::Color(1, 1, 1, 1));
    drawText(cr_, "space", *font->fontWithSize(font->pointSize * 0.75), ui::Color(0, 0, 0, 1), space,
             ui::TextAlignment::Center);
    const ui::Rect ret = ui::Rect{k.maxX() - keyWidth * 2.5, k.y() + rowHeight * 3, keyWidth * 2.5, rowHeight}.insetBy(3, 5);
    fillRounded(cr_, ret, 5, ui::Color(0.67, 0.7, 0.74, 1));
    drawText(cr_, "return", *font->fontWithSize(font->pointSize * 0.75), ui::Color(0, 0, 0, 1), ret,
             ui::TextAlignment::Center);
}

void Painter::paintStatusBar(const ui::Rect& frame) {
    const ui::Rect s = frame.standardized();
    if (!isFiniteRect(s) || s.isEmpty()) return;
    const ui::FontRef font = ui::Font::boldSystemFontOfSize(12);
    const ui::Color ink(0, 0, 0, 1);
    // The left text and the time are laid out in the same strip independently, so neither makes
    // room for the other.
    drawText(cr_, "Orvane", *ui::Font::systemFontOfSize(12), ink, s.insetBy(6, 0), ui::TextAlignment::Left);
    drawText(cr_, "9:41 AM", *font, ink, s, ui::TextAlignment::Center);
    // The battery: an outline with its charge.
    const ui::Rect battery{s.maxX() - 32, s.midY() - 4.5, 24, 9};
    strokeRounded(cr_, battery, 2, 1, ink);
    // The charge is a fixed full bar, 20 by 5 inside the 24 by 9 outline; no battery level is
    // read.
    fillRect(cr_, battery.insetBy(2, 2), ink);
    // The terminal nub touches the outline's right edge and ends 6.5 points from the end of the
    // bar.
    fillRect(cr_, {battery.maxX(), battery.midY() - 2, 1.5, 4}, ink);
}

}  // namespace render
