#include "tools/ScreenPicture.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"

#include "platform/render/Painter.h"
#include "platform/ui/View.h"

namespace tool {

ui::ImageRef pictureOfScreen(const std::shared_ptr<MyOrvaneHybridClientAppDelegate>& app) {
    if (!app || !app->window) return nullptr;
    // What changed since the last turn of the loop is laid out and drawn before the picture.
    ui::View::runPasses();
    return render::drawScreen();
}

ShotsOfPhone::ShotsOfPhone(Shots* shots, const Phone& phone) : shots_(shots) {
    if (shots_) shots_->setPainter([&phone] { return pictureOfScreen(phone.app()); });
}

ShotsOfPhone::~ShotsOfPhone() {
    if (shots_) shots_->setPainter(nullptr);
}

}  // namespace tool
