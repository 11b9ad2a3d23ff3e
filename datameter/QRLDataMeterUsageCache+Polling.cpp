// The usage widget's side of the cache: freshness of the stored sample, the gateway poll and the
// watcher for samples the application stored while it ran in the background.
#include "datameter/QRLDataMeterUsageCache.h"

#include "datameter/GatewayRequest.h"
#include "app/Support.h"

#include "platform/net/URLSession.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kErrorDomain = "QRLDataMeterUsageCache";
constexpr const char* kDataUsagePath = "KJPGateway/WidgetUtils/getDataUsage";
constexpr double kPollTimeout = 7.0;
constexpr double kWatchInterval = 0.5;

// The sample date last reported as a change, shared by every accessor of the process.
std::mutex lastSeenMutex;
// Empty until the first check, so the first stored sample found counts as a change.
std::optional<double> lastSeenUsageDate;

}  // namespace

// Held through a shared pointer, because the block of a running request keeps it too and may need
// it after the accessor is gone.
struct QRLDataMeterUsageCache::PollState {
    std::shared_ptr<net::URLSession> session;
    net::URLSessionDataTaskRef activeDataTask;
    std::function<void(fnd::ErrorRef)> activeDataTaskCompletionHandler;
    fnd::TimerRef updateWatcher;
};

// Only the timer is stopped, since its block uses the accessor directly. A running request goes on
// and still answers its handler through the shared state.
QRLDataMeterUsageCache::PollSlot::~PollSlot() {
    if (state && state->updateWatcher) state->updateWatcher->invalidate();
}

QRLDataMeterUsageCache::PollState& QRLDataMeterUsageCache::pollState() {
    if (!poll_.state) poll_.state = std::make_shared<PollState>();
    return *poll_.state;
}

// ---- Refresh and freshness ----

void QRLDataMeterUsageCache::refreshUsageDetailsOnCompletion(std::function<void(bool changed, fnd::ErrorRef error)> handler) {
    // A fresh sample is answered at once, before this method returns and without a request.
    if (localDataUsageCacheIsValid()) {
        if (handler) handler(hasStoredUsageChangedSinceLastTime(), nullptr);
        return;
    }
    // The block uses a new accessor and not this one, which may be gone by the time the poll
    // answers.
    sendDataUsageRequestOnCompletion([handler = std::move(handler)](fnd::ErrorRef error) {
        // Whether the sample changed is read from the store when the poll answers.
        if (handler) handler(QRLDataMeterUsageCache().hasStoredUsageChangedSinceLastTime(), error);
    });
}

bool QRLDataMeterUsageCache::localDataUsageCacheIsValid() {
    auto sampleDate = usageDate();
    auto lastUpdate = lastSuccessfulUpdate();
    // Both dates are needed; with either one missing the cache counts as stale and a poll follows.
    if (!sampleDate || !lastUpdate) return false;
    const bool pushesArrive = parentCanGetPush();
    // The interval is cut to whole seconds. If it were 90.7 and the last update at 1000, the
    // sample would be fresh before 1090 and stale from 1090 on.
    const double interval = std::trunc(pushesArrive ? longPollTimeSeconds() : shortPollTimeSeconds());
    const bool fresh = fnd::Clock::now() < *lastUpdate + interval;
    // The long interval went by without a push: poll at the short one until pushes arrive again.
    if (pushesArrive && !fresh) notifyCantReceiveBackgroundUpdates();
    return fresh;
}

// ---- The poll ----

void QRLDataMeterUsageCache::sendDataUsageRequestOnCompletion(std::function<void(fnd::ErrorRef error)> handler) {
    auto request = buildGetCacheRequest();
    // Built before anything is cancelled, so when no request can be made a poll already running is
    // left alone.
    if (!request) {
        if (handler)
            handler(fnd::makeError(kErrorDomain, 102,
                                   "unable to create datameter poll request for this client, it probable means we "
                                   "can't get the SSO token"));
        return;
    }
    // Only one poll runs at a time. The earlier handler gets its error 660 here, before the new
    // handler takes its place.
    cancelPendingUpdates();

    PollState& poll = pollState();
    // Created once and kept for later polls. It answers on the main queue, which is what lets the
    // poll state go without a lock.
    if (!poll.session)
        poll.session = net::URLSession::sessionWithConfiguration(net::URLSessionConfiguration::defaultSessionConfiguration(),
                                                                 fnd::DispatchQueue::mainQueue());
    poll.activeDataTaskCompletionHandler = std::move(handler);
    // The poll answers even when the accessor has gone meanwhile, so the state travels with it.
    auto state = poll_.state;
    // The block has to recognize its own task, which does not exist until the block has been
    // passed in, so this holder is filled afterwards. It is weak so that task and block do not
    // keep each other alive.
    auto itself = std::make_shared<std::weak_ptr<net::URLSessionDataTask>>();
    auto task = poll.session->dataTaskWithRequest(
        *request, [state, itself](fnd::Bytes data, net::HTTPURLResponseRef response, fnd::ErrorRef transportError) {
            // A superseded poll was answered (660) when a newer one replaced it.
            auto task = itself->lock();
            if (!task || state->activeDataTask != task) return;
            // Cleared before the handler runs, so a handler that starts another poll does not find
            // this finished task still active.
            state->activeDataTask = nullptr;
            fnd::ErrorRef error = transportError;
            // The checks run in order: transport, HTTP status, then body. The update's return
            // value is not needed, as only a set error reaches the handler.
            if (!error && !checkHttpErrorInResponse(response, &error))
                QRLDataMeterUsageCache().updateUsageCacheWithServerResponse(data, &error);
            // Taken out before the call, so it runs once and the handler may install a new one
            // through another poll.
            auto completion = std::exchange(state->activeDataTaskCompletionHandler, nullptr);
            if (completion) completion(error);
        });
    *itself = task;
    // The holder and the active task are both set before resume; an answer arriving without them
    // would fail the block's test and be dropped.
    poll.activeDataTask = task;
    task->resume();
}

