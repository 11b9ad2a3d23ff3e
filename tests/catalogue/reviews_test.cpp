// The reviews card and the reviews screen: category scores and bars, the statistics header, the
// room each review takes and what its cell shows.
#include "catalogue/InStoreProductReviewDetailController.h"
#include "catalogue/InStoreProductReviewsCardView.h"

#include "tests/catalogue/CardPageTest.h"

#include "platform/device/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each average is wrapped as the service sends it, an object with one AverageRating. A null
// average is kept as null, which lets a test tell a null score from a missing category.
fnd::Value averages(const std::vector<std::pair<const char*, fnd::Value>>& categories) {
    fnd::Value all = fnd::Value::dictionary();
    for (const auto& [name, average] : categories)
        all.set(name, fnd::Value::dictionary({{"AverageRating", average}}));
    return all;
}

// Both parts sit under the reviews object of the first content entry. Results left out by the
// caller become an empty array, not a missing key; the test that needs the key missing removes it
// itself.
fnd::Value reviewsCard(const fnd::Value& statistics, const fnd::Value& results = fnd::Value::array()) {
    return fnd::Value::dictionary(
        {{"templateid", "productPageReviewsTab"},
         {"cardname", "reviews"},
         {"displaytitle", "Customer reviews"},
         {"displaydescription", "What owners say"},
         {"content",
          fnd::Value::array({fnd::Value::dictionary(
              {{"reviews", fnd::Value::dictionary({{"Results", results}, {"ReviewStatistics", statistics}})}})})}});
}

fnd::Value statistics(double average, int total, int recommended, const fnd::Value& secondary = fnd::Value()) {
    fnd::Value stats = fnd::Value::dictionary(
        {{"AverageOverallRating", average}, {"TotalReviewCount", total}, {"RecommendedCount", recommended}});
    // The key is set only when averages are given, so leaving them out gives statistics without
    // the key instead of one with an empty value.
    if (!secondary.isAbsent()) stats.set("SecondaryRatingsAverages", secondary);
    return stats;
}

// What one category shows: its score text and its bar image.
struct Category {
    std::string score, bar;
    // Comparing both members at once lets one EXPECT_EQ check a category's text and picture
    // together.
    bool operator==(const Category&) const = default;
};
// gtest uses this to print a category in a failure message, as in 3/Product-Reviews-Bar-25-Three.
std::ostream& operator<<(std::ostream& out, const Category& c) { return out << c.score << "/" << c.bar; }

// The weak references are locked without a check, so the card or header that owns the views must
// be alive. A bar without an image counts as an empty name.
Category shown(const std::weak_ptr<ui::Label>& label, const std::weak_ptr<ui::ImageView>& bar) {
    auto image = bar.lock()->image();
    return {label.lock()->text(), image ? image->name() : ""};
}

// Every test starts on an open product page. openReviews maps a card onto that page, taps it and
// returns the controller this pushes, and headerOf then fetches the header from that controller's
// list.
class ReviewsTest : public cataloguetest::CardPageTest {
protected:
    void SetUp() override {
        CardPageTest::SetUp();
        openProduct();
    }
    std::shared_ptr<InStoreProductReviewDetailController> openReviews(const fnd::Value& card) {
        auto view = mapped<InStoreProductReviewsCardView>(card);
        // A card that is not built or cannot be tapped gives null, so callers assert on the result
        // before they use it.
        if (!view || !driver.tap(view)) return nullptr;
        return pushed<InStoreProductReviewDetailController>();
    }
    static InStoreReviewHeaderViewRef headerOf(const std::shared_ptr<InStoreProductReviewDetailController>& screen) {
        // The header is asked for by kind at section 0, item 0. The cast gives null for a view of
        // another type, which is why the tests assert on it.
        return std::dynamic_pointer_cast<InStoreReviewHeaderView>(
            screen->customerReviewsCollectionView.lock()->supplementaryViewForElementKind(
                ui::kCollectionElementKindSectionHeader, {0, 0}));
    }
};

// Both constants have the zero bar and differ in the text alone. kEmpty is what shows when the
// statistics hold no averages at all; kNone is a category that is missing or null among averages
// that are there.
const Category kEmpty{"", "Product-Reviews-Bar-25-Zero"};
const Category kNone{"N/A", "Product-Reviews-Bar-25-Zero"};

