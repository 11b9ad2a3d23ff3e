/*
 * Builds the views of the booking screens in code and connects them to their controllers:
 * selection, details, schedule, attendee form and review. Each public builder takes a controller
 * that a scene's factory has made, casts it without a check to the class it expects, fills its
 * outlets and returns the root view. The workshop and appointment flows share these builders,
 * which work on the common base classes and test for a derived class where the screens differ.
 * Table rows come from factories that are registered with the table under an identifier. Rows with
 * text of varying length are measured and laid out by stackLabels; the others have fixed frames.
 */
#include "resources/BookingFlowScenes.h"

#include "booking/ScheduleCells.h"
#include "booking/SelectionCells.h"
#include "resources/BookingScenes.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bookingscenes {
namespace {

// The side margin of the text: a 320-point row less two margins leaves 280, the width used in the
// fixed frames below.
constexpr double kMargin = 20;

// The parent keeps the new view alive, so a caller may drop the returned pointer or store it in a
// weak outlet.
template <class V>
std::shared_ptr<V> add(const ui::ViewRef& parent, const ui::Rect& frame) {
    auto view = std::make_shared<V>(frame);
    parent->addSubview(view);
    return view;
}

// With `lines` 0 the label wraps to as many lines as its frame holds.
std::shared_ptr<ui::Label> addLabel(const ui::ViewRef& parent, const ui::Rect& frame, const std::string& text = "",
                                    int lines = 1) {
    auto label = add<ui::Label>(parent, frame);
    label->setText(text);
    label->setNumberOfLines(lines);
    return label;
}

// T is deduced from both the controller and the action, and the two must agree. Pass the
// controller as a reference to the very class that declares the method: an inherited method named
// through a derived class does not compile here.
template <class T>
std::shared_ptr<ui::Button> addButton(const ui::ViewRef& parent, const ui::Rect& frame, const std::string& title,
                                      T& controller, void (T::*action)(ui::Button&)) {
    auto button = add<ui::Button>(parent, frame);
    button->setTitle(title);
    button->addTarget(controller.template selfAs<T>(), action, ui::ControlEvent::TouchUpInside);
    return button;
}

// The height the text needs when wrapped at `width`; 1e6 stands for no limit in height. Rounding
// up keeps the last line from being cut: 40.3 becomes 41. An empty text takes no height at all.
double textHeight(const ui::Label& label, double width) {
    if (label.text().empty()) return 0;
    return std::ceil(ui::boundingRectWithSize(label.text(), {width, 1e6}, *label.effectiveFont()).height());
}

// Wrapping labels stacked down a cell's content view at its width less the side margins, each as
// tall as its text; `frame` is then given the stack's total height for the row's own views. The
// content's fitting size answers that height, as the row's constraints would.
void stackLabels(const ui::TableViewCellRef& cell, std::vector<std::shared_ptr<ui::Label>> labels, double top,
                 double gap, double bottom, std::function<void(double height)> frame) {
    // The functions below are stored in the content view, so they hold the labels weakly and do
    // not keep one alive after it has left the row.
    std::vector<std::weak_ptr<ui::Label>> weak(labels.begin(), labels.end());
    // Overrides the line counts the labels were made with, as the measured height assumes free
    // wrapping.
    for (auto& label : labels) label->setNumberOfLines(0);
    // One function both measures and lays out, so the row's fitting height cannot differ from its
    // layout. With top 15, gap 4, bottom 15 and text heights 21 and 36, the labels go to y 15 and
    // 40 and the total is 91. With `apply` false nothing is moved.
    auto place = [weak, top, gap, bottom, frame](ui::View& content, bool apply) {
        const double width = content.bounds().width() - 2 * kMargin;
        double y = top;
        bool first = true;
        for (const auto& outlet : weak) {
            auto label = outlet.lock();
            // A label that no longer exists takes neither height nor gap. One with empty text
            // still takes its gap: with the second text empty, the example above gives 15 + 21 + 4
            // + 0 + 15 = 55.
            if (!label) continue;
            if (!first) y += gap;
            first = false;
            const double height = textHeight(*label, width);
            if (apply) label->setFrame({kMargin, y, width, height});
            y += height;
        }
        const double total = y + bottom;
        // `frame` may be null, for rows with nothing else to place, and it is not called while
        // measuring.
        if (apply && frame) frame(total);
        return total;
    };
    const ui::ViewRef& content = cell->contentView();
    content->setLayoutFunction([place](ui::View& view) { place(view, true); });
    // The offered size is ignored and the current bounds give the width, so the content view must
    // already have the row's real width when it is measured. A stale width would wrap the text
    // differently and give a wrong height.
    content->setFittingFunction([place](ui::View& view, ui::Size) {
        return ui::Size{view.bounds().width(), place(view, false)};
    });
}

// The frames given here are starting values; the first layout replaces those of the labels, the
// box and the button.
ui::TableViewCellRef makeOfferRow() {
    auto cell = std::make_shared<WorkshopSelectionCell>(ui::Rect{0, 0, kRowWidth, 90});
    const ui::ViewRef& content = cell->contentView();
    auto box = add<ui::View>(content, {10, 5, kRowWidth - 20, 80});
    auto title = addLabel(content, {kMargin, 15, 280, 22});
    title->setFont(ui::Font::boldSystemFontOfSize(17));
    auto details = addLabel(content, {kMargin, 41, 280, 34});
    // Added last, so it lies over the labels and a touch anywhere on the row reaches it.
    auto button = add<ui::Button>(content, {0, 0, kRowWidth, 90});
    cell->box = box;
    cell->title = title;
    cell->details = details;
    cell->btnTouch = button;
    // The callback ends up stored in the content view itself. A strong pointer to that view would
    // make it own itself, and it would never be released.
    std::weak_ptr<ui::View> weakBox = box, weakButton = button, weakContent = content;
    stackLabels(cell, {title, details}, 15, 4, 15, [weakBox, weakButton, weakContent](double height) {
        auto content = weakContent.lock();
        const double width = content ? content->bounds().width() : kRowWidth;
        // The box keeps 10 points free at the sides and 5 above and below, while the button covers
        // the row: at height 91 the box is 81 high and the button 91.
        if (auto view = weakBox.lock()) view->setFrame({10, 5, width - 20, height - 10});
        if (auto view = weakButton.lock()) view->setFrame({0, 0, width, height});
    });
    return cell;
}

ui::TableViewCellRef makeWorkshopTop() {
    auto cell = std::make_shared<SelectionTopCell>(ui::Rect{0, 0, kRowWidth, 100});
    auto top = addLabel(cell->contentView(), {kMargin, 20, 280, 26}, "Workshops");
    top->setFont(ui::Font::boldSystemFontOfSize(22));
    auto bottom = addLabel(cell->contentView(), {kMargin, 54, 280, 40});
    cell->lblTop = top;
    cell->lblBottom = bottom;
    // No box or button follows the height here, hence the null callback. Text heights of 27 and 40
    // give a row of 20 + 27 + 8 + 40 + 20 = 115.
    stackLabels(cell, {top, bottom}, 20, 8, 20, nullptr);
    return cell;
}

// Both texts are constants, so this header has a fixed height and is not measured. Its lower label
// ends at y 92 and shows two lines at most; longer wording needs new frames and a new
// kHeaderHeight.
ui::TableViewCellRef makeAppointmentTop() {
    auto cell = std::make_shared<AppointmentSelectionTopCell>(
        ui::Rect{0, 0, kRowWidth, AppointmentSelectionController::kHeaderHeight});
    auto top = addLabel(cell->contentView(), {kMargin, 16, 280, 26}, "Appointments");
    top->setFont(ui::Font::boldSystemFontOfSize(22));
    cell->lblTop = top;
    cell->lblBottom = addLabel(cell->contentView(), {kMargin, 48, 280, 44},
                               "Please select the type of appointment you would like to book.", 2);
    return cell;
}

// The selection screen of both flows; they differ in the heading and in the header row with its
// identifier. That identifier has to be the one the controller asks the table for.
ui::ViewRef buildSelectionView(BookingSelectionController& list, ui::NibLoader& loader, const char* heading,
                               const char* headerIdentifier, ui::TableView::CellFactory header) {
    ui::ViewRef root = makeRoot(loader);
    list.lblTitle = addLabel(root, {kMargin, 8, 280, 24}, heading);
    // The table starts below the heading, which ends at y 32, and takes the rest of the root: 440
    // points of a root 480 high.
    auto table = loader.make<ui::TableView>(ui::Rect{0, 40, kRowWidth, root->bounds().height() - 40});
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->registerNib(std::move(header), headerIdentifier);
    // Both flows use the same offer row under the same identifier.
    table->registerNib(makeOfferRow, "WorkshopSelectionCell");
    table->setDataSource(list.selfAs<ui::TableViewDataSource>());
    table->setDelegate(list.selfAs<ui::TableViewDelegate>());
    root->addSubview(table);
    list.tableView = table;
    return root;
}

// The title and location are filled in through outlets; the "Select a time" caption is constant
// and needs none.
ui::TableViewCellRef makeScheduleTop() {
    auto cell = std::make_shared<ScheduleTopCell>(ui::Rect{0, 0, kRowWidth, BookingScheduleController::kTopRowHeight});
    const ui::ViewRef& content = cell->contentView();
    cell->lblTitle = addLabel(content, {kMargin, 40, 280, 52}, "", 2);
    cell->lblLocation = addLabel(content, {kMargin, 100, 280, 44}, "", 2);
    addLabel(content, {kMargin, 156, 280, 22}, "Select a time");
    return cell;
}

// The date ends at x 116, where the time begins, so a wider date has to take its room from the
// time. The button comes last, to lie over the whole row.
ui::TableViewCellRef makeSlotRow() {
    auto cell =
        std::make_shared<WorkshopScheduleCell>(ui::Rect{0, 0, kRowWidth, BookingScheduleController::kSlotRowHeight});
    const ui::ViewRef& content = cell->contentView();
    cell->box = add<ui::View>(content, {10, 5, kRowWidth - 20, 70});
    cell->lblDate = addLabel(content, {kMargin, 15, 96, 22});
    cell->lblTime = addLabel(content, {116, 15, 184, 22});
    cell->lblSlots = addLabel(content, {kMargin, 43, 280, 20});
    cell->btnTouch = add<ui::Button>(content, {0, 0, kRowWidth, BookingScheduleController::kSlotRowHeight});
    return cell;
}

}  // namespace

