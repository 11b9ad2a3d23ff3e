// A booking from its offer list to the review, against the loopback backend: the selection lists,
// the workshop details, the slot request with the store-time filter, the schedule, the attendee
// form with its e-mail check, the review with register and cancel, and replies that arrive for a
// screen that no longer asks.
#include "booking/BookingRegistrationController.h"
#include "booking/BookingReviewController.h"
#include "booking/BookingScheduleController.h"
#include "booking/BookingSelectionController.h"
#include "booking/NoBookingController.h"
#include "booking/ScheduleCells.h"
#include "booking/ScheduleRequester.h"
#include "booking/SelectionCells.h"
#include "booking/WorkshopDetailsController.h"
#include "booking/WorkshopModel.h"

#include "instore/InStoreVisit.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/InStoreGlobals.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"

#include "tests/booking/BookingScreensTest.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::InStoreBackend;
using testsupport::Reply;

// The device zone set in SetUp. Slot times arrive as wall-clock text without a zone, so the
// fixtures and the expectations have to be computed in the same one.
constexpr const char* kZone = "America/New_York";

// Milliseconds since 1970 of a wall-clock time in a zone.
std::int64_t wallClockMs(const char* zone, int month, int day, int hour, int minute) {
    // The year is fixed to match the dates in the replies below, so month and day alone must agree
    // with them.
    fnd::Calendar calendar(zone);
    fnd::DateComponents c;
    c.year = 2026;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    // The calendar gives seconds, while the replies carry milliseconds. 12/24 at 9:00 in New York
    // is 14:00 UTC. The result is dereferenced unchecked, so the arguments must form a real date.
    return static_cast<std::int64_t>(*calendar.dateFromComponents(c) * 1000);
}

// Two offers, so a selection list has three rows with its header. The second has no description on
// purpose: it is the empty and the short row in the list tests.
constexpr const char* kOffers = R"({"response":{"statuscode":"200","location":[{"address":"9 Elm Rd",
    "city":"Lakeside","state":"OR","zip":"97000","event":{"eventDetails":[
    {"name":"Photo basics","categoryName":"Photo","description":"Take better pictures","id":"W1","categoryId":"C1"},
    {"name":"Tablet tips","categoryName":"Tablets","id":"W2","categoryId":"C2"}]}}]}})";

// At 9:00 in the store: the first slot has begun, the others are to come.
std::string slotsReply() {
    // The slots differ in what they test: S1 starts at 08:30, before the store's 9:00, and is
    // dropped; S2 has no seats left but stays; S3 gives its seats as a number where the others use
    // text. The cast to long long is what %lld requires.
    return fnd::format(R"({"response":{"statuscode":"200","storeCurrentTime":%lld,"scheduleItem":[
        {"date":"12/24/2026","starttime":"08:30 AM","endtime":"09:30 AM","availableseats":"4","id":"S1"},
        {"date":"12/24/2026","starttime":"10:30 AM","endtime":"11:30 AM","availableseats":"0","id":"S2"},
        {"date":"12/26/2026","starttime":"02:00 PM","endtime":"03:00 PM","availableseats":3,"id":"S3"}]}})",
                       static_cast<long long>(wallClockMs(kZone, 12, 24, 9, 0)));
}

// What differs between the two booking flows, so that one test body can run for both. Commands and
// texts are compared exactly with what the screens send and show, so a change on either side has
// to be made on both.
struct Kind {
    const char* label;
    const char* storyboard;
    const char* emptyIdentifier;
    const char* command;
    const char* registerCommand;
    const char* cancelCommand;
    const char* enrolled;
    bool hasDetails;   // a workshop row opens its details; an appointment-type row asks for slots
};
// One command name serves both the offer list and the slots of an offer. Tests therefore queue the
// two replies in that order, and the latest command of that name is the slot request once a
// schedule is open.
const Kind kWorkshops{"workshops", "InStoreWorkshops", "NoWorkshops", "getScheduledWorkshops", "registerWorkshop",
                      "cancelWorkshop", "You have been succeesfully enrolled in the following workshop.", true};
const Kind kAppointments{"appointments", "Appointments", "NoAppointmentsController", "getScheduledApointments",
                         "registerApointment", "cancelApointment",
                         "You have been succeesfully enrolled in the following appointment.", false};
// The tests loop over this list and put the label in their trace, so a failure names its flow.
const Kind* const kKinds[] = {&kWorkshops, &kAppointments};

// Drives the flow from the home screen. The open helpers build on one another, selection,
// schedule, form, review, and each returns null when its step fails, so a test asserts the result
// before using it.
class BookingFlowTest : public BookingScreensTest {
protected:
    // The default zone is process-wide. It is set again before each test because the slot filter
    // depends on it and one test here changes it.
    void SetUp() override {
        BookingScreensTest::SetUp();
        fnd::TimeZone::setDefault(kZone);
    }

    // The visible screen of the presented flow. It is null when home presents nothing or presents
    // something other than a navigation controller.
    std::shared_ptr<ui::ViewController> top() const {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(home->presentedViewController());
        return navigation ? navigation->topViewController() : nullptr;
    }
    template <class T>
    std::shared_ptr<T> topAs() const {
        // Null means either that no flow is open or that another kind of screen is on top, so this
        // doubles as a test of which screen shows. Asking for a base class accepts the controller
        // of either flow.
        return std::dynamic_pointer_cast<T>(top());
    }
    // Leaving the flow means that home presents nothing any more, not that the stack has gone back
    // to its first screen.
    bool flowClosed() const { return !home->presentedViewController(); }
    // The request has been answered and the screens have settled.
    bool settled() {
        // The activity indicator stands for the pending request. With no indicator showing there
        // is nothing to wait for, so call this after the tap that sends. The further advance lets
        // a push or an alert finish, and the result still tells whether the wait succeeded.
        bool done = runUntil([&] { return !driver.find<CustomActivityIndicatorView>(); });
        advance(1);
        return done;
    }
    void goBack() {
        // A screen without a standard back button has its own item on the left of the bar, which
        // is tapped instead. A flow must be open, since the top screen is used unchecked.
        if (!driver.tapBack()) driver.tapBarButtonItem(top()->navigationItem()->leftBarButtonItem());
        advance(1);
    }

