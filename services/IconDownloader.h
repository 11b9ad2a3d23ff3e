// One picture fetch for one row of a list: the owner sets imageURLString and completionHandler,
// calls startDownload and reads image in the completion block.
//
// Main thread only: the connection reports on the main run loop. The completion runs after a
// finished transfer (image is then none when the bytes are no picture); a failure or a cancel runs
// nothing and leaves image as it was. Dropping the downloader cancels its running fetch.
#pragma once

#include "platform/ui/Image.h"

#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class IconDownloader : public fnd::Object {
public:
    ~IconDownloader() override;

    void startDownload();
    void cancelDownload();

    std::string imageURLString;
    ui::ImageRef image;
    std::function<void()> completionHandler;
    // The bytes received so far; none when idle.
    std::optional<fnd::Bytes> activeDownload;
    // The running connection; none when idle.
    std::shared_ptr<net::URLConnection> imageConnection;

private:
    class Delegate;
    void didReceiveData(const fnd::Bytes& data);
    void didFail();
    void didFinish();
};
using IconDownloaderRef = std::shared_ptr<IconDownloader>;
