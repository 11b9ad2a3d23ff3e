/*
 * Builds the stack in initCardStack, drags the front card from touches and cycles it in two
 * animated stages, swipedCard and then settleAfterSwipe. cards_ and cardContentViews_ change
 * together, front first, while cardCenters_, cardSizes_ and overlayValues_ hold the fixed look of
 * each depth. A truncated stack makes a new container at the back for each swipe and discards the
 * old one; a stack that shows all its cards puts the old one at the end again.
 */
#include "instore/cardStackView.h"

#include "services/Utils.h"

#include "platform/ui/Color.h"
#include "platform/ui/Nib.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <cstddef>

namespace {

// Matched against two different fields: the template id cuts the stack down to its cover, the card
// type picks the cover's nib.
constexpr const char* kDeviceWallTemplate = "devicewallfacecardtemplate";
constexpr const char* kDeviceWallCardType = "devicewallfacecard";
// Design values for a 320-point screen, scaled by the screen's width.
constexpr double kDepthDrop = 12, kDepthShrink = 0.05;
// The deepest card is this much darker than the front one.
constexpr double kDeepestOverlay = 0.1;
// Where cards fly to and from, in stack widths.
constexpr double kOffRight = 2.2, kOffLeft = -1.2;
// Radians of turn per point of horizontal offset of the front card.
constexpr double kTurnPerPoint = 0.05 / 100;
constexpr double kFlyDuration = 1.0, kFlyDelayStep = 0.01, kFlyDamping = 0.8;
constexpr double kLeaveDuration = 0.3, kMoveUpDuration = 0.2, kToBackDuration = 0.5, kResetDuration = 0.2;

// A missing or non-string value counts as no match.
bool textIs(const fnd::Value& v, const char* text) { return v.isString() && v.str() == text; }

}  // namespace

void cardStackView::awakeFromNib() {
    ui::View::awakeFromNib();
    setBackgroundColor(ui::Color::clearColor());
}

ui::ViewRef cardStackView::createCard() {
    // Sized from the current bounds, so the stack needs its final size before it is built.
    auto card = std::make_shared<ui::View>(ui::Rect{0, 0, bounds().width(), bounds().height()});
    card->setBackgroundColor(ui::Color::whiteColor());
    card->layer()->setBorderWidth(1);
    card->layer()->setBorderColor(ui::Color::colorWithRed(0.8, 0.8, 0.8, 1));
    card->layer()->setAnchorPoint({0.5, 0.5});
    return card;
}

// The scale is absolute but the move adds to the present centre, so a container must come here
// once, fresh from createCard. With unscaled design values, depth 3 gives a scale of 0.85 and a
// drop of 36 points.
void cardStackView::resizeCard(const ui::ViewRef& card, double depth) {
    if (!card) return;
    card->setTransform(ui::AffineTransform::makeScale(1 - depth * cardScaleOffset.x, 1 - depth * cardScaleOffset.y));
    const ui::Point c = card->center();
    card->setCenter({c.x + depth * cardOffset.x, c.y + depth * cardOffset.y});
}

InStoreCardStackBaseRef cardStackView::addCardContent(const ui::ViewRef& card, const std::string& cardTemplateName,
                                                      const fnd::Value& json) {
    fnd::Value objects = ui::Nib::loadNamed(cardTemplateName, selfAs<cardStackView>());
    auto content = objects.firstObject().objectAs<InStoreCardStackBase>();
    // When the nib's first object is no stack card the container stays blank, and callers store
    // the null.
    if (!content || !card) return nullptr;
    // The parent, the json and the image address are set before the two init calls so that those
    // can use them.
    content->parentView = card;
    content->cardJson = json;
    content->setImageUrl(coverImageUrl);
    content->initBaseCard();
    content->initCard();
    card->addSubview(content);
    content->setFrame({0, 0, card->bounds().width(), card->bounds().height()});
    content->setClipsToBounds(true);
    return content;
}

InStoreCardStackBaseRef cardStackView::addCover(const ui::ViewRef& card) {
    if (textIs(stackJson["cardtype"], kDeviceWallCardType)) return addCardContent(card, kDeviceWallCoverNib, stackJson);
    return addCardContent(card, kCoverNib, fnd::Value());
}