    // The selection of a new booking from the kind's empty screen, with the offers of kOffers.
    std::shared_ptr<BookingSelectionController> openSelection(const Kind& kind) {
        // The cast gives null when the storyboard holds another type under this identifier, and
        // the helper then stops before presenting anything.
        auto empty = std::dynamic_pointer_cast<NoBookingController>(
            ui::Storyboard::storyboardWithName(kind.storyboard)->instantiateViewControllerWithIdentifier(kind.emptyIdentifier));
        if (!empty) return nullptr;
        // This title travels on: the selection screen shows it as its own and the schedule
        // receives it as displayTitle, which the tests check.
        empty->setTitleText("Workshops and classes");
        empty->setBtnLevel("Book now");
        // Presented without animation, so the button can be tapped straight away.
        home->presentViewController(std::make_shared<ui::NavigationController>(empty), false);
        // The reply is queued before the tap that sends the request, so that it is waiting when
        // the request arrives. The other tests keep this order too.
        backend.enqueue(kind.command, Reply::json(kOffers));
        if (!driver.tapText("Book now") || !settled()) return nullptr;
        return topAs<BookingSelectionController>();
    }
    // Taps the button over a row of a list.
    template <class Cell>
    bool tapRow(const std::weak_ptr<ui::TableView>& outlet, long row) {
        // Scrolling first brings the row into view, so that its cell exists and its button can be
        // hit. Row 0 is the header, so the first offer or slot is row 1. A cell of another type
        // makes the cast null and the result false.
        auto table = outlet.lock();
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
        auto cell = std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({0, row}));
        return cell && driver.tap(cell->btnTouch.lock());
    }
    // Asks for the slots of the first offer: its details' button, or the row itself.
    bool askForSlots(const Kind& kind, BookingSelectionController& selection, long row = 1) {
        // For a workshop the tap opens the details, and their Schedule button sends the request;
        // for an appointment the tap itself sends it. This returns without waiting for the answer,
        // so callers queue the reply beforehand and call settled() afterwards.
        if (!tapRow<WorkshopSelectionCell>(selection.tableView, row)) return false;
        if (!kind.hasDetails) return true;
        advance(1);
        return topAs<WorkshopDetailsController>() && driver.tapText("Schedule");
    }
    // The slots are queued after openSelection has used up the offers, because both replies go out
    // under the same command. Null also covers a failed request, where the schedule never opens.
    std::shared_ptr<BookingScheduleController> openSchedule(const Kind& kind, const std::string& slots = slotsReply()) {
        auto selection = openSelection(kind);
        if (!selection) return nullptr;
        backend.enqueue(kind.command, Reply::json(slots));
        if (!askForSlots(kind, *selection) || !settled()) return nullptr;
        return topAs<BookingScheduleController>();
    }
    std::shared_ptr<BookingRegistrationController> openForm(const Kind& kind) {
        auto schedule = openSchedule(kind);
        // Row 1 is S2, the 10:30 slot, because S1 has been filtered out. Bookings made through
        // this helper therefore carry schedule id S2.
        if (!schedule || !tapRow<WorkshopScheduleCell>(schedule->tableView, 1)) return nullptr;
        advance(1);
        return topAs<BookingRegistrationController>();
    }
    std::shared_ptr<BookingReviewController> openReview(const Kind& kind) {
        // Nothing is typed here, so the form must already hold a first name and a valid address
        // from the customer data; otherwise Review does not lead on and the result is null.
        if (!openForm(kind) || !driver.tapText("Review")) return nullptr;
        advance(1);
        return topAs<BookingReviewController>();
    }

};

// The outlet is locked unchecked, so the screen or cell that owns the label must still be alive.
std::string text(const std::weak_ptr<ui::Label>& label) { return label.lock()->text(); }

