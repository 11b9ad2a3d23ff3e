// WebServiceManager: the one client of the in-store backend, and the sender of search requests.
//
// Main thread: commands are sent from it, and every outcome comes back on it as a notification of
// the default centre, to every observer whoever sent the request. A command answers with the
// started operation, which the caller may keep (see Utils::clearServerCalls) to cancel it; a
// cancelled or failed request posts the command's failure notification with no object. Callers
// add their observers before they send.
#pragma once

#include "services/BackendRequest.h"

#include "platform/foundation/Value.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
}

class WebServiceManager {
public:
    using OperationRef = std::shared_ptr<net::HTTPRequestOperation>;

    // User-info keys that let a caller tell its own replies from others'.
    static constexpr const char* kRequestTokenKey = backend::kRequestTokenKey;   // device-list replies
    static constexpr const char* kRequestURLKey = "requestURL";       // search replies

    // Created on first use; safe from any thread.
    static WebServiceManager& sharedWebServiceManager();

    // Transport.
    // The POST request for `URL` with the backend's headers, the session cookie and `body`; it is
    // also kept in httpClientRequest.
    net::URLRequest initializeHttpClient(const std::optional<fnd::Bytes>& body, const std::string& URL,
                                         int connectionTimeOut);
    // The JSON value of the data, or absent for no data or data that is not JSON.
    static fnd::Value getJSONOutputForData(const fnd::Bytes& data);
    // A finished request's reply: captures the session cookie and posts the notification of the
    // command the reply names (the sent `cmdType` when it names none). `requestToken`, when given,
    // goes with the notification under kRequestTokenKey. `bannerLookup`: the banner twin of the
    // product lookup sent it, so a product-lookup reply goes to the banner pair.
    void parseResponseObject(const fnd::Value& responseObject, const OperationRef& forOperation,
                             const std::string& cmdType, const fnd::Value& objectToPass,
                             const fnd::Value& requestToken = {}, bool bannerLookup = false);

    // Store-visit commands.
    OperationRef onEntry(const std::string& storeId, const std::string& beaconType);
    // Sends the visit report and closes the visit (stored visit records, session cookie, image
    // cache). Sends and clears nothing, and answers null, when no store id is known.
    OperationRef OnExit();
    OperationRef getHelp(const std::string& firstName, const std::string& lastName);
    OperationRef exploreZoneRequest();
    // Adds 1 to the named counter of the visit report.
    void doCountHit(const std::string& name);
    // A mutable copy of the visit's counters.
    fnd::Value getCounterDictionary();

    // Catalogue and commerce commands. Product-lookup types: 111 SKU, 222 UPC, 333 product id.
    OperationRef getDetailsForProductWithUPC(const std::string& upc, int producutType);
    // Both outcomes are announced under the banner pair. `requestToken` is not sent; it comes back
    // in the user info of the outcome's notification, so a banner card can tell its own switch
    // replies from others'.
    OperationRef getDetailsForProductBannerWithUPC(const std::string& upc, int producutType,
                                                   const fnd::Value& requestToken = {});
    OperationRef getStoredCreditCardsForUserID(const std::string& userId, const std::string& andPassword);
    OperationRef paymentProcessForStoredCreditCardWithDetails(const fnd::Value& details);
    OperationRef paymentProcessForBillToOrvane(const std::string& userId, const std::string& andPassword);
    OperationRef getMtnList();
    // `requestToken` is not sent; it comes back in the user info of the reply's notification.
    OperationRef getDWItemsForBeaconTypes(const fnd::Value& beaconTypes, int page, const std::string& mdn,
                                          const fnd::Value& requestToken = {});
    OperationRef getCheckout(const fnd::Value& skuList);
    OperationRef sendEmail(const std::string& emailId);
    OperationRef compareDevices(const fnd::Value& devices);

    // Search: one GET of a filled template URL; the outcome is announced with the URL as given
    // under kRequestURLKey.
    void searchSuggestion(const std::string& url);
    void searchSuggestionDetail(const std::string& url);
    // How a search answer is announced: `success` with the JSON value of a 2xx answer with a body,
    // else `failure` with no object; `userInfo` goes with either.
    static void searchReplyReceived(const net::HTTPURLResponseRef& response, const fnd::Bytes& data,
                                    const fnd::ErrorRef& error, const std::string& success,
                                    const std::string& failure, const fnd::Value& userInfo);

    // Image cache folder ("MyFolder" in the caches folder), created when missing.
    std::string getImageStoragePath();
    // Removes the image cache folder with everything in it.
    void deleteAllLocalCacheImages();

    // Image download. Queues one fetch and returns at once: a URL text ("http..." or "https...")
    // is served from the image cache or fetched and cached, any other text names a bundle image.
    // Every request ends with kImageDownloadSuccess posted on the main thread, whose object holds
    // "image" and "imageURL" (the text as given), or is empty when no image could be had.
    static constexpr const char* kImageDownloadSuccess = "NOTIFICATION_IMAGE_DOWNLOAD_SUCCESS";
    void downloadImageWithURLString(const std::string& urlString);
    // Writes the image, as PNG, to the cache file of that URL.
    void cacheDownloadedImage(const std::shared_ptr<ui::Image>& image, const std::string& imageURL);
    // A GET of an image; the session cookie goes with it only to the backend's own origin.
    static net::URLRequest imageRequestForURL(const std::string& url);
    // At most 8 image fetches at a time; made at the first download.
    std::shared_ptr<fnd::OperationQueue> imageOperationQueue;

    // The POST request most recently built; each started operation holds its own copy.
    net::URLRequest httpClientRequest;
    // The search request, made at the first search and reused.
    std::optional<net::URLRequest> requestSearch;

    WebServiceManager(const WebServiceManager&) = delete;
    WebServiceManager& operator=(const WebServiceManager&) = delete;

private:
    WebServiceManager() = default;

    // One backend command as its operation hands it to send().
    struct Command {
        std::string cmd{};
        fnd::Value fields{};                      // the command's own fields, in order (a dictionary)
        fnd::Value objectToPass{};                // handed to the reply parser
        fnd::Value requestToken{};                // returned in the notifications' user info
        std::optional<std::string> localTime{};   // the "localtime" text, when the caller took it
        bool logsTimeOut = false;
        bool logsRequest = false;
        bool bannerLookup = false;                // both outcomes go to the banner pair
    };
    // Builds the envelope with the command's common fields, starts the POST and returns it.
    OperationRef send(const Command& command);
    void search(const std::string& url, const char* success, const char* failure);
};
