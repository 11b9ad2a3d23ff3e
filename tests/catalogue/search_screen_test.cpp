// The Find tab against the loopback search service: type-ahead while typing, result pages with
// each sort order, failed pages, late replies and thumbnails, and opening a product page.
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/InStoreSearchViewController.h"
#include "catalogue/SearchTableCell.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/ImageHost.h"
#include "tests/support/InStoreBackend.h"
#include "tests/support/SearchService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using testsupport::RecordedRequest;
using testsupport::Reply;

// With ten records to a page, 23 products make pages of ten, ten and three, at offsets 0, 10 and
// 20, and offset 30 gives an empty page. The expected counts and the "item 22" titles in the tests
// follow from this number.
constexpr int kCatalogueSize = 23;

// Decodes the query string into a map. If a name came twice, the last value would win. Indexing
// the result with a missing name gives an empty string, so tests that care whether a parameter was
// sent at all use count().
std::map<std::string, std::string> queryOf(const RecordedRequest& request) {
    std::map<std::string, std::string> query;
    for (auto& [key, value] : fnd::url::formDecode(request.query)) query[key] = value;
    return query;
}

// Suggestions named after the term: "<term> one" and, its entity escaped twice over, "<term> & two".
Reply suggestionsFor(const RecordedRequest& request) {
    const std::string term = queryOf(request)["Ntt"];
    fnd::Value values = fnd::Value::array();
    // For the term "case" this gives "case one" with id "s-case-one" and "case &amp;amp; two" with
    // id "s-case-two". Decoding the second name once leaves "case &amp; two"; decoding it again
    // gives the "case & two" that the typing test looks for on the screen.
    for (const char* n : {"one", "two"})
        values.append(fnd::Value::dictionary(
            {{"properties", fnd::Value::dictionary({
                                {"sku.displayName", term + (n[0] == 'o' ? " one" : " &amp;amp; two")},
                                {"product.repositoryId", "s-" + term + "-" + n},
                            })}}));
    // The nested skeleton is parsed from text and the values are then put into its innermost
    // group, which is shorter than building each level by hand.
    fnd::Value reply = fnd::json::parse(R"({"contents": [{"autoSuggest": [{"dimensionSearchGroups": [{}]}]}]})");
    reply["contents"][0]["autoSuggest"][0]["dimensionSearchGroups"][0].set("dimensionSearchValues", values);
    return Reply::json(fnd::json::write(reply, false));
}