void QRLDataMeterUsageCache::cancelPendingUpdates() {
    if (!poll_.state) return;
    PollState& poll = *poll_.state;
    // The task is taken out of the state before it is cancelled, so its own late answer no longer
    // matches and cannot answer a second time.
    if (auto task = std::exchange(poll.activeDataTask, nullptr)) task->cancel();
    if (auto completion = std::exchange(poll.activeDataTaskCompletionHandler, nullptr))
        completion(fnd::makeError(kErrorDomain, 660, "unable to complete server poll request within the time given"));
}

std::optional<net::URLRequest> QRLDataMeterUsageCache::buildGetCacheRequest() const {
    std::optional<std::string> mdn;
    auto token = Support::getSSOToken(&mdn);
    // The token lookup also fills in mdn, and a request needs both.
    if (!token || !mdn) return std::nullopt;
    fnd::Value body = fnd::Value::dictionary({{"mdn", *mdn}, {"ssoToken", *token}});
    // The hash and home are values that updateUsageCacheWithServerResponse took from an earlier
    // reply; each is left out until it has been stored.
    if (auto hash = tokenAuthenticationHash()) body.set("hashToken", *hash);
    if (auto home = datameterHome()) body.set("home", *home);
    return dataMeterGatewayRequest(kDataUsagePath, body, kPollTimeout);
}

// True means an error was found. A 204 passes, while a 304 is reported as an error with code 304.
bool QRLDataMeterUsageCache::checkHttpErrorInResponse(const net::HTTPURLResponseRef& response, fnd::ErrorRef* error) {
    const long status = response ? response->statusCode() : 0;
    if (status < 300) return false;
    if (error) *error = fnd::makeError(kErrorDomain, status, fnd::format("server returned non-200 status code : %ld", status));
    return true;
}

// False does not always mean failure: a reply without a string errorCode or without a sample also
// gives false, with the error left empty. Callers tell the cases apart by the error.
bool QRLDataMeterUsageCache::updateUsageCacheWithServerResponse(const fnd::Bytes& body, fnd::ErrorRef* error) {
    if (error) error->reset();
    fnd::ErrorRef jsonError;
    const fnd::Value reply =
        fnd::json::parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), &jsonError);
    if (jsonError) {
        if (error) *error = jsonError;
        return false;
    }
    const fnd::Value errorCode = reply["errorCode"];
    if (!errorCode.isString()) return false;
    // The code arrives as text: "0" goes on to the data, "12" ends as an error with code 12.
    const long code = errorCode.integerValue();
    if (code != 0) {
        if (error) *error = fnd::makeError(kErrorDomain, code, fnd::format("cache hit returned an error: %ld", code));
        return false;
    }
    // Stored before the sample is looked at, so a reply without one still updates what the next
    // request sends.
    if (reply["home"].isString()) setDatameterHome(reply["home"].str());
    if (reply["hashToken"].isString()) setTokenAuthenticationHash(reply["hashToken"].str());
    // A reply without a sample has nothing new: no error.
    const fnd::Value data = reply["data"];
    if (data.isAbsent()) return false;
    return parseDataAndUpdateCache(data, error);
}

// ---- The change watcher ----

void QRLDataMeterUsageCache::startWatchingForUpdates() {
    // Stopping first means a second start replaces the timer and does not leave two running.
    stopWatchingForUpdates();
    // The accessor stops its timer when it goes, so the timer never outlives `this`.
    pollState().updateWatcher = fnd::Timer::scheduled(kWatchInterval, true, [this](fnd::Timer&) { checkForBackgroundUpdate(); });
}

void QRLDataMeterUsageCache::stopWatchingForUpdates() {
    if (!poll_.state) return;
    // The state is emptied before the timer is invalidated, so stopping again finds nothing to do.
    if (auto timer = std::exchange(poll_.state->updateWatcher, nullptr); timer && timer->isValid()) timer->invalidate();
}

void QRLDataMeterUsageCache::finalize() { stopWatchingForUpdates(); }

void QRLDataMeterUsageCache::checkForBackgroundUpdate() {
    // This check also marks the sample as seen, so the timer posts once for a new sample and not
    // every half second. A sample already reported through refreshUsageDetailsOnCompletion is not
    // posted here.
    if (!hasStoredUsageChangedSinceLastTime()) return;
    fnd::NotificationCenter::defaultCenter().post(kSawUsageUpdatedInBackground, fnd::Value(weak_from_this().lock()));
}

bool QRLDataMeterUsageCache::hasStoredUsageChangedSinceLastTime() {
    auto stored = usageDate();
    std::lock_guard<std::mutex> lock(lastSeenMutex);
    // Any different date counts, an earlier one included. Stored dates of 100, 100 and 160 on
    // three calls give true, false and true. The comparison and the update share one lock, so two
    // accessors cannot both report the same sample.
    if (!stored || stored == lastSeenUsageDate) return false;
    lastSeenUsageDate = stored;
    return true;
}
