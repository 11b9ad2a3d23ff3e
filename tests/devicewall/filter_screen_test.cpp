// The filter screen, opened from a tab page's filter button: the one-open-group accordion, ticks,
// apply and clear with their timed confirmation, and what the tab page shows afterwards.
#include "tests/devicewall/DeviceWallTest.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace {

using namespace devicewalltest;

// Opens the filter screen from a tab page, works it by row taps and its buttons, and reads the
// result back from the table, the global filter set and the tiles. The fixture stores a
// configuration with two filter groups, then opens a wall whose first tab holds one device of each
// brand. Ticks reach the tab page through apply; close drops them, and clear removes the active
// set. Apply and clear show a confirmation that must run out before the wall is free again, so
// press() advances the time for the tests.
fnd::Value branded(const std::string& id, const char* brand) {
    return device(id, "", {}, fnd::Value::array({fnd::Value::dictionary(
                                  {{"filterby", "brand"}, {"subitems", fnd::Value::array({brand})}})}));
}

class FilterScreenTest : public DeviceWallTest {
protected:
    void SetUp() override {
        DeviceWallTest::SetUp();
        fnd::Value store = config(2);
        // An option has a label to show and a value to match, and the two may differ: "64 GB"
        // appears in the table while "64GB" is what a device would have to list.
        auto group = [](const char* by, std::vector<std::pair<const char*, const char*>> options) {
            fnd::Value subitems = fnd::Value::array();
            for (auto& [label, value] : options)
                subitems.append(fnd::Value::dictionary({{"label", label}, {"values", fnd::Value::array({value})}}));
            return fnd::Value::dictionary({{"filterby", by}, {"subitems", subitems}});
        };
        store.set("devicewallfilters",
                  fnd::Value::dictionary({{"required", fnd::Value::array({group("brand", {{"Nova", "Nova"}, {"Zeta", "Zeta"}}),
                                                                         group("memory", {{"64 GB", "64GB"}})})}}));
        // Stored before the wall opens, so the filter groups are in place for every screen the
        // tests open.
        storeConfig(store);
        wall = openWall();
        list = chooseAccount(*wall, 0, {branded("nova", "Nova"), branded("zeta", "Zeta")});
    }

    // Each call taps the page's button again and returns the screen then on top, or null if
    // something else was presented. The layout pass makes the table's rows available to rows().
    std::shared_ptr<DeviceWallFilterViewController> openFilters() {
        auto page = pageOf(*list);
        EXPECT_TRUE(driver.tap(page->filterBtn.lock()));
        advance(ui::ViewController::kTransitionDuration);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(wall->presentedViewController());
        auto screen = nav ? std::dynamic_pointer_cast<DeviceWallFilterViewController>(nav->topViewController()) : nullptr;
        if (screen) driver.layout();
        return screen;
    }
    // The row is a position in the table as it stands now, with the options of an open group
    // counted in, so the same group can need a different number from one tap to the next.
    void tapRow(DeviceWallFilterViewController& screen, long row) {
        screen.expanableTableView->simulateTapOnRow({0, row});
        driver.layout();
    }
    // The texts of the table's rows, ticked options marked with "*".
    static std::vector<std::string> rows(DeviceWallFilterViewController& screen) {
        std::vector<std::string> out;
        for (auto& cell : screen.expanableTableView->visibleCells()) {
            if (auto parent = std::dynamic_pointer_cast<ParentCell>(cell)) {
                // An open group is recognised by its up arrow, which is also how a tap on a header
                // is seen to have worked.
                const bool up = parent->arrow.lock()->image() == ui::Image::named(AccordionTableViewController::kArrowUp);
                out.push_back(parent->lblTitle.lock()->text() + (up ? " ^" : ""));
            } else if (auto child = std::dynamic_pointer_cast<ChildCell>(cell)) {
                // A tick is the check box being visible; an option without a tick has it hidden.
                out.push_back(child->lblTitle.lock()->text() + (child->checkBox.lock()->isHidden() ? "" : "*"));
            }
        }
        return out;
    }
    std::vector<std::string> shownIds() {
        std::vector<std::string> ids;
        for (auto& tile : tilesOf(*list)) ids.push_back(tile->productId);
        return ids;
    }
    // Presses a button of the screen and lets the confirmation run out.
    std::string press(DeviceWallFilterViewController& screen, void (DeviceWallFilterViewController::*action)(ui::Button&)) {
        // The action is called directly with a throwaway button, which just fills the sender
        // parameter.
        ui::Button sender;
        (screen.*action)(sender);
        // The alert is taken before any time passes, since it goes away with the confirmation.
        auto alert = screen.alertController;
        const std::string message = alert ? alert->message() : "";
        // Stops a hundredth of a second short, to show that the screen does not close early; the
        // next advance completes the time.
        advance(DeviceWallFilterViewController::kConfirmationSeconds - 0.01);
        EXPECT_TRUE(wall->presentedViewController()) << "still up before the second has passed";
        advance(0.01);
        advance(ui::ViewController::kTransitionDuration);
        // A second transition length follows the first before the wall is expected to have nothing
        // presented.
        advance(ui::ViewController::kTransitionDuration);
        driver.layout();
        EXPECT_FALSE(wall->presentedViewController());
        return message;
    }