// Each test acts through the driver or the simulated table gestures, waits for the notification
// that a reply was taken, and then reads the screen's fields and the requests the services
// recorded. The handlers set up here answer at once unless a test holds or fails a request through
// the fields at the end of the class.
class SearchScreenTest : public testsupport::AppTest {
protected:
    // The server root, the globals, the URL templates and the handlers are in place before the
    // screen is created. A fatal failure in here makes gtest skip the test body, though TearDown
    // still runs.
    void SetUp() override {
        AppTest::SetUp();
        // Design sizes scale by 375 / 320 here.
        dev::Screen::mainScreen().setSize(375, 667);
        kInStoreServerRoot.set(backend.baseUrl());
        // The number and the store id come back as the mdn and store parameters that the typing
        // test checks.
        gInStoreMdn = "5550142210";
        gInStoreStoreId = "77";
        // The screen fills in the $...$ marks of these templates. The results template has no Ns
        // parameter, so one in a request comes from a chosen sort order. Nrpp=10 has to agree with
        // the ten records that resultsFor puts on a page, because resultsFor does not read it.
        fnd::UserDefaults::standard().setObject(
            "inStoreConfigResponse",
            fnd::Value::dictionary({{"links", fnd::Value::dictionary({
                                                  {"searchtypeaheadios",
                                                   service.url("typeahead?Ntt=$SEARCHTERM$&ts=$TIMESTAMP$&mdn=$MDN$"
                                                               "&store=$STOREID$")},
                                                  {"searchaccessoriesios",
                                                   service.url("results?Ntt=$SEARCHTERM$&No=$RECORDPERPAGE$&Nrpp=10"
                                                               "&ts=$TIMESTAMP$&store=$STOREID$")},
                                              })}}));
        // The test changes heldTerm through holdSuggestionsFor, so the comparison here is made
        // under the same mutex.
        service.handle("GET", "/typeahead", [this](const RecordedRequest& r) {
            std::lock_guard lock(heldTermMutex);
            return queryOf(r)["Ntt"] == heldTerm ? Reply::neverAnswers() : suggestionsFor(r);
        });
        // Holding is looked at before failing, so a held request does not use up a failure that a
        // test has armed.
        service.handle("GET", "/results", [this](const RecordedRequest& r) {
            if (holdPages) return Reply::neverAnswers();
            // The failure is armed for one page offset and disarms itself. With failPagesAt at 10,
            // the first request with No=10 gets the 503 and a repeat of it gets its records.
            if (failPagesAt == std::stoi(queryOf(r)["No"])) {
                failPagesAt = -1;
                return Reply::withStatus(503);
            }
            return resultsFor(r);
        });
        // The paths match the thumbnailImageUrl that resultsFor gives each product.
        for (int i = 0; i < kCatalogueSize; ++i)
            images.addImage("/thumb/" + std::to_string(i) + ".png", testsupport::ImageHost::Format::Png, 4, 4,
                            0x100000u * static_cast<unsigned>(i + 1));

        screen = std::dynamic_pointer_cast<InStoreSearchViewController>(
            ui::Storyboard::storyboardWithName("InStoreSearch")->instantiateViewControllerWithIdentifier("search"));
        ASSERT_TRUE(screen);
        window = std::make_shared<ui::Window>();
        // The navigation controller is the window's root, and presentedPage looks for the product
        // page as the controller presented from that root.
        window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
        window->makeKeyAndVisible();
        driver.layout();
    }

    // Replies still held are released first, while the screen exists. Then the window and the
    // fixture's own reference to the screen go, and the base class cleans up last, in the reverse
    // order of SetUp.
    void TearDown() override {
        images.releaseHeld();
        service.releaseHeld();
        window.reset();
        screen.reset();
        AppTest::TearDown();
    }

    // A result page of the catalogue, its records ordered by the sort direction ("|1": from the
    // last product down), each with its own thumbnail.
    Reply resultsFor(const RecordedRequest& request) {
        std::map<std::string, std::string> query = queryOf(request);
        const int offset = std::stoi(query["No"]);
        // The field named before the bar is ignored: "rating|1" and "p_SortDisplayName|1" give the
        // same reversed order as the price sort. Without Ns the order is ascending.
        const bool descending = query["Ns"].ends_with("|1");
        fnd::Value records = fnd::Value::array();
        // Offset 20 gives the products at positions 20 to 22. Offset 30 is past the end, so the
        // loop does not run and the page has an empty record list.
        for (int k = offset; k < std::min(offset + 10, kCatalogueSize); ++k) {
            // In descending order position 0 is product 22 and position 10, the first of the
            // second page, is product 12.
            const int i = descending ? kCatalogueSize - 1 - k : k;
            // Each attribute in a result record is a list, here with a single text, unlike the
            // plain strings in a suggestion's properties.
            auto first = [](std::string text) { return fnd::Value::array({fnd::Value(std::move(text))}); };
            // Product 5 has an empty repository id, which the product page test uses for a result
            // that cannot be looked up. The names are escaped once here, while the second
            // suggestion's name is escaped twice.
            records.append(fnd::Value::dictionary({{"attributes", fnd::Value::dictionary({
                {"sku.displayName", first(query["Ntt"] + " &amp; item " + std::to_string(i))},
                {"sku.PrdFullRtlStartsAtPrice", first(std::to_string(i) + ".5")},
                {"product.repositoryId", first(i == 5 ? "" : "acc" + std::to_string(i))},
                {"thumbnailImageUrl", first(images.url("thumb/" + std::to_string(i) + ".png"))},
            })}}));
        }
        fnd::Value reply = fnd::Value::dictionary(
            {{"contents", fnd::Value::array({fnd::Value::dictionary({{"records", records}})})}});
        return Reply::json(fnd::json::write(reply, false));
    }