// Follows one slot through all the screens: the ids of the first offer go into the slot request,
// S2 goes into the registration, and the R-1 of its reply goes into the cancellation.
TEST_F(BookingFlowTest, ABookingGoesFromTheOffersToARegistrationAndItsCancellation) {
    for (const Kind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        auto schedule = openSchedule(*kind);
        ASSERT_TRUE(schedule);
        // Read after the schedule has opened, so this is the slot request and not the earlier
        // offer request of the same name.
        const fnd::Value slotRequest = backend.lastCommand(kind->command);
        EXPECT_EQ(slotRequest["id"].str(), "W1");
        EXPECT_EQ(slotRequest["categoryId"].str(), "C1");
        EXPECT_EQ(slotRequest["scheduleListOnly"].str(), "true");

        // The slot that began before the store's time is gone; the others keep the reply's order.
        EXPECT_EQ(schedule->displayTitle, "Workshops and classes");
        // The header and two slots: S2 and S3 remain of the three in the reply.
        ASSERT_EQ(schedule->tableView.lock()->numberOfRowsInSection(0), 3);
        EXPECT_EQ(schedule->workshop->mScheduleList.count(), 2u);
        auto header = std::dynamic_pointer_cast<ScheduleTopCell>(schedule->tableView.lock()->cellForRowAtIndexPath({0, 0}));
        EXPECT_EQ(text(header->lblTitle), "Photo basics");
        EXPECT_EQ(text(header->lblLocation), "9 Elm Rd, Lakeside, OR 97000");
        auto slot = std::dynamic_pointer_cast<WorkshopScheduleCell>(schedule->tableView.lock()->cellForRowAtIndexPath({0, 1}));
        EXPECT_EQ(text(slot->lblDate), "12/24/2026");
        EXPECT_EQ(text(slot->lblTime), " - 10:30 AM - 11:30 AM");
        EXPECT_EQ(text(slot->lblSlots), "0 SLOTS AVAILABLE") << "a full slot is still offered";
        EXPECT_EQ(slot->box.lock()->layer()->shadowOpacity(), 0.3f);
        // These two labels belong to the workshop schedule alone. For appointments the cast gives
        // null and the block is skipped.
        if (auto workshop = std::dynamic_pointer_cast<WorkshopScheduleController>(schedule)) {
            EXPECT_EQ(text(workshop->lblCategory), "Photo basics");
            EXPECT_EQ(text(workshop->store), "9 Elm Rd, Lakeside, OR 97000");
        }

        ASSERT_TRUE(tapRow<WorkshopScheduleCell>(schedule->tableView, 1));
        advance(1);
        auto form = topAs<BookingRegistrationController>();
        ASSERT_TRUE(form);
        // The form opens filled in with the customer's data, which is why Review can be tapped
        // without typing.
        EXPECT_EQ(form->firstName.lock()->text(), "Ana");
        EXPECT_EQ(form->lastName.lock()->text(), "Lee");
        EXPECT_EQ(form->email.lock()->text(), "ana@example.com");
        ASSERT_TRUE(driver.tapText("Review"));
        advance(1);
        auto review = topAs<BookingReviewController>();
        ASSERT_TRUE(review);
        EXPECT_EQ(text(review->lblWorkshopTitle), "Photo basics");
        EXPECT_EQ(text(review->lblAtendeName), "Ana Lee");
        EXPECT_EQ(text(review->lblAtendeMDN), "5550001111");
        EXPECT_EQ(text(review->lblEmail), "ana@example.com");
        EXPECT_EQ(text(review->lblDate), "12/24/2026");
        EXPECT_EQ(text(review->lblTime), "10:30 AM - 11:30 AM");
        EXPECT_EQ(text(review->lblLocation), "9 Elm Rd, Lakeside, OR 97000");

        // The id in this reply has to be kept by the review, since the cancellation below must
        // send it back.
        backend.enqueue(kind->registerCommand, Reply::json(R"({"response":{"statuscode":"200","registrantID":"R-1"}})"));
        ASSERT_TRUE(driver.tap(review->btnSubmit.lock()));
        ASSERT_TRUE(settled());
        const fnd::Value registration = backend.lastCommand(kind->registerCommand);
        const fnd::Value expected = fnd::json::parse(R"({"scheduleId":"S2","firstName":"Ana","lastName":"Lee",
            "email":"ana@example.com","date":"12/24/2026","starttime":"10:30 AM","endtime":"11:30 AM",
            "name":"Photo basics","categoryName":"Photo","eventMDN":"5550001111","smsNotification":"N"})");
        // Compares the listed keys one by one, so further keys in the command do not fail the
        // test. The key in the message tells which one differs.
        for (const auto& [key, value] : expected.entries()) EXPECT_EQ(registration[key], value) << key;
        EXPECT_EQ(text(review->lblHeader), "Congratulations");
        EXPECT_EQ(text(review->lblHeaderDetails), kind->enrolled);
        // Written as the same division a colour component from 0 to 255 goes through, because the
        // comparison is exact and a rounded decimal would fail.
        EXPECT_EQ(review->lblHeader.lock()->textColor()->green, 167.0 / 255);
        // The two buttons stay but change their roles: the one that registered now cancels the
        // enrolment, and the one that cancelled now closes the flow.
        EXPECT_EQ(review->btnSubmit.lock()->currentTitle(), "Cancel Enrollment");
        EXPECT_EQ(review->btnCancel.lock()->currentTitle(), "Done");

        // Success needs this event status as well as status code 200;
        // AFailedCancellationKeepsTheRegistration sends another one with the same code and is
        // refused.
        backend.enqueue(kind->cancelCommand,
                        Reply::json(R"({"response":{"statuscode":"200","eventStatus":"WKSP202"}})"));
        // The tap only opens the confirmation. The request goes out when OK is pressed.
        ASSERT_TRUE(driver.tap(review->btnSubmit.lock()));
        EXPECT_EQ(driver.alertTitle(), "Cancel Booking");
        EXPECT_EQ(driver.alertMessage(), "Are you sure you want to cancel this booking?");
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        ASSERT_TRUE(settled());
        const fnd::Value cancellation = backend.lastCommand(kind->cancelCommand);
        EXPECT_EQ(cancellation["scheduleId"].str(), "S2");
        EXPECT_EQ(cancellation["registrantId"].str(), "R-1");
        EXPECT_EQ(cancellation["eventMDN"].str(), "5550001111");
        EXPECT_TRUE(flowClosed()) << "a cancelled booking leaves the flow";
    }
}

