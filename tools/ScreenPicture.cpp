#include "tools/ScreenPicture.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"

namespace tool {

ui::ImageRef pictureOfScreen(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app) {
    if (!app || !app->window) return nullptr;
    return nullptr;
}

ShotsOfPhone::ShotsOfPhone(Shots* shots, const Phone& phone) : shots_(shots) {
    if (shots_) shots_->setPainter([&phone] { return pictureOfScreen(phone.app()); });
}

ShotsOfPhone::~ShotsOfPhone() {
    if (shots_) shots_->setPainter(nullptr);
}

}  // namespace tool