// The controller is used as its base class, which holds the outlets that the shared builder fills.
ui::ViewRef buildWorkshopSelectionView(ui::ViewController& controller, ui::NibLoader& loader) {
    return buildSelectionView(static_cast<BookingSelectionController&>(controller), loader, "Select a workshop",
                              "SelectionTopCell", makeWorkshopTop);
}

ui::ViewRef buildAppointmentSelectionView(ui::ViewController& controller, ui::NibLoader& loader) {
    return buildSelectionView(static_cast<BookingSelectionController&>(controller), loader,
                              "Select an appointment type", "AppointmentSelectionTopCell", makeAppointmentTop);
}

ui::ViewRef buildDetailsView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& details = static_cast<WorkshopDetailsController&>(controller);
    ui::ViewRef root = makeRoot(loader);
    auto title = addLabel(root, {kMargin, 20, 280, 52}, "", 2);
    title->setFont(ui::Font::boldSystemFontOfSize(20));
    details.lblTilte = title;
    // The text wraps freely but its frame stays 160 high, ending at y 240. The button at 256 does
    // not move with the text.
    details.lblDetails = addLabel(root, {kMargin, 80, 280, 160}, "", 0);
    addButton(root, {kMargin, 256, 280, 44}, "Schedule", details, &WorkshopDetailsController::onScheduleWorkshop);
    return root;
}

