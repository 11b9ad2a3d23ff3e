// The roots of the booking flows: the booked lists with their rows, heights and check-in rule, the
// summary a booked row opens, the empty screens, and a new booking started from either (the
// selection pushed, or the screen's failure text) against the loopback backend.
#include "booking/AppointmentCells.h"
#include "booking/BookingSelectionController.h"
#include "booking/InStoreAppointmentsController.h"
#include "booking/InStoreWorkshopsViewController.h"
#include "booking/NoBookingController.h"
#include "booking/WorkshopModel.h"
#include "booking/WorkshopSummaryController.h"

#include "instore/InStoreVisit.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Json.h"

#include "tests/booking/BookingScreensTest.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::InStoreBackend;
using testsupport::Reply;

// The three items cover the forms of the check-in flag: "N" gives the in-progress cell, a
// lower-case "y" the checked-in cell, and a missing flag counts as checked in too.
constexpr const char* kBooked = R"([
    {"aptname":"Photo basics","aptdate":"06/14/2026","starttime":"9:00 AM","endtime":"9:45 AM","ischeckedin":"N"},
    {"aptname":"Video editing","aptdate":"06/15/2026","starttime":"11:00 AM","endtime":"12:00 PM","ischeckedin":"y"},
    {"aptname":"Setup help","aptdate":"06/16/2026","starttime":"10:00 AM","endtime":"10:30 AM"}])";

// The second offer has no description and neither has a schedule, so the tests can tell a missing
// value from an empty one. The address parts are joined to "9 Elm Rd, Lakeside, OR 97000".
constexpr const char* kOffers = R"({"response":{"statuscode":"200","location":[{"address":"9 Elm Rd",
    "city":"Lakeside","state":"OR","zip":"97000","event":{"eventDetails":[
    {"name":"Photo basics","categoryName":"Photo","description":"Take better pictures","id":"W1","categoryId":"C1"},
    {"name":"Tablet tips","categoryName":"Tablets","id":"W2","categoryId":"C2"}]}}]}})";

// The two kinds, as the card opens them.
struct Kind {
    const char* label;
    const char* storyboard;
    const char* listIdentifier;
    const char* emptyIdentifier;
    // Serves both as the key under which the backend queues its replies and as the cmd value
    // expected in the request, so it must match what the screens send letter for letter.
    const char* command;
    const char* checkedInCell;
    const char* inProgressCell;
    const char* actionCell;
    const char* actionTitle;
    const char* summaryTitle;   // for a list titled "My bookings"
};
const Kind kWorkshops{"workshops", "InStoreWorkshops", "Workshops", "NoWorkshops", "getScheduledWorkshops",
                      "WorkshopCheckedCell", "WorkshopInProgressCell", "WorkshopViewOtherCell", "View other workshops",
                      "My bookings"};
// The summary of a booked appointment is titled "Appointments" even though its list is titled "My
// bookings"; a workshop's summary takes over the title of the list.
const Kind kAppointments{"appointments", "Appointments", "AppointmentsController", "NoAppointmentsController",
                         "getScheduledApointments", "ApptCheckedCell", "ApptProgressCell", "MakeAnotherApptCell",
                         "Make another appointment", "Appointments"};

