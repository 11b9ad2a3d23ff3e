// Pictures of a visit for people (`--shots DIR`): a PNG of the screen after each step
// ("step-NNN.png", numbered to the visit's length), the pictures a scenario asks for by name, and
// "index.html", the visit as one page that any browser shows offline: each step's line, the
// requests the servers received, its outcome and its picture. The page is written again after each
// step, so a visit stopped halfway still has one. Main thread.
#pragma once

#include "platform/ui/Image.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tool {

// A text of the visit (a page's, a server's, the scenario's) as it stands in the page: valid UTF-8,
// none of its characters markup.
std::string htmlEscaped(std::string_view text);

class Shots {
public:
    // Draws the screen as it is now; none when there is nothing to draw.
    using Painter = std::function<ui::ImageRef()>;

    Shots(std::string folder, std::string title) : folder_(std::move(folder)), title_(std::move(title)) {}
    // The visit being played hands over how its screen is drawn, and takes it back when it ends.
    void setPainter(Painter painter) { painter_ = std::move(painter); }

    // Makes the folder when it is missing; false with `error` set when it cannot.
    [[nodiscard]] bool open(std::string& error);
    const std::string& folder() const { return folder_; }

    // The pictures of the steps are numbered with as many digits as `steps` needs (three at least).
    void setSteps(std::size_t steps) { steps_ = steps; }
    static std::string stepFileName(std::size_t number, std::size_t steps);

    // A step begins, printed as `line`; when it ends its picture and the page are written.
    void beginStep(std::string line);
    // A relaunched process goes on at step `step`: the steps before it were played (and drawn) by
    // the process it replaced.
    void continueAt(std::size_t step);
    void endStep(bool ok, const std::string& why, const std::vector<std::string>& requests);
    // A picture of the screen now, as NAME.png (the scenario reader has checked the name).
    [[nodiscard]] bool named(const std::string& name, std::string& why);
    // A picture of the screen now, numbered on from the last ("screen-0001.png", ...).
    [[nodiscard]] bool next(std::string& why);

    // The page as it stands.
    std::string indexPage() const;
    // Pictures or pages that could not be written (each reported on stderr).
    std::size_t failures() const { return failures_; }

private:
    struct Entry {
        std::string line;
        std::vector<std::string> requests;
        bool ok = false;
        std::string why;
        std::string picture;                // "" when none could be drawn
        std::vector<std::string> named;     // the pictures asked for by name during the step
        double width = 0;                   // the picture's width in points
    };
    // Draws and writes the picture; its width in points, or 0 when nothing was written.
    double write(const std::string& file, std::string& why);
    void writeIndex();

    std::string folder_, title_;
    Painter painter_;
    std::size_t steps_ = 0, screens_ = 0, failures_ = 0;
    std::vector<Entry> entries_;
    bool inStep_ = false;
};

}  // namespace tool
