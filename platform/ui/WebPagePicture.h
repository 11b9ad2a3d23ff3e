// The seam through which the web engine hands the renderer a picture of a web view's page. Until
// an engine fills it, the renderer draws the page's text in the web view's area.
//
// Main thread only.
#pragma once

#include "platform/ui/Image.h"

#include <functional>

namespace ui {

class WebView;

// A picture of the page as the view shows it, at the view's bounds size and the given scale; none
// when the engine has no picture of it (the page's text is drawn instead).
using WebPagePictureSource = std::function<ImageRef(const WebView& view, double scale)>;
void setWebPagePictureSource(WebPagePictureSource source);
ImageRef webPagePicture(const WebView& view, double scale);

}  // namespace ui
