// The data meter's shared store: an app-group suite that this application and the usage widget
// both read and write, and the usage record format that pushes and gateway replies carry.
//
// An accessor holds nothing of the stored data: any number of them may be used side by side and
// all see the same values. The suite is opened once per process, on first use; where named suites
// are unavailable there is no store, every read gives its empty value or default and every write
// is dropped. Used on the main thread by this application; the suite itself is safe from any
// thread and from the widget's process.
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// An object, so that the change watcher can name the accessor as the sender of its notification
// when the accessor is held by a shared pointer.
class QRLDataMeterUsageCache : public fnd::Object {
public:
    QRLDataMeterUsageCache() = default;

    // "group.qrl.datameter", or "group.qrl.enterprise.dataMeter" for an enterprise bundle or one
    // without an identifier.
    static std::string suiteName();
    // The suite, or null without named suites.
    std::shared_ptr<fnd::UserDefaults> sharedDefaults() const;

    // Registration confirmations: the account application's ("jtkRegisterAck") and the data
    // meter's ("dmRegisterAck"). None removes the key.
    std::optional<std::string> jtkRegisterAck() const;
    void setJtkRegisterAck(const std::optional<std::string>& value);
    std::optional<std::string> dmRegisteredAck() const;
    void setDmRegisteredAck(const std::optional<std::string>& value);
    // The token exchanged with the data-meter gateway ("hashToken").
    std::optional<std::string> tokenAuthenticationHash() const;
    void setTokenAuthenticationHash(const std::optional<std::string>& value);
    // When the usage widget last ran ("LAST_TIME_WIDGET_CHECKED"; written by the widget).
    std::optional<double> lastTimeWidgetWasChecked() const;
    void setLastTimeWidgetWasChecked(const std::optional<double>& value);
    // The stored sample: its date ("PUSH_DATE"), allowance and usage in kilobytes, plan type 0-5.
    std::optional<double> usageDate() const;
    void setUsageDate(const std::optional<double>& value);
    std::optional<double> lastSuccessfulUpdate() const;
    void setLastSuccessfulUpdate(const std::optional<double>& value);
    double bucketSize() const;
    void setBucketSize(double kilobytes);
    double usage() const;
    void setUsage(double kilobytes);
    long planType() const;
    void setPlanType(long planType);
    bool parentCanGetPush() const;
    void setParentCanGetPush(bool value);
    std::optional<std::string> datameterHome() const;
    void setDatameterHome(const std::optional<std::string>& value);
    // Poll settings handed down by the account web application; 300, 1800 and 2592000 seconds
    // until written.
    double shortPollTimeSeconds() const;
    void setShortPollTimeSeconds(double seconds);
    double longPollTimeSeconds() const;
    void setLongPollTimeSeconds(double seconds);
    double widgetRemovalTimeSeconds() const;
    void setWidgetRemovalTimeSeconds(double seconds);
    // The SHA-256 Base64 fingerprint of the subscriber number.
    std::optional<std::string> hashedMDN() const;
    void setHashedMDN(const std::optional<std::string>& value);
    // The account type ("PrePay" for a prepaid account).
    std::optional<std::string> sourceServer() const;
    void setSourceServer(const std::optional<std::string>& value);

    // Records now as the last update attempt; stores the sample and returns YES unless the stored
    // sample is as new or newer. NO when there is no store.
    bool updateUsageDataWithDate(double date, double usage);
    bool updateUsageDataWithDate(double date, double usage, double bucket, long planType);
    // Forgets the sample (the last update attempt stays).
    void removeUsageFromCache();
    // Forgets the registration state; a data-meter confirmation of "N" stays.
    void resetRegistrationFlags();
    void notifyCanRecieveBackgroundUpdates();
    void notifyCantReceiveBackgroundUpdates();

