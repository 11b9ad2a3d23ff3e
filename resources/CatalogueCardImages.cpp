// The bundle images of the product page's content cards and the screens they open: the text
// cards' icons, the review bars (empty to five segments), the compatible-device mark, the play and
// recommend marks and the white back arrow of the pushed screens.
#include "platform/ui/Image.h"

namespace {

struct CatalogueCardImages {
    CatalogueCardImages() {
        for (const char* name : {"Product-Icon-Overview-32", "Product-Icon-Features-32", "Product-Icon-Techspecs-32",
                                 "Product-Icon-Reviews-32", "Product-Icon-32-Compatible.png"})
            ui::Image::registerNamed(name, ui::Size{32, 32});
        for (const char* name :
             {"Product-Reviews-Bar-25-Zero", "Product-Reviews-Bar-25-One", "Product-Reviews-Bar-25-Two",
              "Product-Reviews-Bar-25-Three", "Product-Reviews-Bar-25-Four", "Product-Reviews-Bar-25-Five"})
            ui::Image::registerNamed(name, ui::Size{125, 25});
        ui::Image::registerNamed("Product-Icon-Play-44", ui::Size{44, 44});
        ui::Image::registerNamed("Product-Icon-Recommend-24", ui::Size{24, 24});
        ui::Image::registerNamed("Header-Icon-Arrow-Back-White-16-Normal", ui::Size{16, 16});
    }
};

const CatalogueCardImages registered;

}  // namespace
