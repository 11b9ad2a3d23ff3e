/*
 * Keeps a list of step entries in memory, writes a PNG for each step and rebuilds one HTML page
 * from the whole list whenever a step ends. A step's number is its place in that list, so a
 * relaunched process has to fill in the earlier places before it begins its first step. Step
 * pictures, named pictures and numbered screens go through the same drawing and writing path. A
 * file that cannot be written is printed on stderr and counted, and the visit goes on.
 */
#include "tools/Shots.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace tool {

namespace {

// Zero-padded to `width` digits.
std::string numbered(const char* prefix, std::size_t number, std::size_t width) {
    std::string digits = std::to_string(number);
    // 7 at width 3 becomes "007". A longer number stays whole, and the test also keeps the
    // unsigned subtraction from wrapping.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return prefix + digits + ".png";
}

std::size_t digitsOf(std::size_t n) { return std::to_string(n).size(); }

// "%g" drops trailing zeros, so a width of 320.0 is written as "320".
std::string formatted(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// The class names here must match those indexPage() writes: ok, failed and none.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:2em;background:#f2f2f2;color:#222}"
    "section{display:flex;gap:2em;align-items:flex-start;background:#fff;border-radius:6px;padding:1em;"
    "margin:0 0 1.5em}"
    "img{border:1px solid #bbb;max-width:100%;height:auto}"
    "h2{font-size:1.05em;margin:0 0 .6em}ul{margin:.2em 0 .8em;padding-left:1.2em}"
    "li{font-family:monospace;font-size:.85em;word-break:break-all}"
    ".ok{color:#1f7a1f;font-weight:bold}.failed{color:#b00000;font-weight:bold}.none{color:#777}";

}  // namespace

std::string htmlEscaped(std::string_view text) { return fnd::text::escapedForHTML(fnd::text::validUtf8(text)); }

bool Shots::open(std::string& error) {
    fnd::ErrorRef failure;
    bool isFolder = false;
    if (fnd::files::exists(folder_, &isFolder) && !isFolder) {
        error = folder_ + " is not a folder";
        return false;
    }
    if (!fnd::files::createDirectories(folder_, &failure)) {
        error = "cannot make the folder " + folder_ + (failure ? ": " + failure->localizedDescription : "");
        return false;
    }
    return true;
}

std::string Shots::stepFileName(std::size_t number, std::size_t steps) {
    // 12 steps give "step-007.png" and 1500 give "step-0007.png", so within one visit the names
    // sort in playing order.
    return numbered("step-", number, std::max<std::size_t>(3, digitsOf(steps)));
}

void Shots::beginStep(std::string line) {
    entries_.push_back({});
    entries_.back().line = std::move(line);
    inStep_ = true;
}

void Shots::continueAt(std::size_t step) {
    // With `step` 4 and an empty list this adds three entries, and the next beginStep() becomes
    // the fourth. Adding 1 to the size, not taking 1 from `step`, keeps a `step` of 0 from
    // wrapping.
    while (entries_.size() + 1 < step) {
        Entry entry;
        entry.line = "played before the application was started again";
        entry.ok = true;
        // The name matches the one endStep() gave only if setSteps() has already been called with
        // the same count. The width stays 0, so the page leaves that attribute out.
        const std::string file = stepFileName(entries_.size() + 1, std::max(steps_, entries_.size() + 1));
        if (fnd::files::exists(fnd::files::join(folder_, file))) entry.picture = file;
        entries_.push_back(std::move(entry));
    }
}

void Shots::endStep(bool ok, const std::string& why, const std::vector<std::string>& requests) {
    // A step ended without a beginning gets an entry of its own; otherwise back() would overwrite
    // the previous step or read an empty list.
    if (!inStep_) beginStep("");
    inStep_ = false;
    Entry& entry = entries_.back();
    entry.ok = ok;
    entry.why = why;
    entry.requests = requests;
    // The entry is already in the list, so the size is its number counted from 1.
    const std::string file = stepFileName(entries_.size(), std::max(steps_, entries_.size()));
    std::string problem;
    entry.width = write(file, problem);
    if (entry.width > 0) entry.picture = file;
    writeIndex();
}

bool Shots::named(const std::string& name, std::string& why) {
    const std::string file = name + ".png";
    if (write(file, why) <= 0) return false;
    // Outside a step the file is still written, but the page does not list it.
    if (inStep_) entries_.back().named.push_back(file);
    return true;
}

bool Shots::next(std::string& why) {
    // The number is used up even when the write fails.
    return write(numbered("screen-", ++screens_, 4), why) > 0;
}

double Shots::write(const std::string& file, std::string& why) {
    const std::string path = fnd::files::join(folder_, file);
    ui::ImageRef picture = painter_ ? painter_() : nullptr;
    // Having nothing to draw is reported through `why` alone and is not counted in `failures_`.
    if (!picture) {
        why = "there is no picture of the screen to write to " + path;
        return 0;
    }
    const fnd::Bytes png = picture->pngRepresentation();
    fnd::ErrorRef failure;
    if (png.empty() ||
        !fnd::files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                     &failure)) {
        why = "cannot write " + path + (failure ? ": " + failure->localizedDescription : "");
        std::fprintf(stderr, "myorvane: %s\n", why.c_str());
        ++failures_;
        return 0;
    }
    return picture->size().width;
}

std::string Shots::indexPage() const {
    std::size_t passed = 0;
    for (const Entry& e : entries_) passed += e.ok ? 1 : 0;
    // The total is the planned count when that is larger: a visit stopped after 3 good steps of 10
    // reads "3 of 10".
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       htmlEscaped(title_) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
                       htmlEscaped(title_) + "</h1>\n<p>" + std::to_string(passed) + " of " +
                       std::to_string(std::max(steps_, entries_.size())) + " steps saw what they expected.</p>\n";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const std::string id = "step-" + std::to_string(i + 1);
        page += "<section id=\"" + id + "\">\n<div>";
        if (e.picture.empty())
            page += "<p class=\"none\">no picture</p>";
        else
            page += "<a href=\"" + htmlEscaped(e.picture) + "\"><img src=\"" + htmlEscaped(e.picture) + "\"" +
                    (e.width > 0 ? " width=\"" + formatted(e.width) + "\"" : std::string()) +
                    " alt=\"the screen after step " + std::to_string(i + 1) + "\"></a>";
        page += "</div>\n<div>\n<h2>" + htmlEscaped(e.line) + "</h2>\n";
        if (!e.requests.empty()) {
            page += "<p>Requests:</p>\n<ul>\n";
            for (const std::string& request : e.requests) page += "<li>" + htmlEscaped(request) + "</li>\n";
            page += "</ul>\n";
        }
        page += e.ok ? "<p class=\"ok\">ok</p>\n" : "<p class=\"failed\">FAILED: " + htmlEscaped(e.why) + "</p>\n";
        for (const std::string& file : e.named)
            page += "<p>Picture: <a href=\"" + htmlEscaped(file) + "\">" + htmlEscaped(file) + "</a></p>\n";
        page += "</div>\n</section>\n";
    }
    return page + "</body>\n</html>\n";
}

void Shots::writeIndex() {
    const std::string path = fnd::files::join(folder_, "index.html");
    fnd::ErrorRef failure;
    if (!fnd::files::writeAtomically(path, indexPage(), &failure)) {
        // The temporary string behind c_str() lives until the fprintf call has finished.
        std::fprintf(stderr, "myorvane: cannot write %s%s\n", path.c_str(),
                     failure ? (": " + failure->localizedDescription).c_str() : "");
        ++failures_;
    }
}

}  // namespace tool