void cardStackView::setOverlay(const InStoreCardStackBaseRef& card, double alpha) {
    if (card && card->overlayView) card->overlayView->setAlpha(alpha);
}

// Reads the bounds, stackJson and coverImageUrl as they are now; later changes to the json's items
// or the size need another call.
void cardStackView::initCardStack() {
    // Completions still pending from the previous build see a different number and stop, so they
    // will not clear animatingStack_; it is cleared here instead.
    ++build_;
    animatingStack_ = false;
    endInteraction();
    isDeviceWallStack_ = textIs(stackJson["templateid"], kDeviceWallTemplate);
    auto pageControl = stackPageControl.lock();
    if (pageControl) {
        pageControl->setCurrentPage(0);
        pageControl->setNumberOfPages(0);
    }
    // Walks a copy, because removing a view changes the list of subviews.
    for (const ui::ViewRef& v : std::vector<ui::ViewRef>(subviews())) v->removeFromSuperview();

    // Incremented before each use, so the first product card takes item 0.
    cardJsonIndex_ = -1;
    topCardIndex_ = 0;
    cardJsons_ = stackJson["iteminfo"].isArray() ? stackJson["iteminfo"] : fnd::Value::array();

    // One more than the items, for the cover. Five items give 6 cards, of which 4 are made, and
    // the stack is truncated; three items give 4 cards and it is not.
    numberOfCards = static_cast<long>(cardJsons_.count()) + 1;
    numberOfDisplayedCards = kDisplayedCards;
    const double s = Utils::uiScreenPercentage(320);
    cardOffset = {0, kDepthDrop * s};
    cardScaleOffset = {kDepthShrink * s, kDepthShrink * s};

    cards_.clear();
    cardSizes_.clear();
    cardContentViews_.clear();
    cardCenters_.clear();
    overlayValues_.clear();

    numberOfCardsToMake_ = static_cast<int>(std::min<long>(numberOfCards, numberOfDisplayedCards));
    truncated_ = numberOfCards > numberOfDisplayedCards;
    if (pageControl) pageControl->setNumberOfPages(numberOfCards);

    const int d = numberOfCardsToMake_;
    overlayValues_.push_back(0);
    // Darkens in equal steps that end at kDeepestOverlay. With four cards the step is 0.025, and
    // the values are 0, 0.05, 0.075 and 0.1.
    for (int depth = 1; depth < d; ++depth) overlayValues_.push_back(kDeepestOverlay - (kDeepestOverlay / d) * (d - 1 - depth));

    for (int depth = 0; depth < d; ++depth) {
        ui::ViewRef container = createCard();
        InStoreCardStackBaseRef card;
        if (depth == 0) {
            card = addCover(container);
        } else {
            ++cardJsonIndex_;
            card = addCardContent(container, kProductNib, cardJsons_[cardJsonIndex_]);
        }
        setOverlay(card, overlayValues_[static_cast<std::size_t>(depth)]);
        // Stored even when null, to keep the indexes equal to those of cards_.
        cardContentViews_.push_back(card);

        resizeCard(container, depth);
        // Read after resizeCard, so these are the resting scale and centre of the depth. Swipes
        // move cards between these slots and never change the slots themselves.
        const ui::AffineTransform t = container->transform();
        cardSizes_.push_back({t.xScale(), t.yScale()});
        cardCenters_.push_back(container->center());
        cards_.push_back(container);
        addSubview(container);
        sendSubviewToBack(container);
    }

    topCard = cards_.front();
    topCard->setUserInteractionEnabled(true);
    startX_ = topCard->frame().x();
    // Serves both as the limit of a drag to either side and as the width that kSwipeShare is taken
    // of.
    swipeThreshold_ = frame().width();

    // Built like any other stack and then cut to the cover. The count of 1 is what makes
    // touchesEnded and swipedCard refuse to send it away; the per-depth lists keep their extra
    // entries.
    if (isDeviceWallStack_) {
        for (std::size_t i = 1; i < cards_.size(); ++i) cards_[i]->removeFromSuperview();
        numberOfCards = 1;
        if (pageControl) pageControl->setNumberOfPages(1);
        cards_.resize(1);
        // The cards behind the cover are never shown: let them go.
        cardContentViews_.resize(1);
    }
}

