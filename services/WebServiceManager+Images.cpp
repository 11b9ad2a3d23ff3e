// Image download: fetches on a queue of at most 8 at a time, a disk cache of PNG files, and one
// broadcast per request that waiting views filter by URL.
#include "services/WebServiceManager.h"

#include "services/InStoreGlobals.h"

#include "platform/ui/Image.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLConnection.h"

#include <mutex>

namespace {

constexpr int kMaxConcurrentImageFetches = 8;
constexpr double kImageTimeout = 60.0;

// Named by a digest of the whole URL text: two URLs never share a file, and no URL can name a
// file outside the cache folder.
std::string cacheFileName(const std::string& imageURL) {
    return fnd::crypto::hexString(fnd::crypto::sha256(imageURL)) + ".png";
}

// The session cookie is the backend's alone: it goes to no other origin.
bool isBackendOrigin(const std::string& url) {
    auto target = fnd::Url::parse(url);
    auto backend = fnd::Url::parse(kInStoreServerRoot.get());
    return target && backend && !backend->origin().empty() && target->origin() == backend->origin();
}

void postOutcome(const std::string& imageURL, const ui::ImageRef& image) {
    fnd::Value info = fnd::Value::dictionary();
    if (image) {
        info.set("image", image);
        info.set("imageURL", imageURL);
    }
    fnd::NotificationCenter::defaultCenter().post(WebServiceManager::kImageDownloadSuccess, info);
}

}  // namespace

net::URLRequest WebServiceManager::imageRequestForURL(const std::string& url) {
    net::URLRequest request(url, net::URLRequestCachePolicy::useProtocolCachePolicy, kImageTimeout);
    if (isBackendOrigin(url)) request.setValue(gInStoreSessionCookie.get(), "Cookie");
    return request;
}

void WebServiceManager::downloadImageWithURLString(const std::string& urlString) {
    // The platform's HTTP cache never serves images: the disk cache below decides.
    net::URLCache::shared()->removeAllCachedResponses();
    std::shared_ptr<fnd::OperationQueue> queue;
    {
        static std::mutex creation;
        std::lock_guard<std::mutex> lock(creation);
        if (!imageOperationQueue) {
            imageOperationQueue = std::make_shared<fnd::OperationQueue>();
            imageOperationQueue->setMaxConcurrentOperationCount(kMaxConcurrentImageFetches);
        }
        queue = imageOperationQueue;
    }
    if (urlString.rfind("http", 0) != 0) {
        // A bundle image; the bundle is read on the main thread, where it is filled.
        fnd::RunLoop::main().post([urlString] { postOutcome(urlString, ui::Image::named(urlString)); });
        return;
    }
    // Named here, on the caller's thread: a first digest on a worker thread leaves libcrypto
    // state that its exit clean-up does not free.
    const std::string name = cacheFileName(urlString);
    // The visit this fetch belongs to: once the store is left, it writes nothing.
    const std::uint64_t generation = imageCacheGeneration_;
    queue->addOperation([this, urlString, name, generation] {
        ui::ImageRef image;
        fnd::Bytes cached;
        // Read without creating the folder: only a write makes it.
        if (fnd::files::read(fnd::files::join(imageCacheFolderPath(), name), cached))
            image = ui::Image::imageWithData(cached);
        if (!image) {
            net::HTTPURLResponseRef response;
            fnd::ErrorRef error;
            fnd::Bytes body = net::URLConnection::sendSynchronousRequest(imageRequestForURL(urlString), &response, &error);
            if (!error) image = ui::Image::imageWithData(body);
            // The later of two writes of one name wins; a reader never sees half a file.
            if (image) writeImageCacheFile(name, image->pngRepresentation(), generation);
        }
        fnd::RunLoop::main().post([urlString, image] { postOutcome(urlString, image); });
    });
}

void WebServiceManager::cacheDownloadedImage(const ui::ImageRef& image, const std::string& imageURL) {
    if (image) writeImageCacheFile(cacheFileName(imageURL), image->pngRepresentation(), imageCacheGeneration_);
}
