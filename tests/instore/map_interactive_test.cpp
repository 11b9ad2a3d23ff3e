// The interactive store map: the highlighted area's fade steps one second apart, each written to
// "map.svg" and shown from it; the document kept as received; a failed fetch; the steps cancelled
// when the map is closed.
#include "instore/InStoreInteractiveMapViewController.h"
#include "services/InStoreGlobals.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"

#include "platform/foundation/Files.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::Reply;

const std::string kArea = R"(<polygon id="_x31_234_1_" opacity="0.5")";
// The area twice, and text outside ASCII.
const std::string kDocument = "<svg xmlns=\"http://www.w3.org/2000/svg\">" + kArea + " points=\"0,0 9,0 9,9\"/>" +
                              "<text>Caf\xC3\xA9 \xE2\x80\x94 1st floor</text>" + kArea + " points=\"1,1\"/></svg>";

std::string withOpacity(const std::string& opacity) {
    std::string out = kDocument;
    const std::string area = R"(<polygon id="_x31_234_1_" opacity=")" + opacity + "\"";
    for (std::size_t at = out.find(kArea); at != std::string::npos; at = out.find(kArea, at + area.size()))
        out.replace(at, kArea.size(), area);
    return out;
}

class InteractiveMapTest : public instoretest::InStoreScreenTest {
protected:
    void SetUp() override {
        InStoreScreenTest::SetUp();
        kInStoreServerRoot.set(server.baseUrl());
        gInStoreRootController = root;
        path = fnd::files::join(fnd::Home::documents(), "map.svg");
    }
    void TearDown() override {
        screen.reset();
        InStoreScreenTest::TearDown();
        server.stop();
    }

    void serve(Reply reply) { server.reply("GET", std::string("/") + InStoreInteractiveMapViewController::kMapPath, reply); }
    // Opened as the store-map card opens it: in a navigation controller over the in-store root.
    void open() {
        auto board = ui::Storyboard::storyboardWithName("InStoreMap");
        screen = std::dynamic_pointer_cast<InStoreInteractiveMapViewController>(
            board->instantiateViewControllerWithIdentifier("interactive"));
        ASSERT_TRUE(screen);
        root->presentViewController(std::make_shared<ui::NavigationController>(screen), false);
        driver.layout();
    }
    std::string file() const {
        std::string text;
        return fnd::files::readText(path, text) ? text : "(none)";
    }
    // What the web view shows once its load has finished.
    std::string shown() {
        fnd::RunLoop::main().runPending();
        return screen->webView.lock()->pageText();
    }
    // The fetch has ended and the first step has run.
    bool stepping() const { return screen->fadeAmount > 0; }

    testsupport::LoopbackServer server;
    std::shared_ptr<InStoreInteractiveMapViewController> screen;
    std::string path;
};

TEST_F(InteractiveMapTest, TheAreaFadesInOneTenthASecond) {
    serve(Reply::bytes(kDocument, "image/svg+xml"));
    open();
    // The document shows with the area invisible, then at once the first step.
    ASSERT_TRUE(runUntil([&] { return file() != "(none)"; }));
    EXPECT_EQ(screen->originalSvgString, kDocument);
    EXPECT_EQ(file(), withOpacity("0.0"));
    EXPECT_EQ(shown(), withOpacity("0.100000"));
    EXPECT_EQ(file(), withOpacity("0.100000"));

    for (const char* opacity : {"0.200000", "0.300000", "0.400000", "0.500000", "0.600000", "0.700000", "0.800000",
                                "0.900000", "1.000000"}) {
        SCOPED_TRACE(opacity);
        advance(0.5);
        EXPECT_NE(file(), withOpacity(opacity));
        advance(0.5);
        EXPECT_EQ(file(), withOpacity(opacity));
        EXPECT_EQ(shown(), withOpacity(opacity));
    }
    // Ten steps in all.
    advance(5);
    EXPECT_EQ(file(), withOpacity("1.000000"));
    EXPECT_EQ(screen->webView.lock()->pageMIMEType(), "image/svg+xml");
}

TEST_F(InteractiveMapTest, ADocumentWithoutTheAreaShowsUnchangedAtEveryStep) {
    const std::string plain = "<svg><rect opacity=\"0.5\"/><text>\xC3\xBC</text></svg>";
    serve(Reply::bytes(plain, "image/svg+xml"));
    open();
    ASSERT_TRUE(runUntil([&] { return file() != "(none)"; }));
    for (int step = 0; step < 10; ++step) {
        EXPECT_EQ(file(), plain);
        advance(1);
    }
    EXPECT_EQ(shown(), plain);
}

TEST_F(InteractiveMapTest, AFailedFetchRewritesNothingAndShowsTheEarlierMap) {
    ASSERT_TRUE(fnd::files::writeAtomically(path, "<svg>earlier visit</svg>"));
    serve(Reply::withStatus(404));
    open();
    ASSERT_TRUE(runUntil([&] { return stepping(); }));
    EXPECT_EQ(shown(), "<svg>earlier visit</svg>");
    advance(10);
    EXPECT_EQ(file(), "<svg>earlier visit</svg>");
}

TEST_F(InteractiveMapTest, AFirstRunWhoseFetchFailsShowsNothing) {
    serve(Reply::reset());
    open();
    ASSERT_TRUE(runUntil([&] { return stepping(); }));
    advance(10);
    EXPECT_EQ(file(), "(none)");
    EXPECT_EQ(shown(), "");
}

TEST_F(InteractiveMapTest, ClosingTheMapCancelsTheStepsStillPending) {
    serve(Reply::bytes(kDocument, "image/svg+xml"));
    open();
    ASSERT_TRUE(runUntil([&] { return file() != "(none)"; }));
    advance(2);
    EXPECT_EQ(file(), withOpacity("0.300000"));

    auto close = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->image->name(), "Header-Icon-Close-Grey-24-Normal");
    ASSERT_TRUE(driver.tapBarButtonItem(close));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(root->presentedViewController());
    advance(10);
    EXPECT_EQ(file(), withOpacity("0.300000"));
}


// On the browser engine the picture is a real SVG document: each step shows the area at its
// new opacity, with the map's text.
class InteractiveMapOnTheBrowserTest : public InteractiveMapTest {
protected:
    void SetUp() override {
        InteractiveMapTest::SetUp();
        ui::WebView::setDefaultEngine(ui::WebViewEngine::Browser);
    }
    std::string opacity() {
        return screen->webView.lock()->stringByEvaluatingJavaScriptFromString(
            "document.getElementById('_x31_234_1_').getAttribute('opacity')");
    }
};

TEST_F(InteractiveMapOnTheBrowserTest, EachStepShowsInTheDocument) {
    serve(Reply::bytes(kDocument, "image/svg+xml"));
    open();
    ASSERT_TRUE(runUntil([&] { return opacity() == "0.100000"; })) << opacity();
    EXPECT_EQ(screen->webView.lock()->pageText(), "Caf\xC3\xA9 \xE2\x80\x94 1st floor");
    advance(1);
    EXPECT_TRUE(runUntil([&] { return opacity() == "0.200000"; })) << opacity();
    EXPECT_FALSE(screen->webView.lock()->pagePicture().empty());
}

}  // namespace
