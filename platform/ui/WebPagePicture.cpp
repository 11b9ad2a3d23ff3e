/*
 * Holds one process-wide picture function, empty until set, and answers null from webPagePicture()
 * while none is set.
 */
#include "platform/ui/WebPagePicture.h"

namespace ui {

namespace {

WebPagePictureSource& source() {
    static WebPagePictureSource s;
    return s;
}

}  // namespace

void setWebPagePictureSource(WebPagePictureSource s) { source() = std::move(s); }

ImageRef webPagePicture(const WebView& view, double scale) {
    const auto& s = source();
    return s ? s(view, scale) : nullptr;
}

}  // namespace ui