// The rule is strict: a slot stays when its start lies later than the store time. Without a store
// time a readable slot stays, and a date or time that cannot be read in the expected form drops
// the slot.
TEST_F(BookingFlowTest, TheSlotTestKeepsSlotsThatStartAfterTheStoreTimeOnTheDevicesClock) {
    // 10:30 in New York is the reference of the table. One millisecond less as store time leaves
    // the slot still to come; exactly this value counts as begun.
    const std::int64_t start = wallClockMs(kZone, 12, 24, 10, 30);
    // Store time, date and time are generic values so that the table can hold numbers, text and
    // missing entries, written as {}. In Los Angeles 10:30 comes three hours after the reference,
    // so a store time one hour after it still leaves two hours and the slot is kept.
    const struct Case {
        const char* label;
        const char* zone;
        const char* locale;
        fnd::Value storeTime;
        fnd::Value date;
        fnd::Value time;
        bool kept;
    } cases[] = {
        {"a millisecond before", kZone, "en_US", start - 1, "12/24/2026", "10:30 AM", true},
        {"at the start", kZone, "en_US", start, "12/24/2026", "10:30 AM", false},
        {"after the start", kZone, "en_US", start + 60000, "12/24/2026", "10:30 AM", false},
        {"the same slot in the evening", kZone, "en_US", start + 60000, "12/24/2026", "10:30 PM", true},
        {"store time as text", kZone, "en_US", std::to_string(start - 1), "12/24/2026", "10:30 AM", true},
        {"no store time", kZone, "en_US", {}, "12/24/2026", "10:30 AM", true},
        {"another device language", kZone, "de_DE", start - 1, "12/24/2026", "10:30 AM", true},
        {"another device region", kZone, "en_GB", start - 1, "12/24/2026", "10:30 AM", true},
        // The same wall-clock time comes fourteen hours earlier on a device in Tokyo.
        {"a device further east", "Asia/Tokyo", "en_US", start - 3600000, "12/24/2026", "10:30 AM", false},
        {"a device further west", "America/Los_Angeles", "en_US", start + 3600000, "12/24/2026", "10:30 AM", true},
        {"another date form", kZone, "en_US", {}, "2026-12-24", "10:30 AM", false},
        {"no date", kZone, "en_US", {}, {}, "10:30 AM", false},
        {"no start time", kZone, "en_US", {}, "12/24/2026", {}, false},
        {"a 24-hour time", kZone, "en_US", {}, "12/24/2026", "14:30", false},
    };
    // Zone and locale are process-wide, so both are set for each case; otherwise a case would
    // inherit those of the one before. The locale cases show that the fixed date and AM/PM form is
    // read alike under other device settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fnd::TimeZone::setDefault(c.zone);
        fnd::Locale::setCurrent(c.locale);
        EXPECT_EQ(ScheduleRequester::isTimeValid(c.storeTime, c.date, c.time), c.kept);
    }
}

TEST_F(BookingFlowTest, TheSlotListKeepsThePassingSlotsAsTheReplyGivesThem) {
    // The function takes the inner response object, not the whole reply. It filters and builds the
    // items without a screen, so the order and the raw values can be checked directly.
    fnd::Value list = ScheduleRequester::scheduleList(fnd::json::parse(slotsReply())["response"]);
    ASSERT_EQ(list.count(), 2u);
    auto first = list[0].objectAs<ScheduleItem>();
    auto second = list[1].objectAs<ScheduleItem>();
    EXPECT_EQ(first->id.str(), "S2");
    EXPECT_EQ(first->endTime.str(), "11:30 AM");
    EXPECT_EQ(first->availableSlot.str(), "0");
    EXPECT_EQ(second->id.str(), "S3");
    // S2 keeps its seats as the text "0" and S3 as the number 3, so code that shows the seats has
    // to cope with both types.
    EXPECT_EQ(second->availableSlot, fnd::Value(3)) << "kept unconverted";
    // A reply without slots gives an empty list and not an error, which is what lets the schedule
    // open with its header alone.
    EXPECT_EQ(ScheduleRequester::scheduleList(fnd::json::parse(R"({"statuscode":"200"})")).count(), 0u);
    // A single object in place of the array also counts as no slots; it is not taken as a list of
    // one.
    EXPECT_EQ(ScheduleRequester::scheduleList(fnd::json::parse(R"({"scheduleItem":{"date":"12/24/2026"}})")).count(), 0u);
}

// Row 0 is the header of its flow and the offers follow from row 1. The flows share the offer cell
// but differ in the header's type and height.
TEST_F(BookingFlowTest, SelectionListsShowTheOffersUnderTheirHeader) {
    for (const Kind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        auto selection = openSelection(*kind);
        ASSERT_TRUE(selection);
        EXPECT_EQ(selection->title(), "Workshops and classes");
        auto table = selection->tableView.lock();
        ASSERT_EQ(table->numberOfRowsInSection(0), 3);
        auto row = std::dynamic_pointer_cast<WorkshopSelectionCell>(table->cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(row);
        EXPECT_EQ(text(row->title), "Photo basics");
        EXPECT_EQ(text(row->details), "Take better pictures");
        // The button over the row carries the row's index as its tag.
        EXPECT_EQ(row->btnTouch.lock()->tag(), 1);
        EXPECT_EQ(row->box.lock()->layer()->borderWidth(), 1);
        auto plain = std::dynamic_pointer_cast<WorkshopSelectionCell>(table->cellForRowAtIndexPath({0, 2}));
        EXPECT_EQ(text(plain->details), "") << "an offer without a description";
        if (kind->hasDetails) {
            auto header = std::dynamic_pointer_cast<SelectionTopCell>(table->cellForRowAtIndexPath({0, 0}));
            ASSERT_TRUE(header);
            EXPECT_EQ(text(header->lblBottom), WorkshopSelectionController::kPrompt);
            // The prompt wraps and the header grows to hold it.
            EXPECT_GT(header->lblBottom.lock()->displayedLines().size(), 1u);
            // The label's bottom edge is measured inside the cell, so comparing it with the row
            // height shows that the wrapped prompt is not cut off.
            EXPECT_GE(table->rectForRowAtIndexPath({0, 0}).height(), header->lblBottom.lock()->frame().maxY());
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<AppointmentSelectionTopCell>(table->cellForRowAtIndexPath({0, 0})));
            // Unlike the workshop header, this one is checked for a fixed height.
            EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 105);
        }
        // Closes this flow before the next kind presents its own from the same home screen.
        home->dismissViewControllerAnimated(false);
    }
}

