// Cards: the common set-up of the card base with its image arrivals, and the card mapper's three
// tables (a card dictionary in; the card's source, set-up steps and size out), with the cell that
// hosts one mapper.
//
// The card classes of the home and the product pages are stood in for by recording cards,
// registered under the nib and storyboard names the tables give; the placeholder is the real
// text card.
#include "catalogue/InStoreProductCommonCardView.h"
#include "instore/InStoreCardBase.h"
#include "instore/InStoreCardCollectionViewCell.h"
#include "instore/InStoreCardMapper.h"
#include "instore/InStoreMappedCard.h"
#include "services/WebServiceManager.h"

#include "platform/device/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

#include "tests/support/ImageHost.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gSteps;

// Controllers appear in the step log by title, so a step such as "parent home" also shows which
// controller was passed. A null one reads "none".
std::string nameOf(const ui::ViewControllerRef& controller) { return controller ? controller->title() : "none"; }

// A nib card that notes what the mapper calls on it.
class RecordingCard : public InStoreCardBase {
public:
    using InStoreCardBase::InStoreCardBase;
    // The nib name the card was loaded under, by which a test tells which entry of a table was
    // chosen.
    std::string source;
    // The base runs first and the step is logged after it, so the real set-up is exercised as well
    // as recorded.
    void setCardJson(const fnd::Value& json) override {
        InStoreCardBase::setCardJson(json);
        gSteps.push_back("json");
    }
    void setCommonCardProperties() override {
        InStoreCardBase::setCommonCardProperties();
        gSteps.push_back("common");
    }
    // Logged without calling the base, as are the two controller setters below: the test needs
    // their order and argument, not their effect.
    void setCardDetails() override { gSteps.push_back("details"); }
    void setCurrentController(const ui::ViewControllerRef& c) override { gSteps.push_back("current " + nameOf(c)); }
    void setParentViewController(const ui::ViewControllerRef& c) override { gSteps.push_back("parent " + nameOf(c)); }
};

// The card view inside a storyboard card's controller, with the view that gives its design size.
class RecordingStoryboardCard : public ui::View, public InStoreMappedCard {
public:
    using ui::View::View;
    // Holds the storyboard's name and not the scene identifier, because two of the boards
    // registered below share the identifier "inStoreProductBanner".
    std::string source;
    fnd::Value cardJson;
    ui::ViewRef layoutView;
    // Keeps the value exactly as handed over, so that sameAs can later tell the caller's own
    // dictionary from an equal copy.
    void setCardJson(const fnd::Value& json) override {
        cardJson = json;
        gSteps.push_back("json");
    }
    void initView() override { gSteps.push_back("initView"); }
    void initPromotions() override { gSteps.push_back("initPromotions"); }
    void setInStoreProductDetailViewController(const ui::ViewControllerRef& c) override {
        gSteps.push_back("detail " + nameOf(c));
    }
    void setCurrentController(const ui::ViewControllerRef& c) override { gSteps.push_back("current " + nameOf(c)); }
    ui::ViewRef cardLayoutView() const override { return layoutView; }
};

// Offers the mapper two layout views, the card's own through mappedCard() and the controller's
// through cardLayoutView(). They differ in size, so the resulting frame shows which one was used.
class RecordingContainer : public ui::ViewController, public InStoreMappedCardContainer {
public:
    // Weak, as is the layout view below: the root view owns both, and they must outlive this
    // controller once the mapper has dropped it.
    std::weak_ptr<RecordingStoryboardCard> card;
    std::weak_ptr<ui::View> layoutView;
    InStoreMappedCardRef mappedCard() const override { return card.lock(); }
    ui::ViewRef cardLayoutView() const override { return layoutView.lock(); }
};

