// The loading overlay: a background picture and a turning spinner over a view while a request
// runs. Utils builds, shows and removes it; callers only keep it to hand it back. Main thread only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <memory>

class CustomActivityIndicatorView : public ui::View {
public:
    using ui::View::View;

    // None in the spinner-only variant.
    ui::ImageViewRef activityBackgroundImageView;
    // The 30 x 30 point spinner.
    ui::ImageViewRef activityIndiactor;
};
using CustomActivityIndicatorViewRef = std::shared_ptr<CustomActivityIndicatorView>;
