// The swipeable card stack of an explore zone: the zone's cover card in front and one product card
// per item behind it, at most four on screen, each deeper one lower, smaller and darker. A long
// drag or a quick flick sends the front card off the screen; the stack cycles without end, the
// cover coming back after the last item. A page control follows the front card.
//
// The owner sets stackJson and coverImageUrl, then calls initCardStack (which replaces whatever
// the stack showed) and animateCardStack to fly the cards in or out. While a swipe animates the
// stack takes no touches. Posts "inStoreCardsFinishedSwipe" (object "false") as each swipe starts.
// Main thread only.
#pragma once

#include "instore/InStoreCardStackBase.h"

#include "platform/ui/Geometry.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class cardStackView : public ui::View {
public:
    static constexpr const char* kFinishedSwipeNotification = "inStoreCardsFinishedSwipe";
    static constexpr const char* kCoverNib = "InStoreCardStackCover";
    static constexpr const char* kDeviceWallCoverNib = "InStoreDeviceWallStackCover";
    static constexpr const char* kProductNib = "InStoreCardStackProduct";
    static constexpr int kDisplayedCards = 4;
    // A finger that moved more than this between its last two positions flicks the card away.
    static constexpr double kFlickDistance = 10;
    // A drag of at least this share of the stack's width sends the card away.
    static constexpr double kSwipeShare = 0.6;

    using ui::View::View;

    void awakeFromNib() override;

    void initCardStack();
    // YES flies the cards in from the right, NO flies them out to the left.
    void animateCardStack(bool in);
    // Sends the front card off to the right (YES) or the left (NO).
    void swipedCard(bool right);
    // Springs the front card back to its place.
    void resetTopCard();
    // A new, empty container of the stack's size.
    ui::ViewRef createCard();
    // Scales and moves a container to a depth.
    void resizeCard(const ui::ViewRef& card, double depth);
    // Loads a stack card from its nib into the container; none when the nib gives no stack card.
    InStoreCardStackBaseRef addCardContent(const ui::ViewRef& card, const std::string& cardTemplateName,
                                           const fnd::Value& json);

    ui::ViewRef hitTest(ui::Point p, ui::Event* event) override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

    ui::ViewRef topCard;
    ui::Point cardOffset;
    ui::Point cardScaleOffset;
    long numberOfCards = 0;
    int numberOfDisplayedCards = kDisplayedCards;
    std::weak_ptr<ui::PageControl> stackPageControl;
    fnd::Value stackJson;
    std::string coverImageUrl;

    // What the stack shows, front first (read by tests and the owner).
    const std::vector<ui::ViewRef>& cards() const { return cards_; }
    // The card inside each container, in the same order (none where a nib gave no card).
    const std::vector<InStoreCardStackBaseRef>& cardContentViews() const { return cardContentViews_; }
    const std::vector<ui::Point>& cardCenters() const { return cardCenters_; }
    const std::vector<double>& overlayValues() const { return overlayValues_; }
    int topCardIndex() const { return topCardIndex_; }
    bool isAnimatingStack() const { return animatingStack_; }
    bool isInteracting() const { return interacting_; }
    bool isTruncated() const { return truncated_; }
    bool isDeviceWallStack() const { return isDeviceWallStack_; }

private:
    // The cover card for the stack's "cardtype", in a container.
    InStoreCardStackBaseRef addCover(const ui::ViewRef& card);
    void setOverlay(const InStoreCardStackBaseRef& card, double alpha);
    // The swipe's second stage, when the old front card has left.
    void settleAfterSwipe(std::uint64_t build, const ui::ViewRef& old, const InStoreCardStackBaseRef& oldCard,
                          const ui::ViewRef& entering);
    // Back to no touch sequence, the front card taking touches again.
    void endInteraction();

    std::vector<ui::ViewRef> cards_;
    std::vector<InStoreCardStackBaseRef> cardContentViews_;
    std::vector<ui::Point> cardCenters_;
    std::vector<ui::Point> cardSizes_;
    std::vector<double> overlayValues_;
    fnd::Value cardJsons_;
    int cardJsonIndex_ = -1;
    int numberOfCardsToMake_ = 0;
    bool truncated_ = false;
    bool isDeviceWallStack_ = false;
    int topCardIndex_ = 0;
    bool animatingStack_ = false;
    bool interacting_ = false;
    std::weak_ptr<ui::Touch> activeTouch_;
    double x_ = 0;
    double deltaX_ = 0;
    double startX_ = 0;
    double swipeThreshold_ = 0;
    // Counts the builds, so that the animations of an earlier build leave the new cards alone.
    std::uint64_t build_ = 0;
};
using cardStackViewRef = std::shared_ptr<cardStackView>;