// Design sizes: nib cards 320 x 150; a storyboard card's own layout view 300 x 180, its
// controller's 310 x 200.
void registerRecordingNib(const std::string& name) {
    // The lambda copies the name because it runs later, at each load, when the caller's string may
    // be gone.
    ui::Nib::registerNib(name, [name](ui::NibLoader& loader) {
        auto card = loader.make<RecordingCard>(ui::Rect{0, 0, 320, 150});
        card->source = name;
        auto title = loader.make<ui::Label>(ui::Rect{10, 10, 300, 40});
        card->addSubview(title);
        // Just the title is linked, so the base's common set-up also runs here with its other
        // labels and its image view unset.
        card->titleLabel = title;
        loader.addTopLevel(card);
    });
}

void registerRecordingScene(const std::string& board, const std::string& identifier) {
    // The first function makes the controller and the second builds its view. The cast in the
    // second relies on the first making a RecordingContainer.
    ui::StoryboardScene scene{
        [](ui::NibLoader& loader) { return loader.make<RecordingContainer>(); },
        [board](ui::ViewController& controller, ui::NibLoader& loader) {
            auto& container = static_cast<RecordingContainer&>(controller);
            auto root = loader.make<ui::View>(ui::Rect{0, 0, 320, 400});
            // The card is a child of the scene's root view, not the root itself, and is added
            // before the layout view. sourceOf and the tests that take the first subview depend on
            // both.
            auto card = loader.make<RecordingStoryboardCard>(ui::Rect{0, 0, 320, 400});
            card->source = board;
            card->layoutView = loader.make<ui::View>(ui::Rect{0, 0, 300, 180});
            card->addSubview(card->layoutView);
            root->addSubview(card);
            auto layout = loader.make<ui::View>(ui::Rect{0, 0, 310, 200});
            root->addSubview(layout);
            container.card = card;
            container.layoutView = layout;
            return root;
        },
        {}};
    ui::Storyboard::registerScene(board, identifier, scene);
}

class CardMapperTest : public testsupport::AppTest {
protected:
    // Registration has to come before any mapping, since a mapper finds its card by name. The two
    // titles set at the end are the words that show up in the recorded steps.
    void SetUp() override {
        AppTest::SetUp();
        gSteps.clear();
        for (const char* nib : {"AppointmentCardTemplates", "InStorePickupCards", "InStoreDeviceTradeCard",
                                "InStoreMapCardTemplate", "ShopDevicesCard", "InStoreVideoCardTemplate",
                                "InStoreProductReviewsCardTemplate"})
            registerRecordingNib(nib);
        registerRecordingScene("instorepromobanner", "instorepromobanner");
        registerRecordingScene("InStorePromotionsCards", "InStorePromotionsCards");
        registerRecordingScene("InStoreProductBannerCard", "inStoreProductBanner");
        // Same identifier as the line above on another board: the product table and the wall table
        // differ here just in the storyboard they load.
        registerRecordingScene("InStoreProductBannerCardWall", "inStoreProductBanner");
        registerRecordingScene("InStoreProductCompatibleDevicesCard", "compatibleDevices");
        screen->setTitle("home");
        detail->setTitle("product page");
    }
    void TearDown() override {
        // The banner card is a global that mapping fills, so without the reset it would carry over
        // into the next test.
        gProductBannerCard = fnd::Value();
        AppTest::TearDown();
    }

    enum class Table { Home, Product, Wall };
    // The dictionary and the parent controller are set before the table call, because that call
    // does the mapping and reads them. Exactly one of the three calls runs.
    InStoreCardMapperRef map(Table table, const fnd::Value& card) {
        auto mapper = std::make_shared<InStoreCardMapper>();
        mapper->cardInfoJson = card;
        mapper->parentViewController = screen;
        if (table == Table::Home) mapper->setCard();
        if (table == Table::Product) mapper->setCardForProductDetail(detail);
        if (table == Table::Wall) mapper->setCardForProductDetailWall(detail);
        return mapper;
    }
    // Where the card came from: the recording card's nib or storyboard, or the view's class.
    static std::string sourceOf(const ui::ViewRef& view) {
        // A nib card is the content view itself, while a storyboard card sits one level below the
        // scene's root, hence the two lookups.
        if (auto card = std::dynamic_pointer_cast<RecordingCard>(view)) return card->source;
        // The conditional yields a vector of its own that lives as long as the loop, and it is
        // empty for a null view, so the loop is simply skipped.
        for (const ui::ViewRef& sub : view ? view->subviews() : std::vector<ui::ViewRef>{})
            if (auto card = std::dynamic_pointer_cast<RecordingStoryboardCard>(sub)) return card->source;
        return view ? view->className() : "none";
    }