void cardStackView::animateCardStack(bool in) {
    if (cards_.empty()) return;
    const double width = bounds().width();
    // There can be fewer cards than slots, as in a device wall stack or while a swiped card is
    // away.
    const std::size_t n = std::min(cards_.size(), cardCenters_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ui::ViewRef& container = cards_[i];
        ui::Point target;
        ui::AnimationOptions curve;
        if (in) {
            setHidden(false);
            // Puts the card off to the right at once, then animates it to its slot. In a stack 300
            // wide it starts with its centre at 660; flying out ends at -360.
            container->setCenter({kOffRight * width, container->center().y});
            target = cardCenters_[i];
            curve = ui::AnimationOption::CurveEaseOut;
        } else {
            target = {kOffLeft * width, container->center().y};
            curve = ui::AnimationOption::CurveEaseIn;
        }
        // The delay grows with the square of the depth: 0, 0.01, 0.04 and 0.09 seconds for four
        // cards, so deeper cards trail more.
        const double delay = kFlyDelayStep * static_cast<double>(i * i);
        ui::View::animateWithDuration(kFlyDuration, delay, kFlyDamping, 0, curve,
                                      [&container, target] { container->setCenter(target); }, nullptr);
    }
}

ui::ViewRef cardStackView::hitTest(ui::Point p, ui::Event* event) {
    // Besides hidden stacks, one that clips its content takes no touches. The point is not checked
    // against the bounds, since deeper cards hang below them.
    if (animatingStack_ || clipsToBounds() || isHidden() || alpha() <= 0) return nullptr;
    const std::vector<ui::ViewRef> subs = subviews();
    // The last subview is the frontmost, so the walk runs backwards.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        ui::ViewRef hit = (*it)->hitTest((*it)->convertPointFromView(p, this), event);
        if (!hit) continue;
        // The front card and its bottom strip drive the swipe; its other controls take their own.
        const InStoreCardStackBaseRef front = cardContentViews_.empty() ? nullptr : cardContentViews_.front();
        // Answering with the stack itself brings the touch to the touch methods below instead of
        // to the card.
        if (front && (hit == front || hit == front->bottomView.lock())) return selfAs<ui::View>();
        return hit;
    }
    return nullptr;
}

void cardStackView::touchesBegan(const ui::TouchSet& touches, ui::Event* event) {
    // One finger drives a drag; further ones are ignored until the sequence ends.
    if (interacting_) return;
    const ui::TouchSet& all = event ? event->allTouches() : touches;
    if (all.empty()) return;
    interacting_ = true;
    // Measured in the stack's own space, which stays put while the front card moves.
    x_ = all.front()->locationInView(this).x;
    activeTouch_ = all.front();
}

void cardStackView::touchesMoved(const ui::TouchSet& /*touches*/, ui::Event* /*event*/) {
    auto touch = activeTouch_.lock();
    if (!interacting_ || !touch || !topCard) return;
    // Keeps the front card's own controls quiet during a drag; endInteraction turns them on again.
    topCard->setUserInteractionEnabled(false);
    const ui::Point p = touch->locationInView(this);
    // Previous minus current, so a move to the right is negative. From 100 to 115 it is -15, and
    // startX_ grows by 15. The last value also decides a flick in touchesEnded.
    deltaX_ = x_ - p.x;
    x_ = p.x;
    startX_ = std::clamp(startX_ - deltaX_, -swipeThreshold_, swipeThreshold_);
    // A frame is only meaningful without a transform, so the rotation is taken off before the
    // frame is read and set, then applied again for the new offset. An offset of 200 points turns
    // the card by 0.1 radians.
    topCard->setTransform(ui::AffineTransform::identity());
    const ui::Rect f = topCard->frame();
    topCard->setFrame({startX_, f.y(), f.width(), f.height()});
    topCard->setTransform(ui::AffineTransform::makeRotation(startX_ * kTurnPerPoint));
}