TEST_F(BookingFlowTest, OfferRowsAreAsTallAsTheirDescriptions) {
    for (const Kind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        auto selection = openSelection(*kind);
        ASSERT_TRUE(selection);
        // This is the model that the list itself holds, so changing it changes what the table
        // shows after a reload. Index 0 of the list is row 1 of the table.
        auto longer = selection->mList[0].objectAs<WorkshopModel>();
        longer->setDetails("Learn to frame, light and edit your pictures in the store's studio with one of our "
                           "specialists, then print them on the spot");
        auto table = selection->tableView.lock();
        // Both steps are needed before measuring: the reload takes up the new text and the layout
        // gives rows and labels their new sizes.
        table->reloadData();
        driver.layout();
        // The second offer has no description, so its row is the baseline the long one is compared
        // with.
        const double shortRow = table->rectForRowAtIndexPath({0, 2}).height();
        const double longRow = table->rectForRowAtIndexPath({0, 1}).height();
        auto row = std::dynamic_pointer_cast<WorkshopSelectionCell>(table->cellForRowAtIndexPath({0, 1}));
        auto details = row->details.lock();
        EXPECT_GT(details->displayedLines().size(), 1u);
        // The frame must hold all displayed lines: three lines, for example, need at least three
        // line heights.
        EXPECT_GE(details->frame().height(),
                  static_cast<double>(details->displayedLines().size()) * details->effectiveFont()->lineHeight());
        EXPECT_GT(longRow, shortRow);
        EXPECT_GE(longRow, details->frame().maxY());
        home->dismissViewControllerAnimated(false);
    }
}

TEST_F(BookingFlowTest, AnEmptyOfferListShowsTheHeaderAlone) {
    // Built straight from the storyboard, past the empty screen and its request, so the controller
    // never receives any offers.
    auto selection = std::dynamic_pointer_cast<BookingSelectionController>(
        ui::Storyboard::storyboardWithName("InStoreWorkshops")->instantiateViewControllerWithIdentifier("WorkshopSelectionController"));
    ASSERT_TRUE(selection);
    home->presentViewController(std::make_shared<ui::NavigationController>(selection), false);
    driver.layout();
    EXPECT_EQ(selection->tableView.lock()->numberOfRowsInSection(0), 1);
}

TEST_F(BookingFlowTest, ASlotReplyWithNothingToBookStillOpensTheSchedule) {
    // The one slot starts at 08:30 and the store time is 9:00, so nothing passes the filter. The
    // store time is text here, where slotsReply sends a number.
    const std::string late = fnd::format(
        R"({"response":{"statuscode":"200","storeCurrentTime":"%lld","scheduleItem":[
            {"date":"12/24/2026","starttime":"08:30 AM","id":"S1"}]}})",
        static_cast<long long>(wallClockMs(kZone, 12, 24, 9, 0)));
    for (const Kind* kind : kKinds) {
        // Both ways to end up without slots: a reply that has no list, and a list whose slot has
        // begun. Either way the status is 200, so the schedule opens with its header row and no
        // alert appears.
        for (const std::string& reply : {std::string(R"({"response":{"statuscode":"200"}})"), late}) {
            SCOPED_TRACE(std::string(kind->label) + " " + reply);
            auto schedule = openSchedule(*kind, reply);
            ASSERT_TRUE(schedule);
            EXPECT_EQ(schedule->tableView.lock()->numberOfRowsInSection(0), 1);
            home->dismissViewControllerAnimated(false);
            advance(1);
        }
    }
}