    // The fixture holds both controllers strongly; the text card's link to its page is weak, so
    // without an owner here it would be empty when checked.
    ui::ViewControllerRef screen = std::make_shared<ui::ViewController>();
    ui::ViewControllerRef detail = std::make_shared<ui::ViewController>();
};

// A null argument leaves the key out altogether, which is a different input from an empty string.
fnd::Value card(const char* cardname, const char* templateid = nullptr) {
    fnd::Value json = fnd::Value::dictionary({{"displaytitle", "Title"}});
    if (cardname) json.set("cardname", cardname);
    if (templateid) json.set("templateid", templateid);
    return json;
}

// Walks the three tables at two screen widths. Names match by case: "workshop" gives the
// appointment card, "Workshop" the placeholder. In the product tables the template id decides
// first, so "workshop" under an unknown template is a placeholder too.
TEST_F(CardMapperTest, EachTableMakesItsCardWithItsStepsAndSize) {
    using S = std::vector<std::string>;
    struct Case {
        Table table;
        const char* cardname;
        const char* templateid;
        std::string source;
        // Empty for the placeholder and the text cards because those are real cards that do not
        // write to the log, not because nothing is called on them.
        S steps;
        // Storyboard cards scale with the screen: 375 / 320 = 1.171875, so 300 x 180 becomes
        // 351.5625 x 210.9375 and 310 x 200 becomes 363.28125 x 234.375. These fractions are exact
        // in binary, so plain equality works. Nib cards stay 320 x 150 and placeholders 320 x 1 at
        // both widths.
        ui::Size at320, at375;
    } cases[] = {
        {Table::Home, "In-Store Promo Banner", nullptr, "instorepromobanner", {"json", "initView"},
         {300, 180}, {351.5625, 210.9375}},
        {Table::Home, "workshop", nullptr, "AppointmentCardTemplates", {"json", "common", "details"}, {320, 150}, {320, 150}},
        {Table::Home, "appointment", nullptr, "AppointmentCardTemplates", {"json", "common", "details"}, {320, 150}, {320, 150}},
        {Table::Home, "ispu", nullptr, "InStorePickupCards", {"json", "common"}, {320, 150}, {320, 150}},
        {Table::Home, "promotions", nullptr, "InStorePromotionsCards", {"json", "initPromotions"},
         {310, 200}, {363.28125, 234.375}},
        {Table::Home, "deviceTradeIn", nullptr, "InStoreDeviceTradeCard", {"json", "common"}, {320, 150}, {320, 150}},
        {Table::Home, "storeLayoutMap", nullptr, "InStoreMapCardTemplate", {"json", "common", "details"}, {320, 150}, {320, 150}},
        {Table::Home, "shopDevices", nullptr, "ShopDevicesCard", {"json", "parent home", "common"}, {320, 150}, {320, 150}},
        {Table::Home, "Workshop", nullptr, "InStoreProductCommonCardView", {}, {320, 1}, {320, 1}},
        {Table::Home, nullptr, nullptr, "InStoreProductCommonCardView", {}, {320, 1}, {320, 1}},

        {Table::Product, "any", "productBannerCard", "InStoreProductBannerCard", {"json", "detail product page"},
         {300, 180}, {351.5625, 210.9375}},
        {Table::Wall, "any", "productBannerCard", "InStoreProductBannerCardWall", {"json", "detail product page"},
         {300, 180}, {351.5625, 210.9375}},
        {Table::Product, "", "videoCard", "InStoreVideoCardTemplate", {"json", "common", "details"}, {320, 150}, {320, 150}},
        {Table::Wall, "reviews", "productPageReviewsTab", "InStoreProductReviewsCardTemplate",
         {"current product page", "json", "common", "details"}, {320, 150}, {320, 150}},
        {Table::Product, "overview", "productPageReviewsTab", "none", {}, {}, {}},
        {Table::Product, "compatibleDevices", "productPageFeatureTab", "InStoreProductCompatibleDevicesCard",
         {"json", "current product page"}, {300, 180}, {351.5625, 210.9375}},
        {Table::Wall, "compatibleDevices", "productPageFeatureTab", "InStoreProductCompatibleDevicesCard",
         {"json", "current product page"}, {300, 180}, {351.5625, 210.9375}},
        {Table::Product, "gallery", "productPageFeatureTab", "InStoreProductCommonCardView", {}, {320, 1}, {320, 1}},
        {Table::Product, "workshop", "somethingNew", "InStoreProductCommonCardView", {}, {320, 1}, {320, 1}},
        {Table::Wall, "overview", nullptr, "InStoreProductCommonCardView", {}, {320, 1}, {320, 1}},
    };
    for (const Case& c : cases) {
        for (double width : {320.0, 375.0}) {
            // The null checks matter: building a std::string from a null pointer is undefined.
            SCOPED_TRACE(std::string(c.cardname ? c.cardname : "(none)") + " / " + (c.templateid ? c.templateid : "") +
                         " at " + std::to_string(int(width)));
            // Set before the mapping, which sizes the card from the screen width of that moment.
            // The height plays no part in the expected sizes.
            dev::Screen::mainScreen().setSize(width, 667);
            // SetUp clears the log once per test, but this loop maps many cards in one test.
            gSteps.clear();
            fnd::Value json = card(c.cardname, c.templateid);
            auto mapper = map(c.table, json);

            // A dictionary without a cardname leaves an empty name in the mapper.
            EXPECT_EQ(mapper->cardname, c.cardname ? c.cardname : "");
            EXPECT_EQ(sourceOf(mapper->cardContentView), c.source);
            EXPECT_EQ(gSteps, c.steps);
            // A reviews tab card named other than "reviews" gives no view at all, not even a
            // placeholder. The loop moves on, as there is no frame to read.
            if (!mapper->cardContentView) {
                EXPECT_TRUE(mapper->subviews().empty());
                continue;
            }
            EXPECT_EQ(mapper->subviews(), std::vector<ui::ViewRef>{mapper->cardContentView});
            ui::Rect frame = mapper->cardContentView->frame();
            EXPECT_EQ(frame.origin, (ui::Point{0, 0}));
            EXPECT_EQ(frame.size, width == 320 ? c.at320 : c.at375);
        }
    }
}

