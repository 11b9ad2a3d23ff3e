// The bundle images of the checkout: the card-type icons of the review and the saved cards, as
// placeholders of their size.
#include "platform/ui/Image.h"

namespace {

struct CheckoutImages {
    CheckoutImages() {
        for (const char* name : {"trivo_visa", "trivo_mast", "trivo_disc", "trivo_amex"})
            ui::Image::registerNamed(name, ui::Size{45, 30});
    }
};

const CheckoutImages registered;

}  // namespace