    // These lock the screen's weak references and dereference them unchecked, so they may be used
    // only while the screen and its views exist.
    ui::TableView& results() { return *screen->productTableView.lock(); }
    ui::TableView& suggestions() { return *screen->searchTableView.lock(); }

    // A request counts from its arrival, even while its answer is held. The list starts again
    // after service.clearRequests().
    std::vector<RecordedRequest> pageRequests() const { return service.requests("GET", "/results"); }
    std::vector<RecordedRequest> suggestionRequests() const { return service.requests("GET", "/typeahead"); }

    // Types one character at a time; a request must have gone out for each from the third on.
    void type(const std::string& text) { ASSERT_TRUE(driver.type(screen->searchTextField, text)); }

    // Waits for the next page reply the screen takes.
    void awaitPage(const char* outcome = "NOTIFICATION_SEARCH_DETAIL_SUCCESS") {
        // Waiting for the notification and not just for the request means the screen has dealt
        // with the reply before the test looks; the layout then brings the rows up to date. Pass
        // the FAIL name when the page is expected to fail.
        waitForNotification(outcome);
        driver.layout();
    }
    // A person taps the field, enters the term and presses the search key.
    void pressSearch(const std::string& term) {
        // The term is set in one go and not typed, so no type-ahead request goes out for it to
        // disturb the counts.
        if (!screen->searchTextField->isEditing()) tapInHeader(screen->searchTextField);
        screen->searchTextField->setText(term);
        ASSERT_TRUE(driver.pressReturn(screen->searchTextField));
    }
    // This waits for success, so a search that is meant to fail or to be held goes through
    // pressSearch instead.
    void searchFor(const std::string& term) {
        pressSearch(term);
        awaitPage();
    }
    // The navigation controller the product page was presented in, if any.
    std::shared_ptr<ui::NavigationController> presentedPage() const {
        // The cast also gives null when nothing is presented, so callers can poll this until the
        // page appears.
        return std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController()->presentedViewController());
    }
    // The header lies over the top of the list and scrolls with it: a person scrolls back up to
    // reach its field and buttons.
    void tapInHeader(const ui::ViewRef& view) {
        if (results().contentOffset().y > 0) results().simulateScrollTo({0, 0});
        ASSERT_TRUE(driver.tap(view));
    }
    // A person scrolls the result list to its end.
    void scrollToEnd() {
        // Reaching the end is what makes the screen ask for the next page. The reply is not waited
        // for here; callers follow with awaitPage, or with waitForHeld when pages are held.
        results().simulateScrollTo(results().maximumContentOffset());
        driver.layout();
    }
    std::vector<std::string> resultTitles() const {
        std::vector<std::string> titles;
        // The names are read from the products as received, still escaped, so tests compare them
        // with "case &amp; item 0" although the row shows "case & item 0".
        for (auto& product : screen->products) titles.push_back(product->sku_displayName.stringValue());
        return titles;
    }
    // The stored order is kept, with the newest entry last, so comparing whole lists also checks
    // the order in which entries were added.
    std::vector<std::string> storedList(const char* key) const {
        std::vector<std::string> out;
        for (auto& v : fnd::UserDefaults::standard().objectForKey(key).elements()) out.push_back(v.stringValue());
        return out;
    }

    // The type-ahead of this term is held until the test answers it.
    void holdSuggestionsFor(std::string term) {
        // One term is held at a time. Naming another does not let go of a request that is already
        // held; that one still needs answerHeld.
        std::lock_guard lock(heldTermMutex);
        heldTerm = std::move(term);
    }
    std::mutex heldTermMutex;
    std::string heldTerm;
    // While this is set each page request is held, whatever its term or offset, until the test
    // answers it.
    std::atomic<bool> holdPages{false};
    // The offset of the page to fail next, or -1 for none, which no page offset can equal.
    std::atomic<int> failPagesAt{-1};
    // The handlers of this service read the fields above. Being declared before it, they are
    // destroyed after it.
    testsupport::SearchService service;
    testsupport::InStoreBackend backend;
    testsupport::ImageHost images;
    std::shared_ptr<InStoreSearchViewController> screen;
    ui::WindowRef window;
    ui::TestDriver driver;
};