class BookingRootsTest : public BookingScreensTest {
protected:
    void SetUp() override {
        BookingScreensTest::SetUp();
        // Booked items carry no address, so the location shown in their rows and summaries is
        // built from this store: "1 Main St, Springfield, IL 62701".
        gInStoreStore = fnd::json::parse(R"({"storeid":"1234","address":"1 Main St","city":"Springfield",
                                             "state":"IL","zip":"62701"})");
    }

    // Presents the screen in a new navigation stack over the home, as the card does.
    template <class T>
    std::shared_ptr<T> open(const Kind& kind, const char* identifier, const std::function<void(T&)>& configure) {
        // The cast gives null when the storyboard builds another class than the test expects. The
        // failure is then recorded and null returned, so callers should assert the result before
        // using it.
        auto screen = std::dynamic_pointer_cast<T>(
            ui::Storyboard::storyboardWithName(kind.storyboard)->instantiateViewControllerWithIdentifier(identifier));
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        // The screen gets its data before it is presented, so its title, rows and button are known
        // by the time the view is built and laid out.
        configure(*screen);
        home->presentViewController(std::make_shared<ui::NavigationController>(screen), false);
        driver.layout();
        return screen;
    }
    std::shared_ptr<BookedListController> openList(const Kind& kind, const char* items, const std::string& title = "My bookings") {
        return open<BookedListController>(kind, kind.listIdentifier, [&](BookedListController& list) {
            list.setDisplayTitle(title);
            // Only one of the two casts succeeds, depending on the class the storyboard made for
            // this kind, so a single helper fills both lists.
            if (auto w = dynamic_cast<InStoreWorkshopsViewController*>(&list)) w->setWorkshopList(fnd::json::parse(items));
            if (auto a = dynamic_cast<InStoreAppointmentsController*>(&list)) a->setAppointmentList(fnd::json::parse(items));
        });
    }
    // Passing std::nullopt leaves the button without a label, which hides it. An omitted argument
    // gives "Book now", the text startBooking() looks for.
    std::shared_ptr<NoBookingController> openEmpty(const Kind& kind, std::optional<std::string> button = "Book now") {
        return open<NoBookingController>(kind, kind.emptyIdentifier, [&](NoBookingController& empty) {
            empty.setTitleText("Workshops and classes");
            empty.setSubtitleText("Learn more about your device");
            empty.setBtnLevel(button);
        });
    }

    // The cell of a row, scrolled into view.
    static ui::TableViewCellRef cellAt(BookedListController& list, long row) {
        auto table = list.tableView.lock();
        // The table has a cell only for rows on screen. With kBooked the first three rows already
        // take 165 + 148 + 188 = 501 of the window's 568 points, so the action row, which starts
        // at 689, cannot be reached without scrolling.
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
        return table->cellForRowAtIndexPath({0, row});
    }
    // Opens a root and taps its button that starts a new booking: the empty screen's, or the
    // booked list's action row. Null when there was nothing to tap.
    std::shared_ptr<BookingRootController> startBooking(const Kind& kind, bool fromEmptyScreen) {
        if (fromEmptyScreen) {
            auto empty = openEmpty(kind);
            return driver.tapText("Book now") ? empty : nullptr;
        }
        auto list = openList(kind, kBooked);
        // The action row is the last one, index 4 of 5 with kBooked. The cell itself is not needed
        // here; the call scrolls the row into view so that tapText() can find its title.
        cellAt(*list, list->tableView.lock()->numberOfRowsInSection(0) - 1);
        return driver.tapText(kind.actionTitle) ? list : nullptr;
    }
    std::shared_ptr<ui::ViewController> top(const ui::ViewController& screen) const {
        // The screen must still be in its navigation stack, so call this before the flow is
        // dismissed. A result equal to the screen itself means that nothing was pushed on it.
        return screen.navigationController()->topViewController();
    }
    // Waits until the fetch has ended: the overlay is gone.
    bool fetchEnded() {
        // This is true at once when no overlay is up, so it says something only after a booking
        // was started. It tells that the fetch ended, not whether it succeeded.
        return runUntil([&] { return !driver.find<CustomActivityIndicatorView>(); });
    }

};

TEST_F(BookingRootsTest, BookedListsShowTheCountEachItemByItsCheckInAndTheActionRow) {
    for (const Kind* kind : {&kWorkshops, &kAppointments}) {
        SCOPED_TRACE(kind->label);
        auto list = openList(*kind, kBooked);
        ASSERT_TRUE(list);
        auto table = list->tableView.lock();
        // A list has two rows more than it has items, the header and the action row, so three
        // items give five.
        ASSERT_EQ(table->numberOfRowsInSection(0), 5);
        // Expected cells from top to bottom. The in-progress cell is 148 high and the checked-in
        // one 188, so the height must follow the same check-in rule as the choice of cell.
        const struct {
            const char* identifier;
            double height;
        } rows[] = {{"TopCell", 165}, {kind->inProgressCell, 148}, {kind->checkedInCell, 188},
                    {kind->checkedInCell, 188}, {kind->actionCell, 76}};
        for (long r = 0; r < 5; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(table->rectForRowAtIndexPath({0, r}).height(), rows[r].height);
            ui::TableViewCellRef cell = cellAt(*list, r);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->reuseIdentifier(), rows[r].identifier);
        }
        auto top = std::dynamic_pointer_cast<AppointmentTopCell>(cellAt(*list, 0));
        // The header counts the booked items only, not the header or the action row.
        EXPECT_EQ(top->appointmentCount.lock()->text(), "3");

        auto item = std::dynamic_pointer_cast<AppointmentCell>(cellAt(*list, 2));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->name.lock()->text(), "Video editing");
        EXPECT_EQ(item->date.lock()->text(), "06/15/2026");
        EXPECT_EQ(item->time.lock()->text(), "11:00 AM - 12:00 PM");
        EXPECT_EQ(item->location.lock()->text(), "1 Main St, Springfield, IL 62701");
        EXPECT_EQ(item->box.lock()->layer()->borderWidth(), 1);
        // The button carries its row number, 2 for the second item, since the header is row 0. A
        // tap has to be traced back from this to the right item.
        EXPECT_EQ(item->btnTouch.lock()->tag(), 2);
        EXPECT_EQ(item->checkStatus.lock()->text(), "Checked in");

        // The bar is the in-store red, opaque, under the card's title.
        const ui::NavigationBarRef& bar = list->navigationController()->navigationBar();
        EXPECT_FALSE(bar->isTranslucent());
        EXPECT_EQ(bar->barTintColor()->red, 0.929);
        EXPECT_EQ(list->navigationItem()->title(), "My bookings");
        // The home can present one flow at a time, so this one is closed before the next kind is
        // opened.
        home->dismissViewControllerAnimated(false);
    }
}