TEST_F(ReviewsTest, TheCardAndTheHeaderShowEachCategorysWholeScoreAndItsBar) {
    struct Case {
        fnd::Value secondary;
        Category easeOfUse, design, features, performance;
    } cases[] = {
        {averages({{"Design", 3.6}}), kNone, {"3", "Product-Reviews-Bar-25-Three"}, kNone, kNone},
        {averages({{"EaseOfUse", 0.4}, {"Design", 5}, {"Features", 4.9}, {"Performance", 4.9999999}}),
         {"0", "Product-Reviews-Bar-25-Zero"},
         {"5", "Product-Reviews-Bar-25-Five"},
         {"4", "Product-Reviews-Bar-25-Four"},
         {"5", "Product-Reviews-Bar-25-Five"}},
        {averages({{"EaseOfUse", 1.2}, {"Design", 2}, {"Features", fnd::Value::null()}}),
         {"1", "Product-Reviews-Bar-25-One"}, {"2", "Product-Reviews-Bar-25-Two"}, kNone, kNone},
        // Without the averages the card keeps its layout's state.
        {fnd::Value(), kEmpty, kEmpty, kEmpty, kEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondary.description());
        // The same JSON feeds the card and is later compared with what the pushed screen holds, so
        // the screen is shown to work from the whole card.
        const fnd::Value json = reviewsCard(statistics(4, 10, 5, c.secondary));
        auto card = mapped<InStoreProductReviewsCardView>(json);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->cardNameLabel.lock()->text(), "Customer reviews");
        EXPECT_EQ(card->cardDescriptionLabel.lock()->text(), "What owners say");
        EXPECT_EQ(shown(card->easeOfUserLable, card->easeOfUserRatingImage), c.easeOfUse);
        EXPECT_EQ(shown(card->designLabel, card->designRatingImage), c.design);
        EXPECT_EQ(shown(card->featuresLabel, card->featuresRatingImage), c.features);
        EXPECT_EQ(shown(card->performanceLabel, card->performanceRatingImage), c.performance);

        ASSERT_TRUE(driver.tap(card));
        auto screen = pushed<InStoreProductReviewDetailController>();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->cardJson.sameAs(json));
        // The two controllers are the product page and the reviews screen. The count holds in each
        // round because the screen is popped at the end of the one before.
        EXPECT_EQ(page->navigationController()->viewControllers().size(), 2u);
        auto header = headerOf(screen);
        ASSERT_TRUE(header);
        EXPECT_EQ(shown(header->easeOfUserLable, header->easeOfUserRatingImage), c.easeOfUse);
        EXPECT_EQ(shown(header->designLabel, header->designRatingImage), c.design);
        EXPECT_EQ(shown(header->featuresLabel, header->featuresRatingImage), c.features);
        EXPECT_EQ(shown(header->performanceLabel, header->performanceRatingImage), c.performance);
        // Going back without animation puts the product page on top at once, ready for the next
        // card.
        page->navigationController()->popViewControllerAnimated(false);
    }
}

