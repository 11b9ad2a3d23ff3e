// Product lookups from every kind of issuer: the code and type rules, the busy state, the request
// key, the page each presents and the failure alert.
#include "catalogue/ProductLookup.h"

#include "tests/catalogue/CatalogueTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using cataloguetest::bannerCard;
using cataloguetest::productResponse;
using cataloguetest::replyText;
using cataloguetest::sku;

// The same command name is used to set up the reply and to count the requests, so both refer to
// the same call.
constexpr const char* kLookup = "getOptProductDetailsPageInfo";

class ProductLookupTest : public cataloguetest::CatalogueTest {
protected:
    // Without a presenter the root controller is used. The hooks capture the controller by value
    // and so keep it alive as long as they exist. The beforePresent hook captures the fixture
    // itself, so a lookup must not call it after the test has ended.
    ProductLookupRef lookupFor(ProductLookupIssuer issuer, ui::ViewControllerRef presenter = nullptr) {
        ui::ViewControllerRef from = presenter ? presenter : root;
        ProductLookup::Hooks hooks;
        hooks.busyHost = [from] { return from->view(); };
        hooks.presenter = [from] { return from; };
        hooks.beforePresent = [this] { ++menusHidden; };
        auto lookup = ProductLookup::make(issuer, hooks);
        lookup->startObserving();   // only the visible-time issuers take it up
        return lookup;
    }
    // The page arrives inside a navigation controller presented on root. The result is null while
    // nothing, or some other kind of controller, is presented, so this can serve as the condition
    // of a wait.
    ui::ViewControllerRef presentedPage() const {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
        return navigation ? navigation->topViewController() : nullptr;
    }

    // Raised by the beforePresent hook of every lookup that lookupFor makes, so with several
    // lookups alive it counts their presentations together.
    int menusHidden = 0;
};

TEST_F(ProductLookupTest, EveryIssuerAsksWithItsOwnKeyShowsTheBusyStateAndPresentsThePage) {
    const fnd::Value response = productResponse({{bannerCard(sku("BLK", "Phone"), {})}});
    backend.reply(kLookup, replyText(response));
    // The type picks the request key: 111 sends the code as sku, 222 as upc and 333 as accid. The
    // device wall differs twice, since it presents its own page class and leaves the scanned code
    // alone.
    struct Case {
        ProductLookupIssuer issuer;
        const char* code;
        int type;
        const char* key;
        bool wallPage;
        bool clearsScannedCode;
    } cases[] = {
        {ProductLookupIssuer::Scanner, "01234567890", 222, "upc", false, true},
        {ProductLookupIssuer::Search, "prod4711", 333, "accid", false, true},
        {ProductLookupIssuer::ZoneStackCard, "BLK", 111, "sku", false, true},
        {ProductLookupIssuer::PromotionsCard, "BLK", 111, "sku", false, true},
        {ProductLookupIssuer::Cart, "BLK", 111, "sku", false, true},
        {ProductLookupIssuer::DeviceWall, "prod4711", 333, "accid", true, false},
    };
    // The backend keeps its requests across the rounds, so the expected number is a running total
    // and grows by one per lookup.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.code);
        menusHidden = 0;
        // A value is planted first, otherwise a lookup that clears the scanned code could not be
        // told from one that never touches it.
        gScannedProductCode = "pending";
        auto lookup = lookupFor(c.issuer);
        lookup->makeServerCallToGetPoductDetails(c.code, c.type);

        // These checks must come before the wait below, because the overlay exists only between
        // sending the request and handling the reply.
        ASSERT_TRUE(lookup->customActivityIndicatorView);
        EXPECT_EQ(lookup->customActivityIndicatorView->superview(), root->view());
        EXPECT_EQ(gScannedProductCode.has_value(), !c.clearsScannedCode);
        // Whether a lookup holds on to its operation is a trait of its issuer, so the list has one
        // entry or none.
        EXPECT_EQ(lookup->serverCalls.size(), lookup->traits.keepsOperations ? 1u : 0u);

        ASSERT_TRUE(runUntil([&] { return presentedPage() != nullptr; }));
        ++sent;
        ASSERT_EQ(backend.requests(kLookup).size(), sent);
        fnd::Value command = backend.lastCommand(kLookup);
        EXPECT_EQ(command[c.key].str(), c.code);
        for (const char* other : {"sku", "upc", "accid"})
            if (std::string(other) != c.key) EXPECT_FALSE(command.contains(other));

        auto page = presentedPage();
        // The first cast separates the wall page from the ordinary one. The second must succeed
        // for both, since the wall page is also an InStoreProductDetailViewController.
        EXPECT_EQ(std::dynamic_pointer_cast<InStoreProductDetailViewControllerWall>(page) != nullptr, c.wallPage);
        auto detail = std::dynamic_pointer_cast<InStoreProductDetailViewController>(page);
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->m_json["cards"], response["cards"]);
        EXPECT_FALSE(lookup->customActivityIndicatorView);
        EXPECT_FALSE(driver.hasAlert());
        EXPECT_EQ(menusHidden, 1);

        // Without this dismissal presentedPage would still find the old page in the next round,
        // and the wait there would end before the new reply had arrived.
        root->dismissViewControllerAnimated(false);
        lookup->clear();
    }
}

