// The bundle images of the checkout and the booking forms: the card-type icons of the review and
// the saved cards, the chosen card's and the notification box's check, and the invalid field's mark.
#include "resources/BundleArt.h"

namespace {

using namespace bundleart;

// A payment card of the type's colour, with its chip and number lines.
ui::ImageRef paymentCard(Rgba colour) {
    Canvas canvas(45, 30);
    Path card;
    card.roundedRect(0.5, 0.5, 44, 29, 3.5);
    canvas.fill(card, colour);
    Path chip;
    chip.roundedRect(5, 9, 8, 6, 1.2);
    canvas.fill(chip, {0.93, 0.78, 0.38, 1});
    Path digits;
    for (int group = 0; group < 4; ++group) digits.roundedRect(5 + group * 9, 20, 7, 2.4, 1.2);
    canvas.fill(digits, withAlpha(kWhite, 0.85));
    return canvas.image();
}

ui::ImageRef redCheck() {
    Canvas canvas(16, 16);
    Path tick;
    tick.stroke({{3, 8.5}, {6.5, 12}, {13, 4.5}}, 2.2);
    canvas.fill(tick, kRed);
    return canvas.image();
}

ui::ImageRef errorMark() {
    Canvas canvas(30, 30);
    Path disc;
    disc.circle(15, 15, 14);
    canvas.fill(disc, kRed);
    Path bang;
    bang.roundedRect(13.3, 6.5, 3.4, 11, 1.7).circle(15, 22, 2);
    canvas.fill(bang, kWhite);
    return canvas.image();
}

// A booking not checked in: an empty grey ring (checked in, a green tick).
ui::ImageRef notCheckedInMark() {
    Canvas canvas(20, 20);
    Path mark;
    mark.ring(10, 10, 9, 7.4);
    canvas.fill(mark, kGrey);
    return canvas.image();
}

struct CheckoutImages {
    CheckoutImages() {
        registerDrawn({"trivo_visa"}, [] { return paymentCard({0.10, 0.22, 0.52, 1}); });
        registerDrawn({"trivo_mast"}, [] { return paymentCard({0.25, 0.25, 0.27, 1}); });
        registerDrawn({"trivo_disc"}, [] { return paymentCard({0.93, 0.47, 0.10, 1}); });
        registerDrawn({"trivo_amex"}, [] { return paymentCard({0.09, 0.53, 0.64, 1}); });
        registerDrawn({"Icon-Check-Red-16", "Icon-Filter-Checked"}, redCheck);
        registerDrawn({"Input-Text-Icon-30-Error"}, errorMark);
        registerDrawn({"Icon-Booking-Checked-In"}, [] { return tickOnDisc(20, kGreen); });
        registerDrawn({"Icon-Booking-Not-Checked-In"}, notCheckedInMark);
    }
};

const CheckoutImages registered;

}  // namespace
