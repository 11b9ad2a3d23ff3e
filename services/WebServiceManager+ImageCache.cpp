// The image cache folder. Downloads fill it; the exit report removes it at every store exit, and
// what was asked for before that exit is not written into the next visit's folder.
#include "services/WebServiceManager.h"

#include "platform/foundation/Files.h"

std::string WebServiceManager::imageCacheFolderPath() { return fnd::files::join(fnd::Home::caches(), "MyFolder"); }

std::string WebServiceManager::getImageStoragePath() {
    std::string folder = imageCacheFolderPath();
    if (!fnd::files::exists(folder)) (void)fnd::files::createDirectories(folder);
    return folder;
}

void WebServiceManager::deleteAllLocalCacheImages() {
    std::unique_lock<std::shared_mutex> lock(imageCacheMutex_);
    ++imageCacheGeneration_;
    // Nothing to report: a folder that is not there is already clean.
    (void)fnd::files::remove(imageCacheFolderPath());
}

void WebServiceManager::writeImageCacheFile(const std::string& name, const fnd::Bytes& png, std::uint64_t generation) {
    if (png.empty()) return;
    std::shared_lock<std::shared_mutex> lock(imageCacheMutex_);
    if (generation != imageCacheGeneration_) return;
    // A cache needs no flushes: a torn file does not decode and is fetched again.
    (void)fnd::files::writeReplacing(fnd::files::join(getImageStoragePath(), name),
                                     std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}
