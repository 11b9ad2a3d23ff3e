// The floor map: the two floor buttons and the page each shows, card JSONs of the wrong shape,
// image URLs that may not go into the page, the sizing pass that fits the zoom, and the openings
// the exit report counts.
#include "instore/InStoreMapViewController.h"
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/ui/NavigationController.h"

#include "platform/foundation/Json.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/InStoreBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Page comparisons in these tests are exact, so the doubled spaces and the semicolons inside the
// content attribute matter as much as the address: changing one character here fails every check
// that expects a page.
const std::string kViewport = "<meta name='viewport'  content='initial-scale=0.0; maximum-scale=3.0; user-scalable=1;'/>";

// src goes in as given, without escaping, so a caller passes the address as it must read inside
// the attribute. For an address with "a=1&b=2" that is "a=1&amp;b=2".
std::string page(const std::string& src) { return "<html>" + kViewport + "<img  src='" + src + "'/></html>"; }

// Gives one dictionary per URL, in floor order, under content[0].mapimages. An empty URL still
// makes a floor whose "imageurl" key is present, which is a different case from a floor without
// the key.
fnd::Value floors(std::initializer_list<const char*> urls) {
    fnd::Value images = fnd::Value::array();
    for (const char* url : urls) images.append(fnd::Value::dictionary({{"imageurl", url}}));
    return fnd::Value::dictionary({{"content", fnd::Value::array({fnd::Value::dictionary({{"mapimages", images}})})}});
}

class FloorMapTest : public instoretest::InStoreScreenTest {
protected:
    // The assertion leaves only this helper when the cast fails, not the test that called it, so a
    // test would go on with a null screen.
    void open(const fnd::Value& cardJson) {
        auto board = ui::Storyboard::storyboardWithName("InStoreMap");
        screen = std::dynamic_pointer_cast<InStoreMapViewController>(board->instantiateViewControllerWithIdentifier("floorMap"));
        ASSERT_TRUE(screen);
        // The card is set before the controller is presented and laid out, so it is already there
        // for whatever the controller reads while its view comes up.
        screen->cardJson = cardJson;
        root->presentViewController(std::make_shared<ui::NavigationController>(screen), false);
        driver.layout();
    }
    // Drops the fixture's own reference as well, so the next open() works on a new controller. A
    // test must not use screen between the two calls.
    void close() {
        root->dismissViewControllerAnimated(false);
        screen.reset();
        driver.layout();
    }
    // Runs the queued main-loop work first, so that a load started by open() or by a tap has ended
    // before the text is read. The manual clock is not moved.
    std::string shownPage() {
        fnd::RunLoop::main().runPending();
        return screen->webView->pageText();
    }
    // A button without a background gives "(none)", so a failed comparison prints a readable name
    // and no null image is dereferenced.
    static std::string background(const ui::ButtonRef& button) {
        auto image = button->backgroundImageForState(ui::ControlStateBits::Normal);
        return image ? image->name() : "(none)";
    }

    std::shared_ptr<InStoreMapViewController> screen;
};

// Three addresses are given for two buttons: the third must neither disturb the pair nor be shown.
// Going back to the first floor checks that a tap restores the selected image and also loads the
// page again.
TEST_F(FloorMapTest, TheButtonsSwitchBetweenTheFirstTwoFloors) {
    // The images are registered before open(), because the checks below recognise a button's state
    // only by the name of its background.
    for (const char* name : {"map_button_1st_select", "map_button_1st_normal", "map_button_2nd_select",
                             "map_button_2nd_normal"})
        ui::Image::registerNamed(name, ui::Size{100, 36});
    open(floors({"https://maps.example/1.png", "https://maps.example/2.png", "https://maps.example/3.png"}));
    EXPECT_EQ(screen->title(), "Store Map");
    EXPECT_FALSE(screen->buttonViews->isHidden());
    EXPECT_EQ(background(screen->button1), "map_button_1st_select");
    EXPECT_EQ(background(screen->button2), "map_button_2nd_normal");
    EXPECT_EQ(shownPage(), page("https://maps.example/1.png"));
    EXPECT_TRUE(screen->webView->scalesPageToFit);
    EXPECT_TRUE(screen->webView->isMultipleTouchEnabled());

    ASSERT_TRUE(driver.tap(screen->button2));
    EXPECT_EQ(background(screen->button1), "map_button_1st_normal");
    EXPECT_EQ(background(screen->button2), "map_button_2nd_select");
    EXPECT_EQ(shownPage(), page("https://maps.example/2.png"));

    ASSERT_TRUE(driver.tap(screen->button1));
    EXPECT_EQ(background(screen->button1), "map_button_1st_select");
    EXPECT_EQ(shownPage(), page("https://maps.example/1.png"));
}