    // A usage record: "//QRLDMNEW;" then the sample time, the amount, (unused), the allowance, the
    // unit, (unused) and the plan text, each field ended by ";".
    static bool isValidPushPayload(const fnd::Value& payload);
    // Stores the record's sample. NO with an error for a record that is not valid ("BAD_FORMAT")
    // or cannot be read (its time included); NO without an error for a stale one.
    bool parseDataAndUpdateCache(const fnd::Value& record, fnd::ErrorRef* error = nullptr);

    // Kilobytes per unit: "GB" 1048576, "MB" 1024, anything else 1 (exact comparison).
    static long getUnitConverterInKB(const std::optional<std::string>& unit);
    // The plan type (0-5) of an allowance and a plan text; the special allowances "UNLMTD",
    // "NCC" and "PER USE" (any case, blanks around) become "0".
    static long getDataPlanType(std::optional<std::string>& bucket, const std::optional<std::string>& planString);

    // ---- Widget-side usage polling ----
    // The usage widget calls these on its main thread; nothing in this application does. Poll
    // completions run on the main queue and the change watcher fires on the main run loop.

    // Posted by the change watcher (object: the accessor, when it is held by a shared pointer).
    static constexpr const char* kSawUsageUpdatedInBackground = "DMSawUsageUpdatedInBackground";

    // Calls `handler` with whether the stored sample changed since the last report in this
    // process, after a poll of the gateway (whose error it passes on) when the sample is not fresh.
    void refreshUsageDetailsOnCompletion(std::function<void(bool changed, fnd::ErrorRef error)> handler);
    // The stored sample is younger than the long poll time while pushes arrive, else the short
    // one. A long time gone by without a push means pushes no longer arrive: the flag is cleared.
    bool localDataUsageCacheIsValid();
    // Asks the gateway for a sample. A poll still in flight is superseded: its handler gets 660 at
    // once and its answer is ignored. `handler` gets 102 at once when no request can be made.
    void sendDataUsageRequestOnCompletion(std::function<void(fnd::ErrorRef error)> handler);
    // Cancels the poll in flight; its handler gets 660.
    void cancelPendingUpdates();
    // The poll POST; none unless the carrier token yields both number and token.
    std::optional<net::URLRequest> buildGetCacheRequest() const;
    // YES, with the error, for a status of 300 or more.
    static bool checkHttpErrorInResponse(const net::HTTPURLResponseRef& response, fnd::ErrorRef* error);
    // Stores what a poll reply carries; YES when a new sample was stored.
    bool updateUsageCacheWithServerResponse(const fnd::Bytes& body, fnd::ErrorRef* error);
    // A repeating 0.5-second check that posts kSawUsageUpdatedInBackground on a change.
    void startWatchingForUpdates();
    void stopWatchingForUpdates();
    void finalize();
    void checkForBackgroundUpdate();
    // YES once for each new sample date per process, to whichever check sees it first.
    bool hasStoredUsageChangedSinceLastTime();

private:
    struct PollState;
    // This accessor's poll in flight and change watcher. A copy of an accessor starts with
    // neither; destroying an accessor stops its watcher (a poll in flight still answers).
    class PollSlot {
    public:
        PollSlot() = default;
        PollSlot(const PollSlot&) {}
        PollSlot& operator=(const PollSlot&) { return *this; }
        ~PollSlot();
        std::shared_ptr<PollState> state;   // made on first use
    };
    PollState& pollState();

    // The sample, with its allowance and plan type when given.
    bool storeSample(double date, double usage, std::optional<std::pair<double, long>> bucketAndPlan);
    void setText(const char* key, const std::optional<std::string>& value);
    void setDate(const char* key, const std::optional<double>& value);
    void setNumber(const char* key, const fnd::Value& value);
    // The stored value, or absent (also without a store).
    fnd::Value stored(const char* key) const;
    std::optional<std::string> text(const char* key) const;
    std::optional<double> date(const char* key) const;
    // In a QA build, stamps the key's "_LM" companion with now.
    void debugLogging(const char* key);

    PollSlot poll_;
};