void cardStackView::touchesEnded(const ui::TouchSet& touches, ui::Event* /*event*/) {
    auto touch = activeTouch_.lock();
    if (!interacting_ || std::find(touches.begin(), touches.end(), touch) == touches.end()) return;
    // A lone card can be dragged but has nothing behind it, so it springs back.
    if (numberOfCards < 2) {
        // In a stack 300 wide the middle range is between -180 and 180, both ends excluded. Inside
        // it only a flick sends the card away; at or beyond it the side where the card lies
        // decides.
        resetTopCard();
    } else if (-kSwipeShare * swipeThreshold_ < startX_ && startX_ < kSwipeShare * swipeThreshold_) {
        if (deltaX_ < -kFlickDistance)
            swipedCard(true);
        else if (deltaX_ > kFlickDistance)
            swipedCard(false);
        // swipedCard sets animatingStack_, so a clear flag here means that no flick took the card.
        if (!animatingStack_) resetTopCard();
    } else {
        swipedCard(topCard && topCard->frame().x() > 0);
    }
    // Must come last: the tests above need startX_ and deltaX_, and after a swipe topCard is
    // already the new front card, which gets its touches back here.
    endInteraction();
}

void cardStackView::touchesCancelled(const ui::TouchSet& touches, ui::Event* /*event*/) {
    auto touch = activeTouch_.lock();
    if (!interacting_ || std::find(touches.begin(), touches.end(), touch) == touches.end()) return;
    // Springs back and ends the sequence, so the stack keeps taking touches.
    resetTopCard();
    endInteraction();
}

void cardStackView::endInteraction() {
    deltaX_ = 0;
    startX_ = 0;
    interacting_ = false;
    activeTouch_.reset();
    if (topCard) topCard->setUserInteractionEnabled(true);
}

void cardStackView::resetTopCard() {
    if (!topCard || cardCenters_.empty()) return;
    const ui::ViewRef front = topCard;
    // The front slot has a scale of 1, so its centre and the identity transform restore the card
    // fully.
    const ui::Point home = cardCenters_.front();
    ui::View::animateWithDuration(kResetDuration, [&front, home] {
        front->setCenter(home);
        front->setTransform(ui::AffineTransform::identity());
        front->setAlpha(1);
    });
}

void cardStackView::swipedCard(bool right) {
    if (cards_.empty() || numberOfCards < 2) return;
    fnd::NotificationCenter::defaultCenter().post(kFinishedSwipeNotification, fnd::Value("false"));
    // Blocks touches through hitTest until a completion in settleAfterSwipe clears it.
    animatingStack_ = true;

    topCardIndex_ += 1;
    // Wraps to the cover: with 6 cards, 5 is followed by 0.
    if (topCardIndex_ == numberOfCards) topCardIndex_ = 0;
    if (auto pageControl = stackPageControl.lock()) pageControl->setCurrentPage(topCardIndex_);

    // Keeps the leaving card and its content alive once they are erased from the lists.
    const ui::ViewRef old = topCard;
    const InStoreCardStackBaseRef oldCard = cardContentViews_.front();

    ui::ViewRef entering;
    if (truncated_) {
        entering = createCard();
        // Starts one depth below the deepest slot, invisible, so that settling moves it up into
        // view like the others.
        resizeCard(entering, numberOfDisplayedCards);
        InStoreCardStackBaseRef card;
        // The entering card lies three places behind the new front. With 6 cards and 4 displayed,
        // index 3 shows cards 3, 4 and 5, so the next one is the cover; other positions take the
        // next item.
        if (topCardIndex_ == numberOfCards - numberOfDisplayedCards + 1) {
            card = addCover(entering);
        } else {
            ++cardJsonIndex_;
            // Starts the items over after the last one; the cover takes no item.
            if (cardJsonIndex_ >= static_cast<int>(cardJsons_.count())) cardJsonIndex_ = 0;
            card = addCardContent(entering, kProductNib, cardJsons_[cardJsonIndex_]);
        }
        setOverlay(card, overlayValues_[std::min(cards_.size(), overlayValues_.size()) - 1]);
        entering->setAlpha(0);
        addSubview(entering);
        sendSubviewToBack(entering);
        cards_.push_back(entering);
        cardContentViews_.push_back(card);
    }

    const double width = bounds().width();
    const ui::Point target{right ? kOffRight * width : kOffLeft * width, old->center().y};

    // Erased after the new card was appended, so a truncated stack keeps its number of cards. One
    // that shows all its cards is a card short until settling ends.
    cards_.erase(cards_.begin());
    cardContentViews_.erase(cardContentViews_.begin());
    topCard = cards_.front();

    const double deepest = overlayValues_.back();
    // A copy for the completion, which passes it on so that a rebuild during the swipe can be
    // noticed.
    const std::uint64_t build = build_;
    std::weak_ptr<cardStackView> weak = weakSelf<cardStackView>();
    std::weak_ptr<ui::View> weakOld = old, weakEntering = entering;
    std::weak_ptr<InStoreCardStackBase> weakOldCard = oldCard;
    ui::View::animateWithDuration(
        kLeaveDuration,
        [&] {
            old->setCenter(target);
            old->setTransform(ui::AffineTransform::identity());
            // Darkens the card on its way out, as it comes back at the deepest slot.
            setOverlay(oldCard, deepest);
        },
        [weak, build, weakOld, weakOldCard, weakEntering](bool) {
            auto self = weak.lock();
            auto leaving = weakOld.lock();
            if (self && leaving) self->settleAfterSwipe(build, leaving, weakOldCard.lock(), weakEntering.lock());
        });
}