TEST_F(SearchScreenTest, TypingAsksForSuggestionsFromTheThirdCharacterOn) {
    type("ca");
    EXPECT_TRUE(suggestionRequests().empty());
    EXPECT_TRUE(suggestions().isHidden());
    type("s");
    ASSERT_TRUE(service.waitForRequests(1));
    // The first answer is awaited before the next key, so that each reply is taken on its own and
    // the second wait cannot be met by the first reply.
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    type("e");
    ASSERT_TRUE(service.waitForRequests(2));
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    driver.layout();

    std::vector<RecordedRequest> sent = suggestionRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(queryOf(sent[0])["Ntt"], "cas");
    EXPECT_EQ(queryOf(sent[1])["Ntt"], "case");
    EXPECT_EQ(queryOf(sent[1])["mdn"], "5550142210");
    EXPECT_EQ(queryOf(sent[1])["store"], "77");
    EXPECT_FALSE(suggestions().isHidden());
    EXPECT_TRUE(driver.isShowing("case one"));
    EXPECT_TRUE(driver.isShowing("case & two"));
    // Once the answer is in, the busy indicator in the field has given way to the normal icon
    // again.
    EXPECT_TRUE(screen->textFeildLeftImageIndicator->isHidden());
    EXPECT_FALSE(screen->textFeildLeftImage->isHidden());
    // Editing makes room for the cancel button.
    EXPECT_FALSE(screen->cancelBtn->isHidden());
    // The design width of 230 becomes 269.53125 on this 375-point screen.
    EXPECT_DOUBLE_EQ(screen->searchTextField->frame().width(), 230 * 375.0 / 320);

    // Emptying the field hides and clears the suggestions. Back at three characters it asked
    // once more; that answer comes after the field emptied and is not shown.
    for (int i = 0; i < 4; ++i) screen->searchTextField->deleteBackward();
    // Checked at once, before the late answer can have been waited for, and again after it below.
    // The first check covers the clearing, the second the dropping of the answer.
    EXPECT_TRUE(suggestions().isHidden());
    EXPECT_TRUE(screen->searchResults.empty());
    ASSERT_TRUE(service.waitForRequests(3));
    EXPECT_EQ(queryOf(suggestionRequests().at(2))["Ntt"], "cas");
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    driver.layout();
    EXPECT_TRUE(suggestions().isHidden());
    EXPECT_TRUE(screen->searchResults.empty());

    // Whatever a person types stays the one term it is.
    for (const std::string term : {"a&b=c", "$MDN$ case", "50% off?", "caf\xC3\xA9s"}) {
        SCOPED_TRACE(term);
        // With the log emptied, waitForRequests(1) and at(0) below refer to this term's request
        // and not to one from an earlier round.
        service.clearRequests();
        // All but the last character are set without a request, so typing the last one sends
        // exactly the request under test. The split is by bytes; it is harmless in "caf\xC3\xA9s"
        // because the two-byte letter is not the last one.
        screen->searchTextField->setText(term.substr(0, term.size() - 1));
        type(term.substr(term.size() - 1));
        ASSERT_TRUE(service.waitForRequests(1));
        waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
        std::map<std::string, std::string> query = queryOf(suggestionRequests().at(0));
        // The four are Ntt, ts, mdn and store. Were "a&b=c" put into the URL unescaped, the query
        // would gain a fifth parameter named b and Ntt would be just "a".
        EXPECT_EQ(query.size(), 4u);
        // For "$MDN$ case" this also shows that a mark typed by the person is not filled in with
        // the phone number.
        EXPECT_EQ(query["Ntt"], term);
        EXPECT_EQ(query["mdn"], "5550142210");
    }

    // Sliding the in-store view down closes the keyboard.
    ASSERT_TRUE(screen->searchTextField->isEditing());
    fnd::NotificationCenter::defaultCenter().post("NavDown");
    EXPECT_FALSE(screen->searchTextField->isEditing());
    EXPECT_FALSE(screen->isSearchActive);
}