TEST_F(CardMapperTest, ThePlaceholderIsTheTextCardWithoutContent) {
    auto home = map(Table::Home, card("unknown"));
    auto placeholder = std::dynamic_pointer_cast<InStoreProductCommonCardView>(home->cardContentView);
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->cardJson.isAbsent());
    // The home table leaves the placeholder without a controller, whereas the product table below
    // hands it the page even though the card name is unknown.
    EXPECT_FALSE(placeholder->currentController.lock());

    auto product = map(Table::Product, card("unknown", "productPageFeatureTab"));
    placeholder = std::dynamic_pointer_cast<InStoreProductCommonCardView>(product->cardContentView);
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->cardJson.isAbsent());
    EXPECT_EQ(placeholder->currentController.lock(), detail);

    // The real text cards get the card and the page.
    for (const char* name : {"overview", "feature", "techSpecs"}) {
        SCOPED_TRACE(name);
        fnd::Value json = card(name, "productPageFeatureTab");
        auto mapper = map(Table::Wall, json);
        auto text = std::dynamic_pointer_cast<InStoreProductCommonCardView>(mapper->cardContentView);
        ASSERT_TRUE(text);
        // Identity, not just equality: the text card holds the caller's own dictionary.
        EXPECT_TRUE(text->cardJson.sameAs(json));
        EXPECT_EQ(text->cardName, fnd::Value(name));
        EXPECT_EQ(text->currentController.lock(), detail);
    }
}

