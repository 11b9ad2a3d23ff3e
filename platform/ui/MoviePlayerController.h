// The platform's movie player: a controller whose view shows a video from a URL, embedded in a
// screen or full screen. Nothing is decoded; playing is a state the application and tests read.
//
// Full screen shows the player's controls with their Done control. Entering and leaving post
// "UIMoviePlayerControllerDidEnterFullscreenNotification" and
// "UIMoviePlayerControllerDidExitFullscreenNotification" (object: the player) once the change is
// made: at once without animation, after kFullscreenAnimationDuration on the clock with one.
// A person presses Done through pressDone(). Main thread only; hold players by std::shared_ptr.
#pragma once

#include "platform/ui/Object.h"
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

#include <memory>
#include <optional>

namespace ui {

inline constexpr const char* MoviePlayerControllerDidEnterFullscreenNotification =
    "UIMoviePlayerControllerDidEnterFullscreenNotification";
inline constexpr const char* MoviePlayerControllerDidExitFullscreenNotification =
    "UIMoviePlayerControllerDidExitFullscreenNotification";

// The platform's raw values.
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2, Default = Embedded };
enum class MoviePlaybackState { Stopped = 0, Playing = 1, Paused = 2, Interrupted = 3, SeekingForward = 4, SeekingBackward = 5 };

class MoviePlayerController : public Object {
public:
    static constexpr double kFullscreenAnimationDuration = 0.3;

    // No URL (text that made none) gives a player that never plays.
    explicit MoviePlayerController(std::optional<fnd::Url> contentURL = std::nullopt);
    ~MoviePlayerController() override;

    const std::optional<fnd::Url>& contentURL() const { return contentURL_; }
    // A new URL stops what plays.
    void setContentURL(std::optional<fnd::Url> url);
    MovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }
    // Nothing loads here, so there is nothing to wait for: play() plays at once either way.
    bool shouldAutoplay = true;

    // Plays when there is a content URL.
    void play();
    void stop();
    MoviePlaybackState playbackState() const { return playbackState_; }

    bool isFullscreen() const { return fullscreen_; }
    void setFullscreen(bool fullscreen) { setFullscreen(fullscreen, false); }
    void setFullscreen(bool fullscreen, bool animated);

    // The player's view, to be added to the screen that shows the video.
    const ViewRef& view() const { return view_; }
    // The Done control of the full-screen controls (hidden otherwise). It describes itself as the
    // platform's navigation button with its frame, at (5, 7) 48 x 30 on a phone, (7, 7) 50 x 30
    // on a pad.
    const ViewRef& doneButton() const { return doneButton_; }

    // A person's tap on Done, in full screen: a touch lands on the Done control, at its centre,
    // whatever covers it (the full-screen picture covers the whole screen), so the tap
    // recognisers of the control and its ancestors are offered it; then the player leaves full
    // screen, animated. The view must be in a window, as on screen. False, and nothing happens,
    // when the player is not full screen or its view is in no window.
    bool pressDone();

private:
    // Posts the notification of a change still animating.
    void finishFullscreenChange();

    std::optional<fnd::Url> contentURL_;
    MovieControlStyle controlStyle_ = MovieControlStyle::Default;
    MoviePlaybackState playbackState_ = MoviePlaybackState::Stopped;
    bool fullscreen_ = false;
    ViewRef view_;
    ViewRef doneButton_;
    fnd::CancelableRef pendingChange_;
    const char* pendingNotification_ = nullptr;
};
using MoviePlayerControllerRef = std::shared_ptr<MoviePlayerController>;

}  // namespace ui
