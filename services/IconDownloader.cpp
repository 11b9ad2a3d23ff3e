#include "services/IconDownloader.h"

#include "services/WebServiceManager.h"

// The connection holds its delegate while it runs; the delegate holds the downloader only weakly,
// so an owner that drops its downloaders frees them.
class IconDownloader::Delegate : public net::URLConnectionDelegate {
public:
    explicit Delegate(std::weak_ptr<IconDownloader> owner) : owner_(std::move(owner)) {}
    void connectionDidReceiveData(net::URLConnection&, const fnd::Bytes& data) override {
        if (auto owner = owner_.lock()) owner->didReceiveData(data);
    }
    void connectionDidFailWithError(net::URLConnection&, const fnd::ErrorRef&) override {
        if (auto owner = owner_.lock()) owner->didFail();
    }
    void connectionDidFinishLoading(net::URLConnection&) override {
        if (auto owner = owner_.lock()) owner->didFinish();
    }

private:
    std::weak_ptr<IconDownloader> owner_;
};

IconDownloader::~IconDownloader() {
    if (imageConnection) imageConnection->cancel();
}

void IconDownloader::startDownload() {
    // A second start replaces the running fetch rather than mixing two bodies.
    cancelDownload();
    activeDownload = fnd::Bytes();
    auto owner = std::static_pointer_cast<IconDownloader>(shared_from_this());
    imageConnection = net::URLConnection::connectionWithRequest(WebServiceManager::imageRequestForURL(imageURLString),
                                                                std::make_shared<Delegate>(owner));
}

void IconDownloader::cancelDownload() {
    if (imageConnection) imageConnection->cancel();
    imageConnection = nullptr;
    activeDownload.reset();
}

void IconDownloader::didReceiveData(const fnd::Bytes& data) {
    if (activeDownload) activeDownload->insert(activeDownload->end(), data.begin(), data.end());
}

void IconDownloader::didFail() {
    activeDownload.reset();
    imageConnection = nullptr;
}

void IconDownloader::didFinish() {
    image = activeDownload ? ui::Image::imageWithData(*activeDownload) : nullptr;
    activeDownload.reset();
    imageConnection = nullptr;
    // Copied: the block may drop the owner's last reference to this downloader.
    auto completion = completionHandler;
    if (completion) completion();
}