TEST_F(ProductLookupTest, CodesAndTypesThatCannotBeLookedUpSendNothing) {
    // scannedCodeAfter without a value means that the lookup reset the scanned code, and "pending"
    // that it left it untouched. The reset happens even when nothing is sent: a scanner lookup
    // with type 444 sends no request but still clears the code.
    struct Case {
        ProductLookupIssuer issuer;
        const char* code;
        int type;
        bool sends, busy;
        std::optional<std::string> scannedCodeAfter;
    } cases[] = {
        {ProductLookupIssuer::ZoneStackCard, "", 111, false, false, std::nullopt},
        {ProductLookupIssuer::Search, "", 333, false, false, std::nullopt},
        {ProductLookupIssuer::Scanner, "012345", 444, false, false, std::nullopt},
        {ProductLookupIssuer::DeviceWall, "prod4711", 222, false, false, "pending"},
        {ProductLookupIssuer::DeviceWall, "", 333, false, false, "pending"},
        // The other valid types go out without a busy state.
        {ProductLookupIssuer::DeviceWall, "BLK", 111, true, false, "pending"},
        {ProductLookupIssuer::ZoneStackCard, "prod4711", 333, true, false, std::nullopt},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.type));
        gScannedProductCode = "pending";
        auto lookup = lookupFor(c.issuer);
        lookup->makeServerCallToGetPoductDetails(c.code, c.type);
        // The overlay depends on the pair of issuer and type. The device wall shows it for 333 in
        // the test above, but sends 111 without it.
        EXPECT_EQ(lookup->customActivityIndicatorView != nullptr, c.busy);
        EXPECT_EQ(gScannedProductCode, c.scannedCodeAfter);
        if (c.sends) {
            ++expected;
            // A request goes out asynchronously, so its arrival is awaited before the total is
            // compared.
            EXPECT_TRUE(waitForCommands(expected));
        }
        EXPECT_EQ(backend.requests(kLookup).size(), expected);
        lookup->clear();
    }
}

TEST_F(ProductLookupTest, AFailureRemovesTheOverlayAndShowsOneAlertForTheIssuerThatAsked) {
    // The 500 status makes the call itself fail, so no product reply is ever read.
    backend.replyStatus(kLookup, 500);
    for (ProductLookupIssuer issuer : {ProductLookupIssuer::ZoneStackCard, ProductLookupIssuer::Cart}) {
        auto lookup = lookupFor(issuer);
        gScannedProductCode = "pending";
        lookup->makeServerCallToGetPoductDetails("BLK", 111);
        ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
        EXPECT_FALSE(lookup->customActivityIndicatorView);
        EXPECT_FALSE(gScannedProductCode);
        // In the second round a count of one also shows that the first issuer's lookup, already
        // cleared, did not add an alert of its own.
        EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
        EXPECT_EQ(driver.alertTitle(), "");
        EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
        EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"Cancel"});
        EXPECT_TRUE(driver.pressAlertButton("Cancel"));
        EXPECT_FALSE(root->presentedViewController());
        lookup->clear();
    }
}

TEST_F(ProductLookupTest, AScreenThatHearsLookupsWhileVisibleActsOnlyOnItsOwn) {
    backend.reply(kLookup, replyText(productResponse({{bannerCard(sku("BLK", "Phone"), {})}})));
    auto searchScreen = std::make_shared<ui::ViewController>();
    // Both lookups observe at the same time but have different presenters, so the screen on which
    // a page appears tells which of them acted.
    auto search = lookupFor(ProductLookupIssuer::Search, searchScreen);
    auto scanner = lookupFor(ProductLookupIssuer::Scanner);

    scanner->makeServerCallToGetPoductDetails("01234567890", 222);
    ASSERT_TRUE(runUntil([&] { return presentedPage() != nullptr; }));
    EXPECT_FALSE(searchScreen->presentedViewController());
    // Both lookups raise the same counter, so a value of 1 means that only the scanner's hook ran.
    EXPECT_EQ(menusHidden, 1);

    // Once it stops hearing them, its own reply does not reach it either.
    search->stopObserving();
    search->makeServerCallToGetPoductDetails("prod4711", 333);
    // The total of two is the scanner's earlier request plus this one: a lookup that has stopped
    // observing still sends, and only its reply goes unheard.
    ASSERT_TRUE(waitForCommands(2));
    // Waiting for the operation to finish makes the check below meaningful, since before that no
    // page could have appeared anyway. Taking the front entry relies on the search issuer keeping
    // its operations.
    ASSERT_TRUE(runUntil([&] { return search->serverCalls.front()->isFinished(); }));
    runUntil([] { return true; }, 0.05);
    EXPECT_FALSE(searchScreen->presentedViewController());
}

}  // namespace