TEST_F(SearchScreenTest, AReplyToAnEarlierTermOrSearchIsDropped) {
    // Set before typing, because the request for "cas" goes out with its third character.
    holdSuggestionsFor("cas");
    type("cas");
    ASSERT_TRUE(service.waitForHeld(1));
    type("e");
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    // The reply is built from the recorded "cas" request, so it is the very answer that would have
    // come in time.
    ASSERT_TRUE(service.answerHeld(0, suggestionsFor(suggestionRequests().at(0))));
    // The notification is posted for a dropped reply too. That gives the test a moment after which
    // it can tell that the stale answer changed nothing.
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    driver.layout();
    EXPECT_TRUE(driver.isShowing("case one"));
    EXPECT_FALSE(driver.isShowing("cas one"));

    // A type-ahead answered after the full search began does not bring the suggestions back.
    holdSuggestionsFor("cases");
    type("s");
    // The count is one again because the "cas" request has been answered and is no longer held.
    ASSERT_TRUE(service.waitForHeld(1));
    ASSERT_TRUE(driver.pressReturn(screen->searchTextField));
    awaitPage();
    ASSERT_TRUE(service.answerHeld(0, suggestionsFor(suggestionRequests().back())));
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    EXPECT_TRUE(suggestions().isHidden());
    EXPECT_TRUE(screen->textFeildLeftImageIndicator->isHidden());
    ASSERT_EQ(screen->products.size(), 10u);

    // A further page of the earlier search answered after a new search began is not shown.
    holdPages = true;
    scrollToEnd();
    ASSERT_TRUE(service.waitForHeld(1));
    pressSearch("cover");
    ASSERT_TRUE(service.waitForHeld(2));
    // These are the first page for "cases", its second page and the first page for "cover". The
    // last two are the held ones, in that order.
    ASSERT_EQ(pageRequests().size(), 3u);
    // Held requests are numbered from the oldest, so 0 is the second page for "cases". Once it is
    // answered, the request for "cover" moves up to 0, which is why the next call uses 0 as well.
    ASSERT_TRUE(service.answerHeld(0, resultsFor(pageRequests()[1])));
    waitForNotification("NOTIFICATION_SEARCH_DETAIL_SUCCESS");
    // The new search has already emptied the list, so one product here would mean that the stale
    // page was added to it.
    EXPECT_TRUE(screen->products.empty());
    EXPECT_TRUE(screen->cover && screen->cover->superview()) << "the new search is still awaited";
    ASSERT_TRUE(service.answerHeld(0, resultsFor(pageRequests()[2])));
    waitForNotification("NOTIFICATION_SEARCH_DETAIL_SUCCESS");
    ASSERT_EQ(screen->products.size(), 10u);
    EXPECT_EQ(resultTitles().front(), "cover &amp; item 0");
    EXPECT_FALSE(screen->cover->superview());
}