TEST_F(CardMapperTest, StoryboardCardsTakeCopiesAndTheBannerCardIsAnotherCopy) {
    fnd::Value promo = card("In-Store Promo Banner");
    auto mapper = map(Table::Home, promo);
    // The content view is the scene's root, and its first subview is the card.
    auto promoView = std::dynamic_pointer_cast<RecordingStoryboardCard>(mapper->cardContentView->subviews().front());
    // The promo card shares the caller's dictionary, while the banner card below gets an equal one
    // of its own.
    EXPECT_TRUE(promoView->cardJson.sameAs(promo));
    // The controller only loaded the view; the mapper does not keep it.
    EXPECT_EQ(mapper->cardContentView->viewController(), nullptr);

    fnd::Value banner = card("any", "productBannerCard");
    // A nested list, so that the equality checks below compare more than flat strings.
    banner.set("iteminfo", fnd::Value::array({fnd::Value::dictionary({{"skus", fnd::Value::array()}})}));
    mapper = map(Table::Product, banner);
    auto bannerView = std::dynamic_pointer_cast<RecordingStoryboardCard>(mapper->cardContentView->subviews().front());
    EXPECT_EQ(bannerView->cardJson, banner);
    EXPECT_FALSE(bannerView->cardJson.sameAs(banner));
    EXPECT_EQ(gProductBannerCard, banner);
    // Caller, view and global hold three separate values with equal content, so a change made
    // through one does not reach the others.
    EXPECT_FALSE(gProductBannerCard.sameAs(banner));
    EXPECT_FALSE(gProductBannerCard.sameAs(bannerView->cardJson));
    // A mutable copy: a write to it leaves the card as it came.
    gProductBannerCard.set("displaytitle", "changed");
    EXPECT_EQ(banner["displaytitle"], fnd::Value("Title"));

    // A measuring mapping replaces it too.
    fnd::Value other = card("other", "productBannerCard");
    // The returned mapper is dropped at once, yet the global stays filled: mapping alone sets it,
    // whether or not the card is ever shown.
    map(Table::Wall, other);
    EXPECT_EQ(gProductBannerCard, other);
}

// Uses one cell the way a reused cell is used: three mappings in a row, each replacing the mapper
// before it.
TEST_F(CardMapperTest, ACellHostsOneMapperAtItsSize) {
    auto cell = std::make_shared<InStoreCardCollectionViewCell>(ui::Rect{0, 0, 300, 160});
    cell->parentViewController = screen;
    cell->cardJson = card("shopDevices");
    cell->addCardBaseSubview();
    ASSERT_TRUE(cell->cardMapper);
    // The mapper fills the cell's 300 x 160, whatever the design size of the card inside.
    EXPECT_EQ(cell->cardMapper->frame(), (ui::Rect{0, 0, 300, 160}));
    EXPECT_EQ(gSteps, (std::vector<std::string>{"json", "parent home", "common"}));

    // A weak reference watches the first mapper without keeping it alive.
    std::weak_ptr<InStoreCardMapper> first = cell->cardMapper;
    cell->cardJson = card("reviews", "productPageReviewsTab");
    cell->addCardBaseSubviewForProductDetail(detail);
    cell->addCardBaseSubviewForProductDetailWall(detail);
    EXPECT_FALSE(first.lock());   // the earlier mapper and its card are gone
    std::vector<ui::ViewRef> mappers;
    // Picks out the mappers by type, so other views in the cell's content view would not disturb
    // the count.
    for (const ui::ViewRef& v : cell->contentView()->subviews())
        if (std::dynamic_pointer_cast<InStoreCardMapper>(v)) mappers.push_back(v);
    EXPECT_EQ(mappers, std::vector<ui::ViewRef>{cell->cardMapper});
    EXPECT_EQ(sourceOf(cell->cardMapper->cardContentView), "InStoreProductReviewsCardTemplate");
}

