/*
 * Keeps a player's state and its full-screen switch, with the Done control as a subview that is
 * hidden outside full screen. A switch updates the state and the control at once and leaves one
 * notification pending, which finishFullscreenChange posts immediately or from a delayed call on
 * the main run loop. Pressing Done sends a touch through the window first, then starts an animated
 * exit.
 */
#include "platform/ui/MoviePlayerController.h"

#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdio>
#include <utility>

namespace ui {

namespace {

// The Done control of the full-screen controls, described the way the platform describes its
// navigation buttons, which screens recognise it by.
class DoneControl : public View {
public:
    DoneControl() { accessibilityLabel = "Done"; }
    std::string description() const override {
        const Rect f = frame();
        char text[160];
        std::snprintf(text, sizeof text, "<UINavigationButton: %p; frame = (%g %g; %g %g); opaque = NO; layer = <Layer: %p>>",
                      static_cast<const void*>(this), f.x(), f.y(), f.width(), f.height(),
                      static_cast<const void*>(layer().get()));
        return text;
    }
};

}  // namespace

MoviePlayerController::MoviePlayerController(std::optional<fnd::Url> contentURL)
    : contentURL_(std::move(contentURL)), view_(std::make_shared<View>()), doneButton_(std::make_shared<DoneControl>()) {
    doneButton_->setHidden(true);
    view_->addSubview(doneButton_);
}

MoviePlayerController::~MoviePlayerController() {
    if (pendingChange_) pendingChange_->cancel();
}

void MoviePlayerController::setContentURL(std::optional<fnd::Url> url) {
    stop();
    contentURL_ = std::move(url);
}

void MoviePlayerController::play() {
    if (contentURL_) playbackState_ = MoviePlaybackState::Playing;
}

void MoviePlayerController::stop() { playbackState_ = MoviePlaybackState::Stopped; }

void MoviePlayerController::setFullscreen(bool fullscreen, bool animated) {
    if (fullscreen == fullscreen_) return;
    // Settles a change still animating before the state flips, so notifications come in order:
    // entering and then leaving 0.1 s later posts DidEnter now, with fullscreen_ still true, and
    // DidExit 0.3 s after the second call.
    finishFullscreenChange();
    fullscreen_ = fullscreen;
    doneButton_->setFrame(isPadIdiom() ? Rect(7, 7, 50, 30) : Rect(5, 7, 48, 30));
    doneButton_->setHidden(!fullscreen);
    pendingNotification_ = fullscreen ? MoviePlayerControllerDidEnterFullscreenNotification
                                      : MoviePlayerControllerDidExitFullscreenNotification;
    if (!animated) {
        finishFullscreenChange();
        return;
    }
    std::weak_ptr<MoviePlayerController> weak = weakSelf<MoviePlayerController>();
    pendingChange_ = fnd::RunLoop::main().postAfter(kFullscreenAnimationDuration, [weak] {
        if (auto self = weak.lock()) self->finishFullscreenChange();
    });
}

void MoviePlayerController::finishFullscreenChange() {
    if (!pendingNotification_) return;
    // Both pending fields are cleared before the post, so an observer that calls setFullscreen
    // finds no old change waiting and the same one is not posted twice.
    const char* name = std::exchange(pendingNotification_, nullptr);
    if (pendingChange_) std::exchange(pendingChange_, nullptr)->cancel();
    fnd::NotificationCenter::defaultCenter().post(name, fnd::Value(selfAs<MoviePlayerController>()));
}

bool MoviePlayerController::pressDone() {
    WindowRef window = doneButton_->window();
    if (!fullscreen_ || !window) return false;
    // Whoever hears the touch may drop the player or take its view away.
    auto keep = selfAs<MoviePlayerController>();
    ViewRef done = doneButton_;
    TouchRef touch = window->touchDownOnView(done, done->bounds().center());
    window->touchUp(touch);
    // Does nothing if a listener to the touch has already left full screen.
    setFullscreen(false, true);
    return true;
}

}  // namespace ui