TEST_F(SearchScreenTest, ResultsComePageByPageInEachSortOrder) {
    searchFor("case");
    ASSERT_EQ(screen->products.size(), 10u);
    EXPECT_TRUE(driver.isShowing("case & item 0"));
    // The service sends "0.5"; the row shows it as a dollar amount with two decimals.
    EXPECT_TRUE(driver.isShowing("$0.50"));
    EXPECT_FALSE(screen->btnSort->isHidden());
    EXPECT_TRUE(screen->cancelBtn->isHidden());
    EXPECT_EQ(screen->searchTextField->frame().width(), 240) << "not scaled";
    const ui::Rect sort = screen->btnSort->frame();
    EXPECT_LE(sort.x() + sort.width(), 375) << "the sort button stands on the screen";
    ASSERT_EQ(pageRequests().size(), 1u) << "the tenth row is not in view yet";
    // The fourth page is empty: there are no more, and nothing changes.
    for (int page = 1; page <= 3; ++page) {
        scrollToEnd();
        awaitPage();
    }
    std::vector<RecordedRequest> pages = pageRequests();
    ASSERT_EQ(pages.size(), 4u);
    const std::string firstStamp = queryOf(pages[0])["ts"];
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(queryOf(pages[i])["No"], std::to_string(10 * i));
        EXPECT_EQ(queryOf(pages[i])["ts"], firstStamp) << "one time stamp for every page of a search";
        EXPECT_EQ(queryOf(pages[i]).count("Ns"), 0u);
    }
    EXPECT_EQ(screen->products.size(), static_cast<std::size_t>(kCatalogueSize));
    // Despite its name this is the offset of the last page asked for: three further pages of ten
    // make 30. It is the value sent as No.
    EXPECT_EQ(screen->recordPerPage, 30);

    // The title is the entry in the sort sheet, ns is the parameter it must send, and the first
    // result follows from the ending: "|1" starts at item 22, "|0" at item 0.
    struct Case {
        const char* title;
        const char* ns;
        const char* firstResult;
    } cases[] = {
        {"Price - High to Low", "sku.PrdFullRtlFinalDiscountPrice|1", "case &amp; item 22"},
        {"Price - Low to High", "sku.PrdFullRtlFinalDiscountPrice|0", "case &amp; item 0"},
        {"Best Match", "p_SortDisplayName|1", "case &amp; item 22"},
        {"Best Reviews", "rating|1", "case &amp; item 22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The clock moves on so that the new search's time stamp can differ from the first one.
        advance(1);
        service.clearRequests();
        tapInHeader(screen->btnSort);
        ASSERT_TRUE(driver.hasAlert());
        // The emptied list leaves the screen at once.
        ASSERT_TRUE(driver.tapText(c.title));
        // Each product is a section of its own with a single row, so an emptied list has no
        // sections.
        EXPECT_EQ(results().numberOfSections(), 0);
        awaitPage();
        ASSERT_EQ(resultTitles().size(), 10u);
        EXPECT_EQ(resultTitles().front(), c.firstResult);
        // The second page must repeat the sort and the time stamp of the first, so that both
        // belong to one and the same search.
        scrollToEnd();
        awaitPage();
        pages = pageRequests();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(queryOf(pages[0])["No"], "0");
        EXPECT_EQ(queryOf(pages[1])["No"], "10");
        EXPECT_NE(queryOf(pages[0])["ts"], firstStamp) << "a new sort takes a new time stamp";
        EXPECT_EQ(queryOf(pages[1])["ts"], queryOf(pages[0])["ts"]);
        for (auto& page : pages) EXPECT_EQ(queryOf(page)["Ns"], c.ns);
    }

    // Cancelling the sheet keeps the sort; a new search keeps it too.
    service.clearRequests();
    tapInHeader(screen->btnSort);
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    // The last sort order loaded two pages, and all twenty products are still there.
    EXPECT_EQ(screen->products.size(), 20u);
    EXPECT_TRUE(pageRequests().empty());
    searchFor("cover");
    EXPECT_EQ(queryOf(pageRequests().at(0))["Ns"], "rating|1");
    // Four sorts and several further pages have added nothing; a term is recorded when it is
    // searched for.
    EXPECT_EQ(storedList("searchterms"), (std::vector<std::string>{"case", "cover"}));
}