// The server's message is shown when it has one. An empty message, a missing one and an HTTP
// failure all lead to the same general text.
TEST_F(BookingFlowTest, AFailedSlotRequestShowsItsMessageAndTheScreenStays) {
    const struct {
        Reply reply;
        const char* message;
    } outcomes[] = {
        {Reply::json(R"({"response":{"statuscode":"500","statusmessage":"Calendar closed"}})"), "Calendar closed"},
        {Reply::json(R"({"response":{"statuscode":"500","statusmessage":""}})"), "Unable to process. Please try later."},
        {Reply::json(R"({"response":{"statuscode":"500"}})"), "Unable to process. Please try later."},
        {Reply::withStatus(503), "Unable to process. Please try later."},
    };
    for (const Kind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        auto selection = openSelection(*kind);
        ASSERT_TRUE(selection);
        // One selection screen serves all outcomes, which also shows that a failed request leaves
        // it usable for another attempt.
        for (const auto& outcome : outcomes) {
            SCOPED_TRACE(outcome.message);
            backend.enqueue(kind->command, outcome.reply);
            ASSERT_TRUE(askForSlots(*kind, *selection));
            ASSERT_TRUE(settled());
            EXPECT_EQ(driver.alertTitle(), "");
            EXPECT_EQ(driver.alertMessage(), outcome.message);
            EXPECT_FALSE(topAs<BookingScheduleController>());
            ASSERT_TRUE(driver.pressAlertButton("OK"));
            // A workshop request fails on the details screen, so the test returns to the list
            // before tapping a row again. For appointments the list is still on top.
            if (kind->hasDetails) goBack();
        }
        home->dismissViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(BookingFlowTest, ASecondSlotFailureWhileTheAlertShowsChangesItsMessage) {
    // The appointment flow is used because its list sends the request itself, so a second one can
    // start from the same screen.
    auto selection = std::dynamic_pointer_cast<AppointmentSelectionController>(openSelection(kAppointments));
    ASSERT_TRUE(selection);
    backend.enqueue("getScheduledApointments", Reply::json(R"({"response":{"statuscode":"1","statusmessage":"First"}})"));
    ASSERT_TRUE(askForSlots(kAppointments, *selection));
    ASSERT_TRUE(settled());
    backend.enqueue("getScheduledApointments", Reply::json(R"({"response":{"statuscode":"1","statusmessage":"Second"}})"));
    // The alert still shows, so the handler is called directly instead of tapping through it. Row
    // 2 makes the second request ask for another offer.
    selection->onTouchItem(*std::dynamic_pointer_cast<WorkshopSelectionCell>(
                                selection->tableView.lock()->cellForRowAtIndexPath({0, 2}))->btnTouch.lock());
    // Waits for the new text itself, since an alert is already showing and its mere presence would
    // prove nothing.
    ASSERT_TRUE(runUntil([&] { return driver.alertMessage() == "Second"; }));
    EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    // The selection has moved to the second offer although its request failed.
    EXPECT_EQ(selection->selectedWorkshop->name.str(), "Tablet tips");
}

TEST_F(BookingFlowTest, TheEmailAddressIsTestedAsAWhole) {
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"ana@example.com", true},
        {"a@mail.shop.example.co", true},
        {"ana lee@example.com", true},     // anything may stand before the domain
        {"ana@home@example.com", true},
        {"ana@my-store.org", true},
        {"ana@example", false},            // no dot after the at sign
        {"ana@example.c", false},          // a one-letter last label
        {"ana@example.c0m", false},        // digits in the last label
        {"ana@example.com ", false},       // a trailing blank
        {"@example.com", false},
        {"ana@.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(BookingRegistrationController::checkValidEmail(c.address), c.valid);
    }
}

TEST_F(BookingFlowTest, AnInvalidAddressIsRefusedUntilItIsFixed) {
    // Replaced before the form opens, because the form fills its fields from it. The last name is
    // left out, and the address has no dot after the at sign.
    gInStoreCustomerInfo = fnd::json::parse(R"({"firstname":"Ana","emailid":"ana@example"})");
    auto form = openForm(kWorkshops);
    ASSERT_TRUE(form);
    auto email = form->email.lock();
    EXPECT_EQ(form->lastName.lock()->text(), "") << "a missing name leaves its field empty";
    ASSERT_TRUE(driver.tapText("Review"));
    advance(1);
    // The Review button does accept the tap: it needs an address to be present, and whether the
    // address is valid is tested after the tap.
    EXPECT_EQ(top(), form) << "nothing is pushed";
    EXPECT_EQ(text(form->warning), "Please provide a valid email address");
    EXPECT_EQ(form->warning.lock()->textColor()->red, 1);
    EXPECT_EQ(email->layer()->borderWidth(), 1);
    EXPECT_TRUE(email->isRightViewShown());
    EXPECT_TRUE(backend.requests(kWorkshops.registerCommand).empty());

    ASSERT_TRUE(driver.type(email, ".com"));
    ASSERT_TRUE(driver.tapText("Review"));
    advance(1);
    auto review = topAs<BookingReviewController>();
    ASSERT_TRUE(review);
    // The name is joined with a blank between its parts, and the blank stays when the last name is
    // empty.
    EXPECT_EQ(text(review->lblAtendeName), "Ana ") << "an empty last name";
    EXPECT_EQ(review->registrationData->lastName.str(), "");
    // A passed check takes back all the marks of the refused one: text, colour, border and the
    // view at the right of the field. The form lies under the review and can be inspected there.
    EXPECT_EQ(text(form->warning), "Please fill all the Fields");
    EXPECT_EQ(form->warning.lock()->textColor()->red, 0);
    EXPECT_EQ(email->layer()->borderWidth(), 0);
    EXPECT_FALSE(email->rightView());
}

TEST_F(BookingFlowTest, TheReviewButtonNeedsAFirstNameAndAnAddress) {
    // Without customer data all the fields start empty, so the button's state depends on the edits
    // below alone.
    gInStoreCustomerInfo = {};
    auto form = openForm(kAppointments);
    ASSERT_TRUE(form);
    auto first = form->firstName.lock();
    auto email = form->email.lock();
    auto review = form->btnReview.lock();
    EXPECT_EQ(first->text(), "");
    EXPECT_EQ(email->text(), "");

    // The edits build on one another, so their order matters. "A" alone is not enough, the address
    // enables the button, the last name changes nothing, deleting the "A" disables it again and
    // "B" brings it back.
    const struct {
        ui::TextFieldRef field;
        const char* typed;   // nullptr: one character deleted
        bool enabled;
    } edits[] = {{first, "A", false}, {email, "a@b.co", true}, {form->lastName.lock(), "Lee", true},
                 {first, nullptr, false}, {first, "B", true}};
    for (const auto& edit : edits) {
        if (edit.typed) {
            ASSERT_TRUE(driver.type(edit.field, edit.typed));
        } else {
            // Deleting acts on the field being edited, so the field is tapped first unless it
            // already has the focus.
            if (!edit.field->isEditing()) driver.tap(edit.field);
            ASSERT_TRUE(edit.field->deleteBackward());
        }
        // Set after the edit, so a failure shows the texts that led to the state and not the ones
        // before.
        SCOPED_TRACE(first->text() + "/" + email->text());
        EXPECT_EQ(review->isEnabled(), edit.enabled);
        EXPECT_EQ(review->backgroundColor()->green, edit.enabled ? 0 : 0.714);
    }
}

TEST_F(BookingFlowTest, CancellingTheFormAsksFirst) {
    auto form = openForm(kWorkshops);
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver.tapText("Cancel"));
    EXPECT_EQ(driver.alertTitle(), "Cancel Booking");
    // The alert has a Cancel of its own, which means stay; OK is what gives up the booking.
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
    // Checks both answers on one form: after Cancel the form is still on top and can ask again.
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    advance(1);
    EXPECT_EQ(top(), form);
    ASSERT_TRUE(driver.tapText("Cancel"));
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    advance(1);
    EXPECT_TRUE(flowClosed());
}

