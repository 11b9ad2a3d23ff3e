/*
 * Turns beacon announcements into card stacks. newBeaconFound records the awaited zone in
 * lastRequestedZone_, sends the old stack out and, after a wait, cardStackFinishedAnimatingOff
 * either passes a cached reply to changeStacks or calls requestZone. Replies return as
 * notifications, which any part of the application may receive, so a token in pendingZones_ tells
 * the screen's own requests from others. The later steps compare their zone with
 * lastRequestedZone_, which keeps a late reply from replacing the stack of the zone the customer
 * has since entered.
 */
#include "instore/InStoreExploreZoneViewController.h"

#include "instore/InStoreToastNotification.h"
#include "services/BackendRequest.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdint>

namespace {

constexpr const char* kExploreSuccess = "NOTIFICATION_EXPLORE_SUCCESS";
constexpr const char* kExploreFail = "NOTIFICATION_EXPLORE_FAIL";
constexpr const char* kNewBeacon = "inStoreFoundNewBeacon";
constexpr const char* kBackImage = "Header-Icon-Arrow-Back-White-16-Normal";
constexpr double kFadeDuration = 0.5;

void setText(const std::weak_ptr<ui::Label>& outlet, const std::string& text) {
    if (auto label = outlet.lock()) label->setText(text);
}

// The zone's stack JSON: the first card of the first row.
fnd::Value stackJsonOf(const fnd::Value& reply) { return reply["cards"][0][0]; }

}  // namespace

InStoreExploreZoneViewController::~InStoreExploreZoneViewController() {
    Utils::clearServerCalls(serverRequests_);
    // A screen popped while it still awaits a reply has not passed through stopIndicator, so its
    // spinner is taken down here.
    Utils::removeLoadingView(activityIndicator_, nullptr);
}

void InStoreExploreZoneViewController::viewDidLoad() {
    InStoreBaseViewController::viewDidLoad();
    const float s = Utils::uiScreenPercentage(320);
    for (const auto& outlet : {cardStackHeight, cardStackWidth})
        if (auto constraint = outlet.lock()) constraint->setConstant(constraint->constant() * s);

    const fnd::Value notInZone =
        fnd::UserDefaults::standard().objectForKey("inStoreConfigResponse")["zoneextras"]["notinzone"];
    setText(notInZoneTitle, notInZone["displaytitle"].stringValue());
    setText(notInZoneSubtitle, notInZone["displaysubtitle"].stringValue());
    setText(notInZoneDescription, notInZone["displaydescription"].stringValue());
    notInZoneImageUrl = notInZone["imageurl"].stringValue();
    if (auto image = notInZoneImageView.lock()) image->setCurrentImageUrl(notInZoneImageUrl);
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(notInZoneImageUrl);

    serverRequests_.clear();
    cardStackJsons_.clear();
    // This must be set before the first request, since a reply or failure for a zone other than
    // this one changes nothing on the screen.
    lastRequestedZone_ = gInStoreBeaconType;

    if (auto description = lableDescription.lock()) {
        description->setLineBreakMode(ui::LineBreakMode::WordWrap);
        description->setNumberOfLines(0);
        description->sizeToFit();
        description->adjustsFontSizeToFitWidth = true;
    }
    setText(beaconId, fnd::format("%i", gInStoreBeaconType));

    // The observers hold the screen weakly, so being registered does not keep it alive. Those for
    // success and failure are added before the first request below, so its answer cannot be
    // missed.
    std::weak_ptr<InStoreExploreZoneViewController> weak = weakSelf<InStoreExploreZoneViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    exploreSuccess_ = center.addObserver(kExploreSuccess, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->exploreZoneRequestSuccess(n);
    });
    exploreFail_ = center.addObserver(kExploreFail, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->exploreZoneRequestFailed(n);
    });
    finishedSwipe_ = center.addObserver(cardStackView::kFinishedSwipeNotification, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->cardsFinishedSwipe(n);
    });

    customNavigationBackButton();

    // The screen starts in the not-in-zone state; the branch below brings the cards view in when a
    // zone is already known.
    if (auto view = cardsView.lock()) view->setHidden(true);
    if (auto background = cardsViewBackground.lock()) background->setAlpha(0);

    if (gInStoreBeaconType != kNotInZone) {
        requestZone();
        startIndicator();
        showCardsView(true);
    }

    newBeacon_ = center.addObserver(kNewBeacon, [weak](const fnd::Notification& n) {
        if (auto self = weak.lock()) self->newBeaconFound(n);
    });
    if (auto stack = cardStack2.lock()) stack->setHidden(true);
    if (auto toast = InStoreToastObject::createToastView(true)) view()->addSubview(toast);
}

