// The product page's video card: a poster image and the video's address; a tap plays the video
// full screen in the platform's movie player. The full-screen player tells the card nothing when
// its Done control is pressed, so the card listens to the touches on it and recognises Done from
// the touch's description and place, then stops the player and takes its view away.
//
// Loaded by the card mapper from the nib "InStoreVideoCardTemplate" (card dictionary, the base's
// common set-up, setCardDetails). Every tap makes a new player; every entry into full screen adds
// one more touch listener to the card; all of them end with the card. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MoviePlayerController.h"
#include "platform/ui/Touch.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <optional>
#include <string>

class InStoreProductVideoCardView : public InStoreCardBase, public ui::GestureRecognizerDelegate {
public:
    using InStoreCardBase::InStoreCardBase;

    // Asks for the poster and shows the video's address.
    void setCardDetails() override;
    // The poster, when the arrival is for this card's URL; set on a later turn.
    void returnedNewImage(const fnd::Notification& notification) override;
    // The tap action: plays the video full screen (nothing without an address).
    void cardTouched();
    // The player entered full screen: one more listener for its Done control.
    void youTubeStarted(const fnd::Notification& notification);
    // Every touch goes on to the player; a touch on its Done control also stops it.
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& gestureRecognizer, ui::Touch& touch) override;
    // Stops the player and takes its view off the card.
    void moviePlayBackDonePressed(const ui::MoviePlayerControllerRef& player);

    std::weak_ptr<ui::ImageView> videoBackgroundImage;
    std::weak_ptr<ui::Label> videoName;
    ui::MoviePlayerControllerRef moviePlayer;
    // The poster's URL ("imageurl").
    std::string currentCellImageUrl;
    // The video's address ("linkaway"[0]."url"); its escaped form after the first tap.
    std::string linkAway;

protected:
    std::optional<std::string> awaitedImageUrl() const override;

private:
    fnd::ObserverTokenRef fullscreenObservation_;
};
using InStoreProductVideoCardViewRef = std::shared_ptr<InStoreProductVideoCardView>;