TEST_F(SearchScreenTest, AFailedPageIsAskedForAgainOnlyOnANewScrollToTheEnd) {
    searchFor("case");
    // Armed after the first page has arrived, so it hits the second page, whose offset is 10.
    failPagesAt = 10;
    scrollToEnd();
    awaitPage("NOTIFICATION_SEARCH_DETAIL_FAIL");
    // The reload that follows shows the last row again without asking again.
    driver.layout();
    EXPECT_FALSE(screen->isLoadingMoreData);
    EXPECT_EQ(pageRequests().size(), 2u);
    EXPECT_EQ(screen->products.size(), 10u);

    results().simulateDrag({0, 150});
    driver.layout();
    EXPECT_EQ(pageRequests().size(), 2u) << "a scroll that ends away from the end asks nothing";
    scrollToEnd();
    awaitPage();
    ASSERT_EQ(pageRequests().size(), 3u);
    // The failed page has not moved the offset on. Had it done so, this request would ask for
    // No=20 and products 10 to 19 would be missing from the list.
    EXPECT_EQ(queryOf(pageRequests()[2])["No"], "10");
    EXPECT_EQ(screen->products.size(), 20u);

    // The first page failing leaves the empty state; the next search starts afresh.
    failPagesAt = 0;
    pressSearch("cover");
    awaitPage("NOTIFICATION_SEARCH_DETAIL_FAIL");
    EXPECT_TRUE(screen->products.empty());
    EXPECT_FALSE(screen->searchBackground.lock()->isHidden());
    EXPECT_FALSE(screen->cover->superview());
    // The armed failure was used up by the search before, so the same term now succeeds and the
    // empty state goes away.
    searchFor("cover");
    EXPECT_EQ(screen->products.size(), 10u);
    EXPECT_TRUE(screen->searchBackground.lock()->isHidden());

    // Without the store's templates there is nothing to ask: the search fails at once.
    fnd::UserDefaults::standard().removeObjectForKey("inStoreConfigResponse");
    // Counts the requests of both kinds, so the comparison at the end also rules out a type-ahead.
    const std::size_t sent = service.requestCount();
    pressSearch("case");
    awaitPage("NOTIFICATION_SEARCH_DETAIL_FAIL");
    EXPECT_FALSE(screen->cover->superview());
    EXPECT_FALSE(screen->searchBackground.lock()->isHidden());
    EXPECT_EQ(service.requestCount(), sent);
}

TEST_F(SearchScreenTest, TheSearchKeyOnAnEmptyFieldAndCancelKeepTheShownResultsGoing) {
    searchFor("case");
    // The cases build on each other: the second goes on from the pages that the first has loaded.
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"search key on an empty field", [&] { pressSearch(""); }},
        {"cancel", [&] {
             tapInHeader(screen->searchTextField);
             // Two characters are below the three that start a type-ahead, so this sends nothing.
             type("co");
             EXPECT_FALSE(screen->cancelBtn->isHidden());
             tapInHeader(screen->cancelBtn);
             EXPECT_EQ(screen->searchTextField->text(), "");
         }},
    };
    std::size_t expectedPages = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        driver.layout();
        EXPECT_EQ(pageRequests().size(), expectedPages) << "nothing is sent";
        scrollToEnd();
        awaitPage();
        ++expectedPages;
        ASSERT_EQ(pageRequests().size(), expectedPages);
        EXPECT_EQ(queryOf(pageRequests().back())["Ntt"], "case");
        // After the first case there are two page requests and the latest has No=10; after the
        // second there are three and it has No=20. That brings in the last three products.
        EXPECT_EQ(queryOf(pageRequests().back())["No"], std::to_string(10 * (expectedPages - 1)));
    }
    EXPECT_EQ(screen->products.size(), static_cast<std::size_t>(kCatalogueSize));
    // The search key on the empty field records an empty term, while the "co" that was typed and
    // cancelled is not recorded.
    EXPECT_EQ(storedList("searchterms"), (std::vector<std::string>{"case", ""}));
}

