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

// Writes the image as PNG, atomically, so a reader on another fetch never sees half a file; the
// later of two writes wins.
void writeCacheFile(const ui::ImageRef& image, const std::string& path) {
    fnd::Bytes png = image ? image->pngRepresentation() : fnd::Bytes();
    if (png.empty()) return;
    (void)fnd::files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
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
    queue->addOperation([this, urlString, name] {
        const std::string path = fnd::files::join(getImageStoragePath(), name);
        ui::ImageRef image;
        fnd::Bytes cached;
        if (fnd::files::read(path, cached)) image = ui::Image::imageWithData(cached);
        if (!image) {
            net::HTTPURLResponseRef response;
            fnd::ErrorRef error;
            fnd::Bytes body = net::URLConnection::sendSynchronousRequest(imageRequestForURL(urlString), &response, &error);
            if (!error) image = ui::Image::imageWithData(body);
            writeCacheFile(image, path);
        }
        fnd::RunLoop::main().post([urlString, image] { postOutcome(urlString, image); });
    });
}

void WebServiceManager::cacheDownloadedImage(const ui::ImageRef& image, const std::string& imageURL) {
    writeCacheFile(image, fnd::files::join(getImageStoragePath(), cacheFileName(imageURL)));
}