    std::shared_ptr<DeviceWallSplitViewController> wall;
    std::shared_ptr<DeviceWallDevicesViewController> list;
};

TEST_F(FilterScreenTest, AtMostOneGroupIsOpen) {
    auto screen = openFilters();
    ASSERT_TRUE(screen);
    using Rows = std::vector<std::string>;
    EXPECT_EQ(rows(*screen), (Rows{"BRAND", "MEMORY"}));
    tapRow(*screen, 0);
    EXPECT_EQ(rows(*screen), (Rows{"BRAND ^", "Nova", "Zeta", "MEMORY"}));
    // With BRAND open the rows are BRAND 0, Nova 1, Zeta 2 and MEMORY 3. Opening MEMORY also
    // removes the two options above it, so its header moves up to row 1.
    tapRow(*screen, 3);   // the group below the open one
    // This counts groups and not rows: MEMORY was tapped at row 3 but is group 1.
    EXPECT_EQ(screen->currentExpandedIndex, 1);
    EXPECT_EQ(rows(*screen), (Rows{"BRAND", "MEMORY ^", "64 GB"}));
    tapRow(*screen, 0);   // the group above the open one
    EXPECT_EQ(rows(*screen), (Rows{"BRAND ^", "Nova", "Zeta", "MEMORY"}));
    tapRow(*screen, 0);
    // The value -1 stands for no open group, reached by tapping the open group's own header.
    EXPECT_EQ(screen->currentExpandedIndex, -1);
    EXPECT_EQ(rows(*screen), (Rows{"BRAND", "MEMORY"}));
}

TEST_F(FilterScreenTest, ApplyClearAndCloseThroughTheScreen) {
    using Ids = std::vector<std::string>;
    using Rows = std::vector<std::string>;
    EXPECT_EQ(shownIds(), (Ids{"nova", "zeta"}));

    // Nothing ticked: applied, but no filter is active.
    auto screen = openFilters();
    ASSERT_TRUE(screen);
    EXPECT_EQ(press(*screen, &DeviceWallFilterViewController::applyFilter), "Filters have been applied");
    // Applying with no ticks must not leave a set that counts as active, or the page button would
    // go on offering to clear filters.
    EXPECT_FALSE(DeviceWallFilterViewController::hasActiveFilters());
    EXPECT_EQ(shownIds(), (Ids{"nova", "zeta"}));

    screen = openFilters();
    tapRow(*screen, 0);
    tapRow(*screen, 2);   // Zeta
    EXPECT_EQ(rows(*screen), (Rows{"BRAND ^", "Nova", "Zeta*", "MEMORY"}));
    EXPECT_EQ(press(*screen, &DeviceWallFilterViewController::applyFilter), "Filters have been applied");
    EXPECT_EQ(gDeviceWallFilters.keys(), std::vector<std::string>{"brand"});
    EXPECT_EQ(list->dictionaryFilters.keys(), std::vector<std::string>{"brand"});
    EXPECT_FALSE(list->dictionaryFilters.sameAs(gDeviceWallFilters)) << "the list gets a copy";
    // The nova device lists "Nova" under brand, which the ticked "Zeta" does not match, so its
    // tile goes away.
    EXPECT_EQ(shownIds(), (Ids{"zeta"}));

    // New ticks without apply are lost.
    screen = openFilters();
    // A reopened screen starts with its groups closed, so the header is tapped first; the applied
    // tick must then still be there.
    tapRow(*screen, 0);
    EXPECT_EQ(rows(*screen), (Rows{"BRAND ^", "Nova", "Zeta*", "MEMORY"}));
    // Row 1 is Nova, ticked here but never applied.
    tapRow(*screen, 1);
    ui::Button sender;
    screen->close(sender);
    // Closing shows no confirmation, so a single transition is enough before the wall is free.
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(wall->presentedViewController());
    EXPECT_EQ(shownIds(), (Ids{"zeta"}));
    screen = openFilters();
    tapRow(*screen, 0);
    // Nova is unticked again, so the tick made before closing did not reach the applied options.
    EXPECT_EQ(rows(*screen), (Rows{"BRAND ^", "Nova", "Zeta*", "MEMORY"}));

    EXPECT_EQ(press(*screen, &DeviceWallFilterViewController::clearFilter), "Filters have been cleared");
    // Clearing leaves no set at all, not an empty dictionary, and the list's own copy must go the
    // same way.
    EXPECT_TRUE(gDeviceWallFilters.isAbsent());
    EXPECT_TRUE(list->dictionaryFilters.isAbsent());
    EXPECT_EQ(shownIds(), (Ids{"nova", "zeta"}));
    screen = openFilters();
    tapRow(*screen, 0);
    // The ticks themselves are gone too, so applying from this screen would not bring the old
    // filter back.
    EXPECT_EQ(rows(*screen), (Rows{"BRAND ^", "Nova", "Zeta", "MEMORY"}));
}

}  // namespace