using CardBaseTest = testsupport::AppTest;

// Builds the card by hand, without a nib, so that each label and the image view can be checked for
// its own kind of input: text with an escaped line break, null, absent, and a downloaded image.
TEST_F(CardBaseTest, TheCommonSetUpFillsTheLabelsAndTakesOnlyItsOwnImage) {
    testsupport::ImageHost host;
    // The two images differ in size, 2 x 2 and 3 x 3, so the size alone tells which one the card
    // shows.
    host.addImage("/card.png", testsupport::ImageHost::Format::Png, 2, 2, 0xFF0000);
    host.addImage("/other.png", testsupport::ImageHost::Format::Png, 3, 3, 0x00FF00);

    auto cardView = std::make_shared<InStoreCardBase>(ui::Rect{0, 0, 320, 150});
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, 300, 60});
    auto subtitle = std::make_shared<ui::Label>(ui::Rect{0, 60, 300, 20});
    auto description = std::make_shared<ui::Label>(ui::Rect{0, 80, 300, 20});
    auto image = std::make_shared<ui::ImageView>(ui::Rect{0, 100, 50, 50});
    for (const ui::ViewRef& v : std::vector<ui::ViewRef>{title, subtitle, description, image}) cardView->addSubview(v);
    cardView->titleLabel = title;
    cardView->subtitleLabel = subtitle;
    cardView->descriptionLabel = description;
    cardView->imageView = image;
    // Zero lifts the limit on lines; otherwise the second line of the title could be cut off from
    // displayedLines().
    title->setNumberOfLines(0);
    // Text already in place proves that a null subtitle clears the label rather than leaving it
    // alone.
    subtitle->setText("from the layout");
    // Called by hand because no nib is loaded, and before the data is set, as after a real load.
    cardView->awakeFromNib();

    // The C++ literal "\\n" is a backslash followed by the letter n. The card has to turn these
    // two characters into one real line break, which the label then shows as two lines.
    cardView->setCardJson(fnd::Value::dictionary({
        {"cardname", fnd::Value::null()},
        {"displaytitle", "Trade in\\nyour phone"},
        {"displaysubtitle", fnd::Value::null()},
        {"imageurl", host.url("card.png")},
    }));
    cardView->setCommonCardProperties();
    // A null name becomes an empty string value, so a reader of cardName need not handle null.
    EXPECT_EQ(cardView->cardName, fnd::Value(""));
    EXPECT_EQ(title->text(), "Trade in\nyour phone");
    EXPECT_EQ(title->displayedLines(), (std::vector<std::string>{"Trade in", "your phone"}));
    EXPECT_EQ(subtitle->text(), "");
    EXPECT_EQ(description->text(), "");   // absent shows nothing

    // The image arrives asynchronously, so the loop runs until the view has one.
    ASSERT_TRUE(runUntil([&] { return image->image() != nullptr; }));
    EXPECT_EQ(image->image()->size(), (ui::Size{2, 2}));

    // Another URL's image leaves the image view as it was.
    const std::string other = host.url("other.png");
    // Asks the shared manager directly, so the success notification goes out for a URL that this
    // card never requested.
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(other);
    // Waits for that URL's own notification. Checked earlier, the image would be unchanged merely
    // because nothing had arrived yet.
    ASSERT_TRUE(runUntil([&] {
        for (const fnd::Notification& n : postedNotifications(WebServiceManager::kImageDownloadSuccess))
            if (n.object["imageURL"].str() == other) return true;
        return false;
    }));
    EXPECT_EQ(image->image()->size(), (ui::Size{2, 2}));

    // Nothing keeps a card alive once its screen lets it go.
    std::weak_ptr<InStoreCardBase> weak = cardView;
    // Drops the test's own reference. The labels and the image view are still held here, so the
    // card's end also shows that its subviews do not keep it alive.
    cardView.reset();
    EXPECT_FALSE(weak.lock());
}

}  // namespace