TEST_F(FloorMapTest, OneFloorShowsWithoutButtons) {
    open(floors({"https://maps.example/only.png"}));
    EXPECT_TRUE(screen->buttonViews->isHidden());
    EXPECT_EQ(shownPage(), page("https://maps.example/only.png"));
}

// The name becomes part of the generated test's name, so it has to be unique in the list and made
// of letters and digits, unlike the free-text names a printed case could have.
struct ShapeCase {
    const char* name;
    const char* json;
};

class FloorMapShapeTest : public FloorMapTest, public ::testing::WithParamInterface<ShapeCase> {};

// Both checks on the web view are needed: an empty page alone could also mean a load that has not
// ended yet.
TEST_P(FloorMapShapeTest, ACardOfAnotherShapeHidesTheButtonsAndShowsNothing) {
    open(fnd::json::parse(GetParam().json));
    EXPECT_TRUE(screen->buttonViews->isHidden());
    EXPECT_EQ(shownPage(), "");
    EXPECT_FALSE(screen->webView->isLoading());
}

// Each case breaks the path content[0].mapimages[i].imageurl at another level. The last two have
// two entries each, so the number of floors alone would call for buttons; they must still be
// hidden because the first entry yields no address.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FloorMapShapeTest,
    ::testing::Values(ShapeCase{"NoCard", "null"}, ShapeCase{"NoContent", R"({"content": []})"},
                      ShapeCase{"ContentNotAList", R"({"content": {"mapimages": []}})"},
                      ShapeCase{"ImagesNotAList", R"({"content": [{"mapimages": "1.png"}]})"},
                      ShapeCase{"NoFloors", R"({"content": [{"mapimages": []}]})"},
                      ShapeCase{"FloorWithoutURL", R"({"content": [{"mapimages": [{"name": "1st"}, {"name": "2nd"}]}]})"},
                      ShapeCase{"FloorNotADictionary", R"({"content": [{"mapimages": ["1.png", "2.png"]}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two entries are enough to show the buttons at first, and the missing address is noticed only
// when the second floor is chosen. The page of the first floor then stays in place instead of
// being cleared.
TEST_F(FloorMapTest, TheSecondFloorWithoutAURLHidesTheButtons) {
    open(fnd::json::parse(R"({"content": [{"mapimages": [{"imageurl": "https://maps.example/1.png"}, {}]}]})"));
    EXPECT_FALSE(screen->buttonViews->isHidden());
    ASSERT_TRUE(driver.tap(screen->button2));
    EXPECT_TRUE(screen->buttonViews->isHidden());
    EXPECT_EQ(shownPage(), page("https://maps.example/1.png"));
}

struct UrlCase {
    const char* name;
    const char* url;
    // Holds the address as it must read in the page, so it differs from url only where escaping
    // changes it.
    const char* src;   // null: nothing is shown
};

class FloorMapUrlTest : public FloorMapTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(FloorMapUrlTest, OnlyAWebAddressGoesIntoThePageEscapedForTheAttribute) {
    const UrlCase& c = GetParam();
    open(floors({c.url}));
    EXPECT_EQ(shownPage(), c.src ? page(c.src) : "");
}

// The ampersand is escaped and kept, while an address with a quote, which would end the src
// attribute, is dropped whole. "NoHost" has an accepted scheme but a single slash, so checking the
// scheme alone would not pass this list.
INSTANTIATE_TEST_SUITE_P(
    Urls, FloorMapUrlTest,
    ::testing::Values(UrlCase{"Query", "https://maps.example/f.png?a=1&b=2", "https://maps.example/f.png?a=1&amp;b=2"},
                      UrlCase{"PlainHttp", "http://127.0.0.1:8080/f.png", "http://127.0.0.1:8080/f.png"},
                      UrlCase{"Script", "javascript:alert(1)", nullptr},
                      UrlCase{"QuoteBreaksOut", "https://maps.example/f.png' onerror='alert(1)", nullptr},
                      UrlCase{"File", "file:///etc/passwd", nullptr}, UrlCase{"Empty", "", nullptr},
                      UrlCase{"NoHost", "https:/f.png", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloorMapTest, TheZoomFitsTheImageOnceItsHeightHasSettled) {
    open(floors({"https://maps.example/tall.png", "https://maps.example/wide.png"}));
    auto scroll = screen->scrollView.lock();
    // Read before any sizing, because the expected zooms below are multiples of this starting
    // value.
    const double minimum = scroll->minimumZoomScale();
    // The size is set before the load finishes, so the first check already reads 900 and the count
    // of equal heights starts there.
    screen->webView->scrollView()->setContentSize({600, 900});
    fnd::RunLoop::main().runPending();   // the load finishes: the check starts
    ASSERT_TRUE(screen->mapSizeTimer && screen->mapSizeTimer->isValid());

    // The first check sees a new height; the next three equal ones settle it.
    for (int check = 1; check <= 3; ++check) {
        // The checks at 0.1, 0.2 and 0.3 s must leave the constraint at 1. The one at 0.4 s is the
        // third equal reading, and only then are the sizes applied and the timer stopped.
        advance(0.1);
        EXPECT_EQ(screen->webViewHeight.lock()->constant(), 1) << check;
    }
    advance(0.1);
    EXPECT_FALSE(screen->mapSizeTimer->isValid());
    EXPECT_EQ(screen->webViewHeight.lock()->constant(), 900);
    EXPECT_EQ(screen->webViewWidth.lock()->constant(), 600);
    EXPECT_EQ(screen->webViewLeading.lock()->constant(), 0);   // wider than the screen
    EXPECT_NEAR(scroll->minimumZoomScale(), minimum * 568 / 900, 1e-6);   // taller than wide
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));

    // The other floor, narrower than the screen: a new check, a leading offset, and the fit again.
    ASSERT_TRUE(driver.tap(screen->button2));
    screen->webView->scrollView()->setContentSize({200, 100});
    fnd::RunLoop::main().runPending();
    ASSERT_TRUE(screen->mapSizeTimer->isValid());
    // Four checks end at 0.4 s; the extra 0.05 s keeps the last one clear of rounding without
    // reaching a fifth.
    advance(0.45);
    EXPECT_FALSE(screen->mapSizeTimer->isValid());
    EXPECT_EQ(screen->webViewLeading.lock()->constant(), 100);
    // The second fit multiplies the result of the first instead of starting again from the initial
    // minimum: 568/900 is about 0.631, and times 320/200 it gives about 1.01 times the starting
    // value. This image is wider than tall, so its width decides.
    EXPECT_NEAR(scroll->minimumZoomScale(), minimum * 568 / 900 * 320 / 200, 1e-6);
    EXPECT_EQ(screen->viewForZoomingInScrollView(*scroll), screen->scaleView.lock());
    // The web view has a scroll view of its own, and for that one the controller must offer
    // nothing to zoom.
    EXPECT_FALSE(screen->viewForZoomingInScrollView(*screen->webView->scrollView()));
}

TEST_F(FloorMapTest, ThreeOpeningsAreReportedAtStoreExit) {
    testsupport::InStoreBackend backend;
    kInStoreServerRoot.set(backend.baseUrl());
    for (int i = 0; i < 3; ++i) {
        open(floors({"https://maps.example/1.png"}));
        close();
    }
    EXPECT_EQ(fnd::UserDefaults::standard().integerForKey(InStoreMapViewController::kMapCountKey), 3);
    // No store entry happens in this test, so the store the exit reports on is set by hand.
    gInStoreStoreId = "1712";
    ASSERT_TRUE(WebServiceManager::sharedWebServiceManager().OnExit());
    // The report travels over the loopback connection, so the test waits for its arrival before it
    // reads the last command.
    ASSERT_TRUE(runUntil([&] { return !backend.requests("onExit").empty(); }));
    EXPECT_EQ(backend.lastCommand("onExit")["data"]["counter"]["mapcard"], fnd::Value(3));
    backend.stop();
}

}  // namespace