void InStoreExploreZoneViewController::requestZone() {
    // Sending a request uses up the leave to retry, and only a failure of an awaited request
    // grants it again. Repeated announcements of a zone therefore do not pile up requests.
    retryZone_.reset();
    const std::string token = backend::newRequestToken("ExploreZone");
    if (auto operation = WebServiceManager::sharedWebServiceManager().exploreZoneRequest(token)) {
        // An entry is made only when an operation was really started. The token is new for each
        // request, so two requests for the same zone can be told apart.
        pendingZones_[token] = gInStoreBeaconType;
        serverRequests_.push_back(operation);
    }
}

std::optional<int> InStoreExploreZoneViewController::ownRequestEnded(const fnd::Notification& notification) {
    const fnd::Value token = notification.userInfo[WebServiceManager::kRequestTokenKey];
    // A notification without a text token cannot belong to this screen and is treated like one
    // with an unknown token.
    auto pending = token.isString() ? pendingZones_.find(token.str()) : pendingZones_.end();
    if (pending == pendingZones_.end()) return std::nullopt;
    const int zone = pending->second;
    // Removing the entry makes each token count once; a second notification with the same token is
    // taken for another's.
    pendingZones_.erase(pending);
    return zone;
}

void InStoreExploreZoneViewController::exploreZoneRequestSuccess(const fnd::Notification& notification) {
    const fnd::Value reply = notification.object;
    const fnd::Value stack = stackJsonOf(reply);
    if (!stack.isDictionary()) {
        // A reply without a stack names no zone: it is as good as a failure of the zone asked for.
        exploreZoneRequestFailed(notification);
        return;
    }
    (void)ownRequestEnded(notification);
    // The reply is filed under the zone it names itself, not under the one noted for the token. A
    // success that answers another's request is therefore cached as well.
    cardStackJsons_[stack["beacontype"].intValue()] = reply;
    changeStacks(reply);
}

void InStoreExploreZoneViewController::exploreZoneRequestFailed(const fnd::Notification& notification) {
    // Another's failure, or one for a zone no longer awaited, leaves the awaited zone's wait alone.
    const std::optional<int> zone = ownRequestEnded(notification);
    // The last test matters when a zone was asked for twice: the customer goes from 5 to 7 and
    // back to 5 before the first reply. If one request then succeeds and the other fails, the
    // stack is already there and the failure must not open a retry.
    if (!zone || *zone != lastRequestedZone_ || cardStackJsons_.count(*zone)) return;
    stopIndicator();
    retryZone_ = *zone;
}

void InStoreExploreZoneViewController::changeStacks(const fnd::Value& reply) {
    const fnd::Value stackJson = stackJsonOf(reply);
    if (!stackJson.isDictionary()) return;
    const int zone = stackJson["beacontype"].intValue();
    cardStackJsons_[zone] = reply;
    // Suppose the reply for zone 5 arrives when the customer is already in 7. It stays in the
    // cache and the spinner goes on for 7; on a return to 5 the stack shows without a new request.
    if (zone != lastRequestedZone_) return;

    if (auto stack = cardStack1.lock()) {
        stack->stackJson = stackJson;
        stack->coverImageUrl = coverPhotos[fnd::format("%i", gInStoreBeaconType)].stringValue();
        stack->initCardStack();
    }
    setText(displayTitle, stackJson["displaytitle"].stringValue());
    setText(displaySubtitle, stackJson["displaysubtitle"].stringValue());
    setZoneLabelsHidden(false);

    stopIndicator();
    // Brings in the stack that newBeaconFound sent out. The new content is set before this call,
    // so the old cards do not come back into view.
    if (auto stack = cardStack1.lock()) stack->animateCardStack(true);
    setText(beaconId, fnd::format("%i", gInStoreBeaconType));
}