void cardStackView::settleAfterSwipe(std::uint64_t build, const ui::ViewRef& old, const InStoreCardStackBaseRef& oldCard,
                                     const ui::ViewRef& entering) {
    // The stack was rebuilt while the card was leaving, so its cards are not the ones to move.
    if (build != build_) return;
    std::weak_ptr<cardStackView> weak = weakSelf<cardStackView>();
    std::weak_ptr<ui::View> weakOld = old;
    std::weak_ptr<InStoreCardStackBase> weakOldCard = oldCard;
    // Copies, so that a completion appending to cards_ cannot change what this loop walks.
    const std::vector<ui::ViewRef> moving = cards_;
    const std::vector<InStoreCardStackBaseRef> contents = cardContentViews_;
    // The old front card is already out of the list, so index i is the new depth of each card, and
    // slot i is where it goes.
    for (std::size_t i = 0; i < moving.size() && i < cardCenters_.size(); ++i) {
        const ui::Point scale = cardSizes_[i], centre = cardCenters_[i];
        const double overlay = overlayValues_[i];
        ui::View::animateWithDuration(
            kMoveUpDuration,
            [&, scale, centre, overlay] {
                moving[i]->setTransform(ui::AffineTransform::makeScale(scale.x, scale.y));
                moving[i]->setCenter(centre);
                // Null in a stack that shows all its cards; otherwise each pass sets the same
                // value.
                if (entering) entering->setAlpha(1);
                setOverlay(contents[i], overlay);
                moving[i]->layoutIfNeeded();
            },
            [weak, build, i, weakOld, weakOldCard](bool) {
                auto self = weak.lock();
                // Checked again, since a rebuild may also happen during this stage.
                if (!self || build != self->build_) return;
                // This completion runs once per moving card, and the index test lets just one of
                // them append the old card. With 4 cards, three move and the old one becomes the
                // fourth again.
                if (!self->truncated_ && i == 0) {
                    // The swiped card goes round to the back of a stack that shows all its cards.
                    if (auto back = weakOld.lock()) {
                        self->cards_.push_back(back);
                        self->cardContentViews_.push_back(weakOldCard.lock());
                    }
                }
                self->animatingStack_ = false;
            });
    }

    // Goes behind the others while it is off to the side, so that it slides back beneath them.
    sendSubviewToBack(old);
    const ui::Point backCentre = cardCenters_.back(), backScale = cardSizes_.back();
    ui::View::animateWithDuration(
        kToBackDuration,
        [&] {
            old->setCenter(backCentre);
            old->setTransform(ui::AffineTransform::makeScale(backScale.x, backScale.y));
        },
        [weak, weakOld](bool) {
            auto self = weak.lock();
            auto leaving = weakOld.lock();
            // In a truncated stack the entering card has taken the back slot, so the old container
            // goes. Otherwise it stays, being in cards_ again.
            if (self && leaving && self->truncated_) leaving->removeFromSuperview();
        });
}