ui::ViewRef buildScheduleView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& schedule = static_cast<BookingScheduleController&>(controller);
    ui::ViewRef root = makeRoot(loader);
    // Where the table starts. A WorkshopScheduleController gets two labels above it, the lower one
    // ending at y 52, and the table then starts at 60; for other controllers it fills the root
    // from 0.
    double top = 0;
    if (auto workshop = dynamic_cast<WorkshopScheduleController*>(&schedule)) {
        workshop->lblCategory = addLabel(root, {kMargin, 8, 280, 22});
        workshop->store = addLabel(root, {kMargin, 32, 280, 20});
        top = 60;
    }
    auto table = loader.make<ui::TableView>(ui::Rect{0, top, kRowWidth, root->bounds().height() - top});
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->registerNib(makeScheduleTop, "ScheduleTopCell");
    table->registerNib(makeSlotRow, "WorkshopScheduleCell");
    table->setDataSource(schedule.selfAs<ui::TableViewDataSource>());
    table->setDelegate(schedule.selfAs<ui::TableViewDelegate>());
    root->addSubview(table);
    schedule.tableView = table;
    return root;
}

ui::ViewRef buildRegistrationView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& form = static_cast<BookingRegistrationController&>(controller);
    ui::ViewRef root = makeRoot(loader);
    // One entry for each input. It holds a pointer to the form's weak outlet, so the loop can
    // create the field and store it in the right place.
    struct Field {
        const char* caption;
        std::weak_ptr<ui::TextField>* outlet;
        ui::KeyboardType keyboard;
    } fields[] = {{"First Name", &form.firstName, ui::KeyboardType::Default},
                  {"Last Name", &form.lastName, ui::KeyboardType::Default},
                  {"Email", &form.email, ui::KeyboardType::EmailAddress}};
    // The rows start at y 16, 76 and 136, each a caption with its field 20 points below. After the
    // loop y is 196, which places the warning there and the buttons at 226; a further field moves
    // them down by 60.
    double y = 16;
    for (const Field& field : fields) {
        addLabel(root, {kMargin, y, 280, 18}, field.caption);
        auto text = add<ui::TextField>(root, {kMargin, y + 20, 280, 30});
        text->borderStyle = ui::TextBorderStyle::RoundedRect;
        text->keyboardType = field.keyboard;
        *field.outlet = text;
        y += 60;
    }
    // The warning carries its text from the start.
    form.warning = addLabel(root, {kMargin, y, 280, 20}, BookingRegistrationController::kFillText);
    // The two buttons take x 20 to 155 and 165 to 300, so together they are as wide as the fields.
    auto review = addButton(root, {kMargin, y + 30, 135, 44}, "Review", form, &BookingRegistrationController::onReview);
    review->setBackgroundColor(ui::Color::colorWithRed(1, 0, 0, 1));
    form.btnReview = review;
    addButton(root, {165, y + 30, 135, 44}, "Cancel", form, &BookingRegistrationController::onCancel);
    return root;
}

