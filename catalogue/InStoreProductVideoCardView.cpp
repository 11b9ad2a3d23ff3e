/*
 * Shows a poster and a link, and plays the link full screen when the card is tapped.
 * setCardDetails stores the poster's URL and asks for the download; the arrival comes back through
 * returnedNewImage, which matches it by that URL. cardTouched builds the player and registers for
 * its full-screen notice before starting it. That notice adds a tap listener with the card as its
 * delegate, and the delegate's answer to each touch is where Done is recognised and the player
 * stopped.
 */
#include "catalogue/InStoreProductVideoCardView.h"

#include "catalogue/EscapedLink.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Image.h"
#include "platform/ui/ScreenMetrics.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

namespace {

// How the platform describes the Done control of its full-screen player.
constexpr const char* kDoneClass = "UINavigationButton";
// Consulted on the phone only; the pad branch accepts kDoneClass alone.
constexpr const char* kPhoneDoneFallbackClass = "UIView";
// Origin, then size: this control spans x 5 to 53 and y 7 to 37, which lies inside the 85 by 40
// corner that is tested as well.
constexpr const char* kPhoneDoneFrame = "frame = (5 7; 48 30)";
constexpr const char* kPadDoneFrames[] = {"frame = (7 7; 50 30)", "frame = (7 7; 51 30)"};
// The corner of the screen the Done control sits in.
constexpr double kDoneMaxX = 85, kDoneMaxY = 40;

}  // namespace

void InStoreProductVideoCardView::setCardDetails() {
    // Stored before the two calls below, because awaitedImageUrl() answers from this field and
    // returnedNewImage compares arrivals with it.
    currentCellImageUrl = cardJson["imageurl"].stringValue();
    awaitedImageUrlChanged();
    if (!currentCellImageUrl.empty())
        WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(currentCellImageUrl);
    linkAway = cardJson["linkaway"][0]["url"].stringValue();
    if (auto label = videoName.lock()) label->setText(linkAway);
}

std::optional<std::string> InStoreProductVideoCardView::awaitedImageUrl() const {
    if (currentCellImageUrl.empty()) return std::nullopt;
    return currentCellImageUrl;
}

void InStoreProductVideoCardView::returnedNewImage(const fnd::Notification& notification) {
    const fnd::Value url = notification.object["imageURL"];
    // Arrivals for other URLs are passed over; the empty test keeps a card without a poster from
    // matching an empty URL.
    if (currentCellImageUrl.empty() || !url.isString() || url.str() != currentCellImageUrl) return;
    auto image = notification.object["image"].objectAs<ui::Image>();
    std::weak_ptr<InStoreProductVideoCardView> weak = weakSelf<InStoreProductVideoCardView>();
    // The picture is handed through a background queue and set back on the main queue.
    fnd::DispatchQueue::global()->async([weak, image] {
        fnd::DispatchQueue::mainQueue()->async([weak, image] {
            // The card may have gone during the two hops; the picture is then dropped.
            auto self = weak.lock();
            if (!self) return;
            if (auto poster = self->videoBackgroundImage.lock()) poster->setImage(image);
        });
    });
}

void InStoreProductVideoCardView::cardTouched() {
    if (linkAway.empty()) return;
    linkAway = escapedLink(linkAway);
    moviePlayer = std::make_shared<ui::MoviePlayerController>(fnd::Url::parse(linkAway));

    std::weak_ptr<InStoreProductVideoCardView> weak = weakSelf<InStoreProductVideoCardView>();
    // Registered before play() and setFullscreen(), so the entry notice cannot come too early, and
    // tied to this player, so another card's player does not set it off. The handler holds the
    // card weakly and does not keep it alive.
    fullscreenObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::MoviePlayerControllerDidEnterFullscreenNotification, fnd::Value(moviePlayer),
        [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) self->youTubeStarted(n);
        });

    moviePlayer->setControlStyle(ui::MovieControlStyle::Embedded);
    moviePlayer->shouldAutoplay = true;
    moviePlayer->play();
    addSubview(moviePlayer->view());
    moviePlayer->setFullscreen(true, true);
}

void InStoreProductVideoCardView::youTubeStarted(const fnd::Notification&) {
    // The listener gets no action: it is there for the question it puts to its delegate about each
    // touch.
    auto listener = std::make_shared<ui::TapGestureRecognizer>();
    listener->numberOfTapsRequired = 1;
    listener->setDelegate(selfAs<InStoreProductVideoCardView>());
    addGestureRecognizer(listener);
}

bool InStoreProductVideoCardView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) {
    const std::string description = touch.description();
    auto touched = touch.view();
    const ui::Point location = touch.locationInView(touched.get());
    fnd::log(fnd::format("%@", description));
    fnd::log(fnd::format("location x===%f , location y=== %f", location.x, location.y));

    bool classFound = fnd::text::contains(description, kDoneClass);
    bool frameFound = false;
    if (ui::isPadIdiom()) {
        for (const char* frame : kPadDoneFrames)
            if (!frameFound) frameFound = fnd::text::contains(description, frame);
    } else {
        frameFound = fnd::text::contains(description, kPhoneDoneFrame);
        if (!classFound) classFound = fnd::text::contains(description, kPhoneDoneFallbackClass);
    }
    // Place, class and frame must all agree. On the phone a touch at (30, 20) whose description
    // holds kPhoneDoneFrame and either class name stops the player; at (30, 45) it does not, as 45
    // is past kDoneMaxY.
    if (location.x < kDoneMaxX && location.y < kDoneMaxY && classFound && frameFound)
        moviePlayBackDonePressed(moviePlayer);
    return true;
}

void InStoreProductVideoCardView::moviePlayBackDonePressed(const ui::MoviePlayerControllerRef& player) {
    if (!player) return;
    player->stop();
    player->view()->removeFromSuperview();
}
