// The demo store: stand-ins of the carrier's servers on loopback ports, scripted with one store
// (its configuration, zones, home cards, products with their pictures, device lists and booking
// slots), the account web application's start page, a search service over the store's catalogue,
// a data-meter gateway and an image host.
//
// Every reply text is built in the constructor, before the application can ask anything; the
// servers' connection threads only read it. Main thread for everything else.
#pragma once

#include "tools/Settings.h"

#include "tests/support/AccountWebServer.h"
#include "tests/support/DataMeterGateway.h"
#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/SearchService.h"

#include "platform/device/BeaconRegion.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tool {

// A beacon of a store (the demo store's when `store` is -1): its zone type and beacon id (the
// minor value's two bytes) and how strongly the phone hears it.
struct StoreBeacon {
    int zone = 0;
    int id = 0;
    long rssi = -60;
    int store = -1;
};

class DemoStore {
public:
    // The store id is the major value of every beacon of the store.
    static constexpr int kStoreId = 2408;
    static constexpr const char* kStoreName = "Orvane Market Street";
    static constexpr const char* kWelcome = "Welcome to Orvane Market Street";
    static constexpr const char* kMdn = "4155550123";

    DemoStore();
    ~DemoStore();
    DemoStore(const DemoStore&) = delete;
    DemoStore& operator=(const DemoStore&) = delete;

    ServerRoots roots() const;
    static dev::Beacon beacon(const StoreBeacon& beacon);

    // The requests the stand-ins received since the last call, one line each, in order per server.
    std::vector<std::string> takeNewRequests();

    // Failures on demand, each for the next request it names: the backend answers the next `cmd`
    // with the status code and, when given, the status message; or ends its connection before
    // answering. The search service answers its next request with an HTTP status; the data-meter
    // gateway ends its next connection. Any thread.
    // `tag` names who asked (a scenario's step); pendingFailures() gives the tags not yet used.
    void answerNext(const std::string& cmd, const std::string& statusCode, const std::optional<std::string>& message,
                    int tag = 0);
    void failNext(const std::string& cmd, int tag = 0);
    void answerNextSearch(int httpStatus, int tag = 0);
    void failNextGateway(int tag = 0);
    std::vector<int> pendingFailures() const;

    testsupport::AccountWebServer account;
    testsupport::InStoreBackend backend;
    testsupport::SearchService search;
    testsupport::DataMeterGateway gateway;
    testsupport::ImageHost images;

private:
    // A catalogue entry as the search service knows it.
    struct Listing {
        std::string name, lowercaseName, productId, price, thumbnail;
    };

    // A device of the device wall: its zone, its list entry and its comparison entry (JSON).
    struct WallDevice {
        int zone;
        std::string json, compared;
    };

    testsupport::Reply answerCommand(const testsupport::RecordedRequest& request) const;
    // The failure asked for the next request of `target` ("search", "gateway" or a command), taken.
    std::optional<testsupport::Reply> takeFailure(const std::string& target) const;
    // The next request to the target gets the reply instead of its answer.
    void queueFailure(const std::string& target, testsupport::Reply reply, int tag);
    std::string devicesPage(const fnd::Value& command) const;
    std::string comparison(const fnd::Value& productIds) const;
    std::string checkOut(const fnd::Value& skuList) const;
    testsupport::Reply answerSuggestions(const testsupport::RecordedRequest& request) const;
    testsupport::Reply answerResults(const testsupport::RecordedRequest& request) const;
    std::vector<const Listing*> matching(const testsupport::RecordedRequest& request) const;
    void addImages();
    void buildReplies();
    // Replaces "{images}", "{search}" and "{backend}" with the servers' roots.
    std::string withHosts(std::string text) const;

    std::string entryReply_;
    std::map<int, std::string> zoneReplies_;
    // "sku:<sku>", "upc:<upc>" and "accid:<product id>" -> the product page's reply.
    std::map<std::string, std::string> productReplies_;
    std::string linesReply_, storedCardsReply_, workshopsReply_, appointmentsReply_;
    std::vector<Listing> listings_;
    std::vector<WallDevice> wallDevices_;
    std::map<std::string, std::size_t> wallDeviceIds_;
    std::map<std::string, double> skuPrices_;
    // The order of the last checkOut, which the payment confirms.
    mutable std::mutex orderMutex_;
    mutable double orderTotal_ = 0, orderTax_ = 0;
    mutable int orders_ = 0;
    std::map<const testsupport::LoopbackServer*, std::size_t> reported_;
    mutable std::mutex failuresMutex_;
    struct Failure {
        testsupport::Reply reply;
        int tag;
    };
    mutable std::multimap<std::string, Failure> failures_;
};

}  // namespace tool