// The share is cut to a whole percent: 2 of 3 is 66.67 and shows 66. No reviews at all gives 0%,
// so the division by a total of zero must not come through. The average is rounded to one decimal
// in the text, 4.26 to 4.3, while the stars use the unrounded 4.26 / 5.
TEST_F(ReviewsTest, TheHeaderShowsTheAverageAndTheShareThatRecommends) {
    struct Case {
        fnd::Value statistics;
        const char* recommend;
        const char* average;
        double starsFilled;   // of the five-star width
    } cases[] = {
        {statistics(4.26, 20, 17), "  85% RECOMMEND THIS ITEM", "  4.3/5", 4.26 / 5},
        {statistics(3, 3, 2), "  66% RECOMMEND THIS ITEM", "  3.0/5", 3.0 / 5},
        {statistics(0, 0, 0), "  0% RECOMMEND THIS ITEM", "  0.0/5", 0},
        // A statistics path that cannot be read counts as zeros.
        {fnd::Value("unavailable"), "  0% RECOMMEND THIS ITEM", "  0.0/5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recommend);
        // The capture starts before the screen opens, because the lines counted below are logged
        // while the screen and its header are built.
        fnd::Log::startCapture();
        auto screen = openReviews(reviewsCard(c.statistics));
        ASSERT_TRUE(screen);
        auto header = headerOf(screen);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->recommendBtn.lock()->titleForState(ui::ControlStateBits::Normal), c.recommend);
        EXPECT_EQ(header->reviewRatingLabel.lock()->text(), c.average);
        auto stars = header->ratingView.lock();
        ASSERT_TRUE(stars->scalingView);
        EXPECT_NEAR(stars->scalingView->frame().width(), c.starsFilled * stars->bounds().width(), 1e-4);
        const auto lines = fnd::Log::captured();
        // Statistics that are a string have no keys to read, and that case is expected to log
        // three exception lines. Readable statistics log none, even when they are all zeros.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("Exception: ", 0) == 0; }),
                  c.statistics.isString() ? 3 : 0);
        page->navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(ReviewsTest, TheCentreConstraintsKeepTheirSideAtTheScaledDistance) {
    // The screen size is changed before the reviews open, so the header is built for the new
    // width.
    dev::Screen::mainScreen().setSize(375, 667);
    auto screen = openReviews(reviewsCard(statistics(4, 10, 5)));
    ASSERT_TRUE(screen);
    auto header = headerOf(screen);
    ASSERT_TRUE(header);
    ASSERT_EQ(header->centerConstraints.size(), 2u);
    // The distance grows with the screen width: 78 * 375 / 320 = 91.40625. The first constraint
    // stays negative and the second positive, so scaling must not lose the sign.
    EXPECT_DOUBLE_EQ(header->centerConstraints[0]->constant(), -78 * 375.0 / 320);
    EXPECT_DOUBLE_EQ(header->centerConstraints[1]->constant(), 78 * 375.0 / 320);
}

TEST_F(ReviewsTest, EachReviewTakesTheRoomOfItsTextAndShowsItsStarsDateAndMark) {
    // Both full timestamps name the same instant, 03:30 UTC on March 11. In New York that is 23:30
    // on March 10, so both cells show 03/10/2015. The zone is fixed here because the result
    // depends on it.
    fnd::TimeZone::setDefault("America/New_York");
    auto review = [](const fnd::Value& text, const fnd::Value& rating, const fnd::Value& recommended,
                     const char* date) {
        fnd::Value r = fnd::Value::dictionary({{"Title", "Solid phone"}, {"LastModificationTime", date}});
        // An absent argument leaves its key out, while a null one is stored as null. The cases
        // below need that difference, since a missing text and a null text take different room.
        if (!text.isAbsent()) r.set("ReviewText", text);
        if (!rating.isAbsent()) r.set("Rating", rating);
        if (!recommended.isAbsent()) r.set("IsRecommended", recommended);
        return r;
    };
    // One line of the review font (every face of the family has the same line height).
    const double line = ui::Font::systemFontOfSize(12)->lineHeight();
    // A review with text takes its lines plus 95 points, one whose text is empty or missing takes
    // 75, and one whose text is null takes no room at all. The blank line in the first text is
    // dropped, so it counts two lines instead of three.
    struct Case {
        fnd::Value review;
        ui::Size size;
        const char* text;        // nullptr: the label keeps its layout's text
        // A rating of 0 and a missing rating both leave the stars undrawn, which is different from
        // a fill of width 0. A half star counts: 4.5 gives 0.9 of the width.
        double starsFilled;      // -1: the stars were never drawn
        // The mark follows true and also the text "yes". False, a missing value and a dictionary
        // leave it hidden.
        bool marked;
        // A date is shown for a full timestamp with its offset. A word, a day without a time and
        // an empty text each give an empty label.
        const char* date;
    } cases[] = {
        {review("Great\n\ncamera", 3, true, "2015-03-10T22:30:00.000-05:00"),
         {320, 2 * line + 95}, "Great\r\ncamera", 3.0 / 5, true, "03/10/2015"},
        {review("Fine.", 0, false, "2015-03-11T03:30:00.000+00:00"),
         {320, line + 95}, "Fine.", -1, false, "03/10/2015"},
        {review("", fnd::Value(), "yes", "yesterday"), {320, 75}, "", -1, true, ""},
        {review(fnd::Value(), 4.5, fnd::Value(), "2015-03-10"), {320, 75}, "", 4.5 / 5, false, ""},
        {review(fnd::Value::null(), 1, fnd::Value::dictionary(), ""), {0, 0}, nullptr, 1.0 / 5, false, ""},
    };
    fnd::Value results = fnd::Value::array();
    for (const Case& c : cases) results.append(c.review);
    auto screen = openReviews(reviewsCard(statistics(4, 10, 5), results));
    ASSERT_TRUE(screen);
    auto list = screen->customerReviewsCollectionView.lock();
    ASSERT_EQ(list->numberOfItemsInSection(0), 5);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const ui::IndexPath path{0, static_cast<long>(i)};
        // The size and the cell are asked of the controller directly, so a check does not depend
        // on the review being scrolled into view.
        EXPECT_EQ(screen->collectionViewLayoutSizeForItemAtIndexPath(*list, *list->collectionViewLayout(), path),
                  c.size);
        auto cell = std::dynamic_pointer_cast<InStoreProductReviewCollectionCell>(
            screen->collectionViewCellForItemAtIndexPath(*list, path));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reviewTitle.lock()->text(), "Solid phone");
        // A null expected text compares as empty, because the label's text in the layout is empty.
        EXPECT_EQ(cell->reviewTextLabel.lock()->text(), c.text ? c.text : "");
        auto stars = cell->starRatingView.lock();
        if (c.starsFilled < 0)
            EXPECT_FALSE(stars->scalingView);
        else
            EXPECT_NEAR(stars->scalingView->frame().width(), c.starsFilled * stars->bounds().width(), 1e-4);
        EXPECT_EQ(!cell->recommendBtn.lock()->isHidden(), c.marked);
        EXPECT_EQ(cell->dateLabel.lock()->text(), c.date);
    }
}

TEST_F(ReviewsTest, WithoutResultsTheListIsEmptyUnderTheHeader) {
    fnd::Value card = reviewsCard(statistics(4, 10, 5));
    // The key itself is removed, so the list has to cope with a missing path and not just with an
    // empty array. The statistics stay, and the header is still built from them.
    card["content"][0]["reviews"].remove("Results");
    auto screen = openReviews(card);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->customerReviewsCollectionView.lock()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(headerOf(screen));
}

}  // namespace