TEST_F(SearchScreenTest, ChoosingASuggestionOrAResultOpensItsProductPage) {
    // The reply has no rows. That is enough here, since the test checks only that the product page
    // opens with this reply.
    backend.reply("getOptProductDetailsPageInfo",
                  R"({"response": {"cmd": "getOptProductDetailsPageInfo", "statuscode": "200", "rows": []}})");
    searchFor("case");
    screen->searchTextField->setText("");
    type("cov");
    waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
    driver.layout();

    // The terms and hits are the whole stored lists after each step, so they grow from case to
    // case. Choosing the suggestion adds the typed "cov" as a term; choosing a result adds only a
    // hit. Hits keep the names as received, still escaped.
    struct Case {
        const char* what;
        bool suggestion;
        long index;
        const char* accid;   // "" when nothing is looked up
        std::vector<std::string> terms, hits;
    } cases[] = {
        {"a suggestion", true, 1, "s-cov-two", {"case", "cov"}, {"cov &amp;amp; two"}},
        {"a result", false, 2, "acc2", {"case", "cov"}, {"cov &amp;amp; two", "case &amp; item 2"}},
        {"a result without product id", false, 5, "", {"case", "cov"},
         {"cov &amp;amp; two", "case &amp; item 2", "case &amp; item 5"}},
    };
    std::size_t lookups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An index path is section, then row. Suggestions are rows of one section, while each
        // result is row 0 of its own section.
        if (c.suggestion) suggestions().simulateTapOnRow({0, c.index});
        else results().simulateTapOnRow({c.index, 0});
        EXPECT_EQ(storedList("searchterms"), c.terms);
        EXPECT_EQ(storedList("searchhits"), c.hits);
        // A result without an id is still recorded as a hit, but no lookup goes out and the
        // waiting cover does not appear.
        if (!*c.accid) {
            EXPECT_EQ(backend.requests("getOptProductDetailsPageInfo").size(), lookups);
            EXPECT_FALSE(screen->cover && screen->cover->superview());
            continue;
        }
        ++lookups;
        EXPECT_TRUE(screen->cover && screen->cover->superview());
        fnd::Notification reply = waitForNotification("NOTIFICATION_GET_SCANNED_PRODUCT_DETAIL_SUCCESS");
        EXPECT_EQ(backend.lastCommand("getOptProductDetailsPageInfo")["accid"].stringValue(), c.accid);
        ASSERT_TRUE(runUntil([&] { return presentedPage() != nullptr; }));
        auto page = std::dynamic_pointer_cast<InStoreProductDetailViewController>(presentedPage()->topViewController());
        ASSERT_TRUE(page);
        // The page is handed the same object that the success notification carried.
        EXPECT_EQ(page->m_json, reply.object);
        EXPECT_FALSE(screen->cover->superview());
        // The page is taken away so that the next case acts on the search screen and presentedPage
        // cannot find the old page.
        window->rootViewController()->dismissViewControllerAnimated(false);
        driver.layout();
    }
}

TEST_F(SearchScreenTest, AThumbnailGoesToTheProductItWasFetchedFor) {
    // Set up before the search, because the thumbnails are asked for as soon as the rows appear.
    images.reply("GET", "/thumb/0.png", Reply::neverAnswers());
    searchFor("case");
    ASSERT_TRUE(images.waitForHeld(1));
    // Gives null both when the row has no cell at present and when its cell has no picture yet.
    auto rowImage = [&](long section) -> ui::ImageRef {
        auto cell = std::dynamic_pointer_cast<ProductTableCell>(results().cellForRowAtIndexPath({section, 0}));
        return cell ? cell->thumbnailImageView.lock()->image() : nullptr;
    };
    // The second row's picture arriving shows that pictures do load, so the empty first row is due
    // to the held request alone.
    ASSERT_TRUE(runUntil([&] { return rowImage(1) != nullptr; }));
    EXPECT_EQ(screen->products[1]->icon, rowImage(1));
    EXPECT_FALSE(rowImage(0));

    // After a sort another product stands in the first row. The first product's late picture is
    // its own, and must not show there.
    InStoreSearchDetailProductRef first = screen->products[0];
    tapInHeader(screen->btnSort);
    ASSERT_TRUE(driver.tapText("Price - High to Low"));
    awaitPage();
    EXPECT_EQ(resultTitles().front(), "case &amp; item 22");
    // The new first row must have its own picture before the late one is let through; otherwise
    // there would be nothing to compare with.
    ASSERT_TRUE(runUntil([&] { return rowImage(0) != nullptr; }));
    const ui::ImageRef ownPicture = rowImage(0);
    ASSERT_TRUE(images.answerHeld(0, Reply::bytes(testsupport::ImageHost::png(4, 4, 0xFF0000), "image/png")));
    // Waits until the late picture has reached its product. Checking the row any earlier could
    // pass simply because the reply had not been handled yet.
    ASSERT_TRUE(runUntil([&] { return first->icon != nullptr; }));
    EXPECT_EQ(rowImage(0), ownPicture);
    for (const ui::IndexPath& row : results().indexPathsForVisibleRows()) EXPECT_NE(rowImage(row.section), first->icon);
}

}  // namespace