// No items still gives 0 + 2 rows, so a new booking can be started from an empty list, and the
// header says "0" rather than nothing.
TEST_F(BookingRootsTest, AnEmptyBookedListHasTheHeaderWithNoneAndTheActionRow) {
    auto list = openList(kAppointments, "[]");
    auto table = list->tableView.lock();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<AppointmentTopCell>(cellAt(*list, 0))->appointmentCount.lock()->text(), "0");
    EXPECT_EQ(cellAt(*list, 1)->reuseIdentifier(), "MakeAnotherApptCell");
}

TEST_F(BookingRootsTest, ABookedRowOpensItsSummaryWithTheVisitsCustomer) {
    for (const Kind* kind : {&kWorkshops, &kAppointments}) {
        SCOPED_TRACE(kind->label);
        auto list = openList(*kind, kBooked);
        // Row 3 is the third item, "Setup help". Taking the last item rather than the first would
        // show up a summary that is off by one from the header row.
        auto row = std::dynamic_pointer_cast<AppointmentCell>(cellAt(*list, 3));
        ASSERT_TRUE(row);
        ASSERT_TRUE(driver.tap(row->btnTouch.lock()));
        // Lets the push finish before the top of the stack is read.
        advance(1);
        auto summary = std::dynamic_pointer_cast<WorkshopSummaryController>(top(*list));
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->displayTitle, kind->summaryTitle);
        EXPECT_EQ(summary->lblTitle.lock()->text(), "Setup help");
        EXPECT_EQ(summary->lblDate.lock()->text(), "06/16/2026");
        EXPECT_EQ(summary->lblTime.lock()->text(), "10:00 AM - 10:30 AM");
        EXPECT_EQ(summary->lblLocation.lock()->text(), "1 Main St, Springfield, IL 62701");
        // Name and email come from the visit's customer and the number from the device's carrier
        // token, both set by the base fixture; the booked item holds none of them.
        EXPECT_EQ(summary->lblAtendee.lock()->text(), "Ana Lee");
        EXPECT_EQ(summary->lblMdn.lock()->text(), "5550001111");
        EXPECT_EQ(summary->lblEmail.lock()->text(), "ana@example.com");
        // A booked item is no registration of this flow: it has no server identifiers.
        const RegistrationData& record = *summary->registrationData;
        EXPECT_TRUE(record.scheduleId.isAbsent());
        EXPECT_TRUE(record.registrationId.isAbsent());
        EXPECT_TRUE(record.eventMDN.isAbsent());
        home->dismissViewControllerAnimated(false);
    }
}

TEST_F(BookingRootsTest, TheSummaryLeavesOutWhatTheRecordLacks) {
    // Both globals are replaced before the list opens, because the row and its summary are built
    // from them. Each missing part must take its separator along: no end time gives "9:00 AM"
    // without a dash, and no city or zip gives "1 Main St, IL".
    gInStoreCustomerInfo = fnd::json::parse(R"({"firstname":"Ana"})");
    gInStoreStore = fnd::json::parse(R"({"address":"1 Main St","state":"IL"})");
    auto list = openList(kWorkshops, R"([{"aptname":"Photo basics","starttime":"9:00 AM"}])");
    ASSERT_TRUE(driver.tap(std::dynamic_pointer_cast<AppointmentCell>(cellAt(*list, 1))->btnTouch.lock()));
    advance(1);
    auto summary = std::dynamic_pointer_cast<WorkshopSummaryController>(top(*list));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->lblTime.lock()->text(), "9:00 AM");
    EXPECT_EQ(summary->lblAtendee.lock()->text(), "Ana");
    EXPECT_EQ(summary->lblLocation.lock()->text(), "1 Main St, IL");
    EXPECT_EQ(summary->lblEmail.lock()->text(), "");
    // The label joins what there is, but the record keeps the missing last name absent instead of
    // turning it into empty text.
    EXPECT_TRUE(summary->registrationData->lastName.isAbsent());
}

