// The image cache folder. Downloads fill it; the exit report removes it at every store exit.
#include "services/WebServiceManager.h"

#include "platform/foundation/Files.h"

namespace {
std::string imageCacheFolder() { return fnd::files::join(fnd::Home::caches(), "MyFolder"); }
}  // namespace

std::string WebServiceManager::getImageStoragePath() {
    std::string folder = imageCacheFolder();
    if (!fnd::files::exists(folder)) (void)fnd::files::createDirectories(folder);
    return folder;
}

void WebServiceManager::deleteAllLocalCacheImages() {
    // Nothing to report: a folder that is not there is already clean.
    (void)fnd::files::remove(imageCacheFolder());
}