// Everything but the root is placed in the scroll view, so that a screen lower than the content
// can still reach the buttons.
ui::ViewRef buildReviewView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& review = static_cast<BookingReviewController&>(controller);
    ui::ViewRef root = makeRoot(loader);
    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    scroll->setClipsToBounds(true);
    root->addSubview(scroll);
    review.scrollView = scroll;

    review.lblHeader = addLabel(scroll, {kMargin, 16, 280, 26}, "Review");
    review.lblHeaderDetails = addLabel(scroll, {kMargin, 46, 280, 44}, "Please check your booking below.", 2);
    review.lblWorkshopTitle = addLabel(scroll, {kMargin, 96, 280, 22});
    // A caption paired with the outlet of its value; the order of the entries is the order on
    // screen.
    struct Line {
        const char* caption;
        std::weak_ptr<ui::Label>* outlet;
    } lines[] = {{"Attendee", &review.lblAtendeName}, {"Mobile", &review.lblAtendeMDN}, {"Email", &review.lblEmail},
                 {"Date", &review.lblDate},          {"Time", &review.lblTime},       {"Location", &review.lblLocation}};
    // Six lines of 26 points take y from 126 to 282. The check box then sits at 290, Submit at 326
    // and Cancel at 380.
    double y = 126;
    for (const Line& line : lines) {
        addLabel(scroll, {kMargin, y, 90, 20}, line.caption);
        *line.outlet = addLabel(scroll, {110, y, 190, 20});
        y += 26;
    }
    auto box = add<ui::Button>(scroll, {kMargin, y + 8, 20, 20});
    // The toggle method belongs to AppointmentReviewController, so the box gets an action for that
    // class alone; the outlet is set in either case.
    if (auto appointment = dynamic_cast<AppointmentReviewController*>(&review))
        box->addTarget(appointment->selfAs<AppointmentReviewController>(),
                       &AppointmentReviewController::onToggleNotification, ui::ControlEvent::TouchUpInside);
    review.btnCheckBox = box;
    addLabel(scroll, {48, y + 8, 252, 20}, "Send me text message reminders");
    y += 44;
    review.btnSubmit = addButton(scroll, {kMargin, y, 280, 44}, "Submit", review, &BookingReviewController::onSubmit);
    review.btnCancel = addButton(scroll, {kMargin, y + 54, 280, 44}, "Cancel", review, &BookingReviewController::onCancel);
    // Cancel ends at y + 98, so 118 leaves 20 points below it: with y at 326 the content is 444
    // high. Adjust this when a view is added underneath, or scrolling will stop short of it.
    scroll->setContentSize({kRowWidth, y + 118});
    return root;
}

}  // namespace bookingscenes