TEST_F(BookingRootsTest, EmptyScreensShowTheCardsTextsAndHideAButtonWithoutALabel) {
    for (const Kind* kind : {&kWorkshops, &kAppointments}) {
        SCOPED_TRACE(kind->label);
        auto empty = openEmpty(*kind);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(driver.isShowing("Workshops and classes"));
        EXPECT_TRUE(driver.isShowing("Learn more about your device"));
        EXPECT_TRUE(driver.isShowing("Book now"));
        EXPECT_EQ(empty->title(), "Workshops and classes");
        home->dismissViewControllerAnimated(false);

        auto noButton = openEmpty(*kind, std::nullopt);
        // The button stays in the view, hidden, so the test can still reach it and show that a tap
        // on it does nothing.
        EXPECT_TRUE(noButton->btnAttend.lock()->isHidden());
        EXPECT_FALSE(driver.tap(noButton->btnAttend.lock()));
        // Nothing in this test starts a booking, so any request here would mean that opening the
        // screen, or tapping the hidden button, had sent one.
        EXPECT_TRUE(backend.requests().empty());
        home->dismissViewControllerAnimated(false);
    }
}

TEST_F(BookingRootsTest, ANewBookingPushesTheSelectionWithTheOffersOfTheReply) {
    struct Case {
        const Kind* kind;
        bool fromEmptyScreen;
    } cases[] = {{&kWorkshops, false}, {&kWorkshops, true}, {&kAppointments, false}, {&kAppointments, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind->label) + (c.fromEmptyScreen ? " empty" : " list"));
        // The reply is queued before the tap, since the tap sends the request.
        backend.enqueue(c.kind->command, Reply::json(kOffers));
        std::shared_ptr<BookingRootController> root = startBooking(*c.kind, c.fromEmptyScreen);
        ASSERT_TRUE(root);
        // Checked straight after the tap, before anything waits, because the overlay disappears
        // once the reply has been handled.
        EXPECT_TRUE(driver.find<CustomActivityIndicatorView>()) << "the screen is covered while the list is fetched";
        ASSERT_TRUE(fetchEnded());
        advance(1);

        auto selection = std::dynamic_pointer_cast<BookingSelectionController>(top(*root));
        ASSERT_TRUE(selection);
        EXPECT_EQ(selection->storeLocation, "9 Elm Rd, Lakeside, OR 97000");
        // The selection takes over the title of the screen that opened it, so the two roots give
        // different titles for the same reply.
        EXPECT_EQ(selection->displayTitle, c.fromEmptyScreen ? "Workshops and classes" : "My bookings");
        ASSERT_EQ(selection->mList.count(), 2u);
        auto first = selection->mList[0].objectAs<WorkshopModel>();
        auto second = selection->mList[1].objectAs<WorkshopModel>();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->name.str(), "Photo basics");
        EXPECT_EQ(first->categoryName.str(), "Photo");
        EXPECT_EQ(first->details.str(), "Take better pictures");
        EXPECT_EQ(first->id.str(), "W1");
        EXPECT_EQ(first->categoryId.str(), "C1");
        EXPECT_EQ(first->mScheduleList.count(), 0u);
        EXPECT_TRUE(second->details.isAbsent()) << "a missing description stays missing";
        EXPECT_EQ(backend.lastCommand(c.kind->command)["cmd"].str(), c.kind->command);
        // The key has to be left out of this request altogether; the check is for its presence,
        // not for its value.
        EXPECT_FALSE(backend.lastCommand(c.kind->command).contains("scheduleListOnly"));
        home->dismissViewControllerAnimated(false);
    }
}