void InStoreExploreZoneViewController::newBeaconFound(const fnd::Notification& notification) {
    const int zone = notification.object["beaconType"].intValue();
    setZoneLabelsHidden(true);
    // An empty retryZone_ equals no zone, so a repeated announcement sends nothing while a request
    // is under way or the stack is there. After zone 5 has failed, retryZone_ is 5 and the next
    // announcement of 5 sends exactly one request.
    if (zone == lastRequestedZone_) {
        // Asked again only when the request for this zone failed.
        if (retryZone_ != zone) return;
        startIndicator();
        showCardsView(true);
        requestZone();
        return;
    }
    // The zone is recorded before the wait begins, so a reply that arrives while the old stack
    // flies out is already judged against the new zone.
    lastRequestedZone_ = zone;
    if (zone == kNotInZone) {
        showCardsView(false);
        stopIndicator();
        return;
    }
    startIndicator();
    showCardsView(true);
    if (auto stack = cardStack1.lock()) stack->animateCardStack(false);
    // The customer may leave the screen during the wait, and the posted call must then find
    // nothing to do.
    std::weak_ptr<InStoreExploreZoneViewController> weak = weakSelf<InStoreExploreZoneViewController>();
    fnd::RunLoop::main().postAfter(kFlyOutWait, [weak] {
        if (auto self = weak.lock()) self->cardStackFinishedAnimatingOff();
    });
}

void InStoreExploreZoneViewController::cardStackFinishedAnimatingOff() {
    // Uses the zone awaited now, not the one that started the wait. After two changes within a
    // second, both calls act for the later zone.
    auto cached = cardStackJsons_.find(lastRequestedZone_);
    if (cached != cardStackJsons_.end())
        changeStacks(cached->second);
    else
        requestZone();
}

void InStoreExploreZoneViewController::setZoneLabelsHidden(bool hidden) {
    for (const auto& outlet : {displayTitle, displaySubtitle, zoneLabel})
        if (auto label = outlet.lock()) label->setHidden(hidden);
}

void InStoreExploreZoneViewController::showCardsView(bool show) {
    auto cards = cardsView.lock();
    auto background = cardsViewBackground.lock();
    if (show) {
        if (cards) {
            // Hiding fades the cards view to alpha 0 without marking it hidden, whereas
            // viewDidLoad marks it hidden, so both properties are restored here.
            cards->setHidden(false);
            cards->setAlpha(1);
        }
        ui::View::animateWithDuration(kFadeDuration, [&background] {
            if (background) background->setAlpha(1);
        });
        return;
    }
    std::weak_ptr<cardStackView> active = activeCardStack;
    // The animation block captures locals by reference and so relies on being run before this call
    // returns. The completion runs after the fade and therefore takes its weak pointer by value.
    ui::View::animateWithDuration(
        kFadeDuration,
        [&background, &cards] {
            if (background) background->setAlpha(0);
            if (cards) cards->setAlpha(0);
        },
        [active](bool) {
            if (auto stack = active.lock()) stack->setHidden(true);
        });
}

void InStoreExploreZoneViewController::startIndicator() {
    currentServerQueCount_ += 1;
    // Only the first start adds a spinner; further starts raise the count and keep the one already
    // shown.
    if (!activityIndicator_) activityIndicator_ = Utils::addLoadingViewandTheViewToShowInNoOverlay(view());
}

void InStoreExploreZoneViewController::stopIndicator() {
    fnd::log(fnd::format("QUE COUNT %i", currentServerQueCount_ - 1));
    // The count is cleared and not lowered by one, so a single stop ends any number of starts.
    // After starts for zones 5 and 7 the log shows 1, and the reply for 7 removes the spinner.
    currentServerQueCount_ = 0;
    Utils::removeLoadingView(activityIndicator_, view());
    activityIndicator_ = nullptr;
}

void InStoreExploreZoneViewController::customNavigationBackButton() {
    auto back = std::make_shared<ui::BarButtonItem>(ui::Image::named(kBackImage), ui::BarButtonItemStyle::Plain);
    // A custom left item takes the place of the standard back button, so pop has to leave the
    // screen itself.
    back->setTarget(selfAs<InStoreExploreZoneViewController>(), &InStoreExploreZoneViewController::pop);
    navigationItem()->setLeftBarButtonItem(back);
}

void InStoreExploreZoneViewController::pop() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