TEST_F(BookingFlowTest, AFailedRegistrationCanBeSentAgainOrLeft) {
    for (const Kind* kind : kKinds) {
        SCOPED_TRACE(kind->label);
        auto review = openReview(*kind);
        ASSERT_TRUE(review);
        backend.enqueue(kind->registerCommand,
                        Reply::json(R"({"response":{"statuscode":"500","statusmessage":"Class is full"}})"));
        ASSERT_TRUE(driver.tap(review->btnSubmit.lock()));
        ASSERT_TRUE(settled());
        EXPECT_EQ(driver.alertMessage(), "Class is full");
        // The submit button's tag holds the state of the review. After a failure it marks a
        // booking that can be sent again from the same screen.
        EXPECT_EQ(review->btnSubmit.lock()->tag(), BookingReviewController::kFailed);
        EXPECT_NE(text(review->lblHeader), "Congratulations");

        // Again, with the same booking, while the alert still shows: the second failure only
        // changes its message.
        backend.enqueue(kind->registerCommand, Reply::withStatus(503));
        // Called directly because the alert still shows. The general text here is shorter than the
        // one for slot requests.
        review->onSubmit(*review->btnSubmit.lock());
        ASSERT_TRUE(runUntil([&] { return driver.alertMessage() == "Unable to process."; }));
        EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
        const auto sent = backend.requests(kind->registerCommand);
        // Two requests per kind without clearing in between, since the two flows register under
        // different commands.
        ASSERT_EQ(sent.size(), 2u);
        // The repeat must carry the same booking: a failure may not lose or alter any of the data.
        EXPECT_EQ(InStoreBackend::commandOf(sent[0]), InStoreBackend::commandOf(sent[1]));
        EXPECT_EQ(backend.lastCommand(kind->registerCommand)["scheduleId"].str(), "S2");
        ASSERT_TRUE(driver.pressAlertButton("OK"));

        // Cancel now leaves at once.
        ASSERT_TRUE(driver.tap(review->btnCancel.lock()));
        // After a failed registration there is nothing to give up, so no confirmation appears. A
        // review that has not been sent yet does ask, as
        // ANewReviewCancelledBeforeRegisteringLeavesWithoutSending shows.
        EXPECT_FALSE(driver.hasAlert());
        advance(1);
        EXPECT_TRUE(flowClosed());
    }
}