TEST_F(BookingRootsTest, AFailedFetchUncoversTheScreenAndShowsItsText) {
    // WKSP301 is a code, not a text for the customer, so it is turned into a sentence. Only the
    // workshop list words it for workshops; the empty screen of the same kind says "appointments",
    // as both appointment roots do.
    const char* noSchedule = R"({"response":{"statuscode":"500","statusmessage":"WKSP301"}})";
    // Other failure messages are shown as the server sent them, such as "Store closed". An empty
    // message, an HTTP error and a success without a location fall back to "Unable to process."
    // The last case shows that WKSP301 is translated only under a failing status: with "200" it
    // gets the general text.
    struct Case {
        const Kind* kind;
        bool fromEmptyScreen;
        Reply reply;
        const char* message;
    } cases[] = {
        {&kWorkshops, false, Reply::json(noSchedule), "No scheduled workshops found for this store."},
        {&kWorkshops, true, Reply::json(noSchedule), "No scheduled appointments found for this store."},
        {&kAppointments, false, Reply::json(noSchedule), "No scheduled appointments found for this store."},
        {&kAppointments, true, Reply::json(noSchedule), "No scheduled appointments found for this store."},
        {&kWorkshops, false, Reply::json(R"({"response":{"statuscode":"500","statusmessage":"Store closed"}})"),
         "Store closed"},
        {&kAppointments, true, Reply::json(R"({"response":{"statuscode":"500","statusmessage":""}})"),
         "Unable to process."},
        {&kWorkshops, true, Reply::withStatus(503), "Unable to process."},
        // A success with no location to book at is a failure too, not a screen left covered.
        {&kAppointments, false, Reply::json(R"({"response":{"statuscode":"200","location":[]}})"), "Unable to process."},
        {&kWorkshops, true, Reply::json(R"({"response":{"statuscode":"200","statusmessage":"OK"}})"),
         "Unable to process."},
        {&kWorkshops, false, Reply::json(R"({"response":{"statuscode":"200","statusmessage":"WKSP301"}})"),
         "Unable to process."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        backend.enqueue(c.kind->command, c.reply);
        std::shared_ptr<BookingRootController> root = startBooking(*c.kind, c.fromEmptyScreen);
        ASSERT_TRUE(root);
        ASSERT_TRUE(fetchEnded());
        // Asked once and without waiting, so the alert must already be up when the overlay is
        // gone.
        ASSERT_TRUE(driver.hasAlert());
        EXPECT_EQ(driver.alertTitle(), "");
        EXPECT_EQ(driver.alertMessage(), c.message);
        EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"OK"});
        EXPECT_EQ(top(*root), root) << "nothing is pushed";
        // The alert has to be closed in each round, or the next case would find this one still
        // showing and read the wrong message.
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        EXPECT_FALSE(driver.hasAlert());
        home->dismissViewControllerAnimated(false);
    }
}

TEST_F(BookingRootsTest, ASecondFailureWhileTheAlertShowsChangesItsMessage) {
    auto empty = openEmpty(kWorkshops);
    backend.enqueue("getScheduledWorkshops", Reply::json(R"({"response":{"statuscode":"1","statusmessage":"First"}})"));
    // Called directly, because the second booking below has to start while the first alert is
    // still up.
    empty->startNewBooking();
    ASSERT_TRUE(fetchEnded());
    backend.enqueue("getScheduledWorkshops", Reply::json(R"({"response":{"statuscode":"1","statusmessage":"Second"}})"));
    empty->startNewBooking();
    // An alert is already showing, so its presence proves nothing about the second reply. The wait
    // is for the new message, and the count after it shows that no second alert was stacked on
    // top.
    ASSERT_TRUE(runUntil([&] { return driver.alertMessage() == "Second"; }));
    EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    EXPECT_TRUE(driver.pressAlertButton("OK"));
}

TEST_F(BookingRootsTest, ALateReplyToAClosedFlowIsLeftAlone) {
    backend.reply("getScheduledWorkshops", Reply::neverAnswers());
    // Only a weak reference is kept, so that the test itself does not hold the screen alive. Once
    // the flow is closed, expired() then tells whether the running request still does.
    std::weak_ptr<NoBookingController> closed = openEmpty(kWorkshops);
    ASSERT_TRUE(driver.tapText("Book now"));
    // The request must have reached the backend before the flow is closed, otherwise there would
    // be no late reply to deliver.
    ASSERT_TRUE(backend.waitForHeld(1));
    closed.lock()->close();
    advance(1);
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_TRUE(closed.expired()) << "a closed flow is freed, its request still running";

    auto reopened = openEmpty(kWorkshops);
    // Answers the closed screen's request with valid offers, which would push a selection if the
    // new screen took the reply for its own.
    ASSERT_TRUE(backend.answerHeld(0, Reply::json(kOffers)));
    // The notification shows that the late reply was received and processed. Without this wait the
    // checks below could pass simply because nothing had arrived yet.
    ASSERT_TRUE(runUntil([&] { return !postedNotifications("NOTIFICATION_WORKSHOP_SUCCESS").empty(); }));
    advance(1);
    EXPECT_EQ(top(*reopened), reopened) << "the new flow did not ask, and pushes nothing";
    EXPECT_FALSE(driver.hasAlert());
}

}  // namespace
