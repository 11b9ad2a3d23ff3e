/*
 * Builds view trees in code at a 320 by 568 point design size and hands the parts the controllers
 * fill in later to their outlets. The booked list registers its row prototypes as factories, which
 * make a cell and fill its fixed captions and outlets. The empty screen and the summary set their
 * controller's outlets directly. Texts that depend on a booking are left blank here.
 */
#include "resources/BookingScenes.h"

#include "booking/AppointmentCells.h"
#include "booking/WorkshopSummaryController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>
#include <utility>

namespace bookingscenes {
namespace {

// Only a starting height: the flexible mask set in makeRoot lets the root take its container's
// size.
constexpr double kDesignHeight = 568;

template <class V>
std::shared_ptr<V> add(const ui::ViewRef& parent, const ui::Rect& frame) {
    auto view = std::make_shared<V>(frame);
    parent->addSubview(view);
    return view;
}

std::shared_ptr<ui::Label> addLabel(const ui::ViewRef& parent, const ui::Rect& frame, const std::string& text = "") {
    auto label = add<ui::Label>(parent, frame);
    label->setText(text);
    return label;
}

// The count is an outlet because it changes; the "Booked" caption is fixed and needs none.
ui::TableViewCellRef makeTopCell() {
    auto cell = std::make_shared<AppointmentTopCell>(ui::Rect{0, 0, kRowWidth, BookedListController::kTopRowHeight});
    const ui::ViewRef& content = cell->contentView();
    cell->appointmentCount = addLabel(content, {0, 40, kRowWidth, 60});
    addLabel(content, {0, 105, kRowWidth, 24}, "Booked");
    return cell;
}

// A booked row; a checked-in row is taller and shows its check-in line under the location.
ui::TableViewCellRef makeItemCell(bool checkedIn) {
    const double height = checkedIn ? BookedListController::kCheckedInRowHeight : BookedListController::kInProgressRowHeight;
    auto cell = std::make_shared<AppointmentCell>(ui::Rect{0, 0, kRowWidth, height});
    const ui::ViewRef& content = cell->contentView();
    // The box is inset by 10 points on every side, so it is 300 wide and 20 points shorter than
    // its row.
    auto box = add<ui::View>(content, {10, 10, kRowWidth - 20, height - 20});
    cell->box = box;
    cell->name = addLabel(content, {20, 20, 280, 22});
    cell->date = addLabel(content, {20, 46, 280, 20});
    cell->time = addLabel(content, {20, 68, 280, 20});
    cell->locationTitle = addLabel(content, {20, 92, 280, 18}, "Location");
    cell->location = addLabel(content, {20, 110, 280, 20});
    // A checked-in row has its icon on an extra line at y 142, below the location label that ends
    // at 130. The other row is shorter, so its icon sits at the top right, level with the name.
    auto image = add<ui::ImageView>(content, checkedIn ? ui::Rect{20, 142, 20, 20} : ui::Rect{270, 20, 20, 20});
    image->setImage(ui::Image::named(checkedIn ? "Icon-Booking-Checked-In" : "Icon-Booking-Not-Checked-In"));
    cell->checkImg = image;
    // The checked-in text starts at x 46, 6 points right of the icon, which ends at 40. The other
    // text shares the date's line at y 46.
    cell->checkStatus = checkedIn ? addLabel(content, {46, 142, 254, 20}, "Checked in")
                                  : addLabel(content, {160, 46, 130, 20}, "Not checked in");
    // Covers the whole row and is added after the labels and the image, so a touch anywhere on the
    // row can reach it.
    cell->btnTouch = add<ui::Button>(content, {0, 0, kRowWidth, height});
    return cell;
}

}  // namespace

ui::ViewRef makeRoot(ui::NibLoader& loader) {
    auto root = loader.make<ui::View>(ui::Rect{0, 0, kRowWidth, kDesignHeight});
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    return root;
}

// The table is returned without a parent, so the caller must add it to a view.
ui::TableViewRef makeBookedTable(BookedListController& controller, ui::NibLoader& loader, const ui::Rect& frame,
                                 ui::TableView::CellFactory actionCell) {
    auto table = loader.make<ui::TableView>(frame);
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    const BookingKind& kind = controller.kind();
    // This identifier is the same for both kinds of booking; the three below come from the
    // controller's kind, which must therefore be settled before this call.
    table->registerNib(makeTopCell, "TopCell");
    table->registerNib([] { return makeItemCell(true); }, kind.checkedInCell);
    table->registerNib([] { return makeItemCell(false); }, kind.inProgressCell);
    table->registerNib(std::move(actionCell), kind.actionCell);
    table->setDataSource(controller.selfAs<ui::TableViewDataSource>());
    table->setDelegate(controller.selfAs<ui::TableViewDelegate>());
    controller.tableView = table;
    return table;
}

// Sets the title and button outlets itself, but leaves the subtitle's outlet, the texts and the
// button's action to the caller.
EmptyScreenParts makeEmptyScreen(NoBookingController& controller, ui::NibLoader& loader) {
    EmptyScreenParts parts;
    parts.root = makeRoot(loader);
    auto title = loader.make<ui::Label>(ui::Rect{20, 40, 280, 30});
    parts.root->addSubview(title);
    parts.subtitle = loader.make<ui::Label>(ui::Rect{20, 80, 280, 60});
    // Zero lines means no limit, so a long subtitle can wrap within its 60 points.
    parts.subtitle->setNumberOfLines(0);
    parts.root->addSubview(parts.subtitle);
    parts.button = loader.make<ui::Button>(ui::Rect{20, 160, 280, 44});
    parts.root->addSubview(parts.button);
    controller.displayTitle = title;
    controller.btnAttend = parts.button;
    return parts;
}

ui::ViewRef buildSummaryView(ui::ViewController& controller, ui::NibLoader& loader) {
    // The cast is unchecked: the controller passed in must be a WorkshopSummaryController.
    auto& summary = static_cast<WorkshopSummaryController&>(controller);
    auto root = makeRoot(loader);
    summary.lblTitle = addLabel(root, {20, 20, 280, 26});
    struct Line {
        const char* caption;
        std::weak_ptr<ui::Label>* outlet;
    } lines[] = {{"Date", &summary.lblDate},         {"Time", &summary.lblTime},   {"Location", &summary.lblLocation},
                 {"Attendee", &summary.lblAtendee}, {"Mobile number", &summary.lblMdn}, {"Email", &summary.lblEmail}};
    // Each entry takes 48 points: an 18-point caption, a 22-point value directly below it and a
    // gap of 8. The six captions start at 60, 108 and so on to 300, and the last value ends at
    // 340.
    double y = 60;
    for (const Line& line : lines) {
        addLabel(root, {20, y, 280, 18}, line.caption);
        *line.outlet = addLabel(root, {20, y + 18, 280, 22});
        y += 48;
    }
    return root;
}

// Each call makes a new item without a target; putCloseButton connects it to the controller's
// close action.
ui::BarButtonItemRef makeCloseButton() {
    return std::make_shared<ui::BarButtonItem>(ui::Image::named("Header-Icon-Close-Grey-24-Normal"),
                                               ui::BarButtonItemStyle::Plain);
}

}  // namespace bookingscenes