TEST_F(BookingFlowTest, AFailedCancellationKeepsTheRegistration) {
    const char* withId = R"({"response":{"statuscode":"200","registrantID":"R-1"}})";
    // Three ways for a cancellation to fail: a reply with code 200 but another event status, a
    // failure status, and an HTTP error. The last case also registers without receiving a
    // registrant id.
    const struct {
        const char* label;
        const char* registered;   // the register reply
        bool hasRegistrant;
        Reply cancel;
    } cases[] = {
        {"another event status", withId, true,
         Reply::json(R"({"response":{"statuscode":"200","eventStatus":"WKSP204"}})")},
        {"a failure reply", withId, true, Reply::json(R"({"response":{"statuscode":"500","statusmessage":"Too late"}})")},
        {"no registrant id", R"({"response":{"statuscode":"200"}})", false, Reply::withStatus(503)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto review = openReview(kAppointments);
        ASSERT_TRUE(review);
        backend.enqueue("registerApointment", Reply::json(c.registered));
        ASSERT_TRUE(driver.tap(review->btnSubmit.lock()));
        ASSERT_TRUE(settled());
        ASSERT_EQ(review->btnSubmit.lock()->tag(), BookingReviewController::kRegistered);

        // "Cancel" in the confirmation changes nothing.
        ASSERT_TRUE(driver.tap(review->btnSubmit.lock()));
        ASSERT_TRUE(driver.pressAlertButton("Cancel"));
        EXPECT_TRUE(backend.requests("cancelApointment").empty());

        backend.enqueue("cancelApointment", c.cancel);
        ASSERT_TRUE(driver.tap(review->btnSubmit.lock()));
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        ASSERT_TRUE(settled());
        // The id is left out of the command when the registration reply gave none; it is not sent
        // empty.
        EXPECT_EQ(backend.lastCommand("cancelApointment").contains("registrantId"), c.hasRegistrant);
        EXPECT_EQ(driver.alertTitle(), "Cancel Booking");
        // One text for all three cases: even the server's own "Too late" is not shown, unlike the
        // messages of failed slot requests and registrations.
        EXPECT_EQ(driver.alertMessage(), "Can not cancel the workshop. Please try again later.");
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        EXPECT_FALSE(flowClosed());
        // The buttons keep their registered roles, so the user can try the cancellation again or
        // leave with Done.
        EXPECT_EQ(review->btnSubmit.lock()->currentTitle(), "Cancel Enrollment");
        EXPECT_EQ(review->btnCancel.lock()->currentTitle(), "Done");

        // Done leaves the flow, the registration kept.
        ASSERT_TRUE(driver.tap(review->btnCancel.lock()));
        advance(1);
        EXPECT_TRUE(flowClosed());
        // The cases share one cancel command. Without clearing, the check that the dismissed
        // confirmation sent nothing would find the request of the case before.
        backend.clearRequests();
    }
}

TEST_F(BookingFlowTest, ANewReviewCancelledBeforeRegisteringLeavesWithoutSending) {
    auto review = openReview(kWorkshops);
    ASSERT_TRUE(review);
    ASSERT_TRUE(driver.tap(review->btnCancel.lock()));
    // Confirming ends the flow without a request, because nothing has been registered that would
    // need cancelling.
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    advance(1);
    EXPECT_TRUE(flowClosed());
    EXPECT_TRUE(backend.requests("registerWorkshop").empty());
    EXPECT_TRUE(backend.requests("cancelWorkshop").empty());
}

TEST_F(BookingFlowTest, TheAppointmentCheckBoxTogglesButSmsStaysOff) {
    auto review = std::dynamic_pointer_cast<AppointmentReviewController>(openReview(kAppointments));
    ASSERT_TRUE(review);
    auto box = review->btnCheckBox.lock();
    EXPECT_EQ(box->layer()->borderWidth(), 1);
    ASSERT_TRUE(driver.tap(box));
    // The tag and the image change together: 1 with an image when checked, 0 without one when not.
    EXPECT_EQ(box->tag(), 1);
    EXPECT_TRUE(box->imageForState(ui::ControlStateBits::Normal));
    ASSERT_TRUE(driver.tap(box));
    EXPECT_EQ(box->tag(), 0);
    EXPECT_FALSE(box->imageForState(ui::ControlStateBits::Normal));

    // The third tap leaves the box checked, so the "N" below is sent in spite of it and not
    // because the box is off.
    ASSERT_TRUE(driver.tap(box));
    ASSERT_TRUE(driver.tap(review->btnSubmit.lock()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend.lastCommand("registerApointment")["smsNotification"].str(), "N");
}

TEST_F(BookingFlowTest, ALateSlotReplyDoesNotFillAnotherWorkshopsSchedule) {
    auto selection = openSelection(kWorkshops);
    ASSERT_TRUE(selection);
    // Both slot requests are held open, so the test decides when each is answered. They are queued
    // after the selection has opened, or the offer request would take the first.
    backend.enqueue("getScheduledWorkshops", Reply::neverAnswers());
    backend.enqueue("getScheduledWorkshops", Reply::neverAnswers());
    ASSERT_TRUE(askForSlots(kWorkshops, *selection, 1));
    ASSERT_TRUE(backend.waitForHeld(1));
    // Leaves the first workshop's details while their request is still pending, which is what
    // makes its reply late.
    goBack();
    ASSERT_TRUE(askForSlots(kWorkshops, *selection, 2));
    auto tablet = topAs<WorkshopDetailsController>();
    ASSERT_TRUE(tablet);
    EXPECT_EQ(tablet->selectedWorkshop->name.str(), "Tablet tips");
    ASSERT_TRUE(backend.waitForHeld(2));

    // The photo workshop's slots arrive first.
    ASSERT_TRUE(backend.answerHeld(0, Reply::json(slotsReply())));
    // Waits for the notification and not for the indicator, which has to stay for the tablet
    // workshop's own request. It also proves that the late reply was processed before the checks
    // that nothing changed.
    ASSERT_TRUE(runUntil([&] { return !postedNotifications("NOTIFICATION_WORKSHOP_LIST_SUCCESS").empty(); }));
    advance(1);
    EXPECT_EQ(top(), tablet) << "they open no schedule here";
    EXPECT_TRUE(driver.find<CustomActivityIndicatorView>()) << "the tablet workshop still waits for its own";
    EXPECT_EQ(tablet->selectedWorkshop->mScheduleList.count(), 0u);

    ASSERT_TRUE(backend.answerHeld(0, Reply::json(R"({"response":{"statuscode":"200"}})")));
    ASSERT_TRUE(settled());
    auto schedule = topAs<BookingScheduleController>();
    ASSERT_TRUE(schedule);
    // The schedule shows the very workshop object chosen in the details, so the slots of one
    // cannot appear under the title of another.
    EXPECT_EQ(schedule->workshop, tablet->selectedWorkshop);
    EXPECT_EQ(schedule->tableView.lock()->numberOfRowsInSection(0), 1);
}

TEST_F(BookingFlowTest, ALateRegistrationDoesNotCongratulateANewReview) {
    auto first = openReview(kWorkshops);
    ASSERT_TRUE(first);
    backend.enqueue("registerWorkshop", Reply::neverAnswers());
    ASSERT_TRUE(driver.tap(first->btnSubmit.lock()));
    ASSERT_TRUE(backend.waitForHeld(1));
    // The weak pointer tells whether the review is gone. The test's own strong pointer has to be
    // released first, or it would keep the screen alive.
    std::weak_ptr<BookingReviewController> earlier = first;
    first.reset();
    goBack();
    // A pending request must not keep its screen alive after the user has left it.
    EXPECT_TRUE(earlier.expired());

    // Going back has uncovered the form, so Review opens a new screen for the same booking while
    // the first registration is still unanswered.
    ASSERT_TRUE(driver.tapText("Review"));
    advance(1);
    auto again = topAs<BookingReviewController>();
    ASSERT_TRUE(again);
    ASSERT_TRUE(backend.answerHeld(0, Reply::json(R"({"response":{"statuscode":"200","registrantID":"R-9"}})")));
    // The success is announced to whoever listens, so the new review must tell that it has sent
    // nothing itself. It stays in its new state and keeps its header.
    ASSERT_TRUE(runUntil([&] { return !postedNotifications("NOTIFICATION_WORKSHOP_REGISTRATION_SUCCESS").empty(); }));
    advance(1);
    EXPECT_NE(text(again->lblHeader), "Congratulations");
    EXPECT_EQ(again->btnSubmit.lock()->tag(), BookingReviewController::kNew);
}

}  // namespace
