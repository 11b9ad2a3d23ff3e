// The explore zone screen: it follows the explore zone the customer stands in, asks the in-store
// backend for the zone's cards and shows them as a swipeable card stack under the zone's title;
// outside every zone (type 99) the store's not-in-zone message shows instead.
//
// States: not in a zone (cards view faded out), awaiting a zone (cards view, spinner, stack flown
// out) and showing a zone. A new zone flies the stack out and, 1.0 s later, shows the zone from
// the screen's cache or asks for it; a reply for a zone no longer awaited only fills the cache. A
// failed request stops the spinner, and the next announcement of a zone without a reply asks
// again. Pushed as "ExploreZone" of the storyboard "InStoreExplore". Main thread only.
#pragma once

#include "instore/InStoreBaseViewController.h"
#include "instore/cardStackView.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/InStoreWebImageView.h"
#include "services/Utils.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <optional>

class InStoreExploreZoneViewController : public InStoreBaseViewController {
public:
    static constexpr int kNotInZone = 99;
    // The wait for the stack to fly out before the next zone shows.
    static constexpr double kFlyOutWait = 1.0;

    ~InStoreExploreZoneViewController() override;

    void viewDidLoad() override;

    void exploreZoneRequestSuccess(const fnd::Notification& notification);
    void exploreZoneRequestFailed(const fnd::Notification& notification);
    void newBeaconFound(const fnd::Notification& notification);
    void cardsFinishedSwipe(const fnd::Notification& notification) { (void)notification; }
    // Caches a reply and shows it when it is the awaited zone's.
    void changeStacks(const fnd::Value& reply);
    void cardStackFinishedAnimatingOff();
    void showCardsView(bool show);
    void startIndicator();
    void stopIndicator();
    void customNavigationBackButton();
    void pop();

    std::weak_ptr<cardStackView> cardStack1, cardStack2, activeCardStack;
    std::weak_ptr<ui::LayoutConstraint> cardStackHeight, cardStackWidth;
    std::weak_ptr<ui::View> cardsView, cardsViewBackground;
    std::weak_ptr<ui::Label> displayTitle, displaySubtitle, zoneLabel, beaconId, lableDescription;
    std::weak_ptr<ui::Label> notInZoneTitle, notInZoneSubtitle, notInZoneDescription;
    std::weak_ptr<InStoreWebImageView> notInZoneImageView;

    // Zone type as decimal text -> the zone's cover image URL.
    fnd::Value coverPhotos;
    std::string notInZoneImageUrl;

    // Read by tests.
    int lastRequestedZone() const { return lastRequestedZone_; }
    const std::map<int, fnd::Value>& cardStackJsons() const { return cardStackJsons_; }

private:
    void requestZone();
    void setZoneLabelsHidden(bool hidden);

    ServerCalls serverRequests_;
    // Zone type -> the exploreZone reply's "response"; kept while the screen lives.
    std::map<int, fnd::Value> cardStackJsons_;
    int lastRequestedZone_ = 0;
    CustomActivityIndicatorViewRef activityIndicator_;
    int currentServerQueCount_ = 0;
    // The awaited zone whose request failed; its next announcement asks again.
    std::optional<int> retryZone_;
    // The screen's requests still on their way: request token -> the zone asked for. A failure
    // counts only for the request it answers.
    std::map<std::string, int> pendingZones_;
    // The zone of the screen's own request that `notification` answers, which is no longer
    // pending; none for another's reply.
    std::optional<int> ownRequestEnded(const fnd::Notification& notification);
    fnd::ObserverTokenRef exploreSuccess_, exploreFail_, finishedSwipe_, newBeacon_;
};
