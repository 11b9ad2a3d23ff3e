// The flow layout: content sizes and item places from item sizes, section insets, the default
// spacing of 10, header sizes and both scroll directions.
#include "platform/ui/CollectionView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ui::CollectionView;
using ui::CollectionViewFlowLayout;
using ui::EdgeInsets;
using ui::IndexPath;
using ui::Rect;
using ui::Size;

// Sections of item sizes, one inset and header size for all sections.
struct Sizes : ui::CollectionViewDataSource, ui::CollectionViewDelegateFlowLayout {
    // The outer index is the section and the inner one the item. The methods below index without a
    // bounds check, so they rely on being asked only for places within the counts they returned.
    std::vector<std::vector<Size>> sections;
    EdgeInsets inset;
    Size header;

    long numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<long>(sections.size()); }
    long collectionViewNumberOfItemsInSection(CollectionView&, long s) override {
        return static_cast<long>(sections[static_cast<std::size_t>(s)].size());
    }
    // Needs a class registered under "cell" before a cell is asked for. The tests that only read
    // sizes and attributes do without one.
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(CollectionView& cv, const IndexPath& p) override {
        return cv.dequeueReusableCellWithReuseIdentifier("cell", p);
    }
    Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, ui::CollectionViewLayout&,
                                                    const IndexPath& p) override {
        return sections[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.row)];
    }
    EdgeInsets collectionViewLayoutInsetForSectionAtIndex(CollectionView&, ui::CollectionViewLayout&, long) override {
        return inset;
    }
    Size collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, ui::CollectionViewLayout&,
                                                             long) override {
        return header;
    }
};

std::vector<Size> times(int n, Size s) { return std::vector<Size>(static_cast<std::size_t>(n), s); }

// One row of the table: the view's size and the delegate's answers go in, and content is the size
// that must come out.
struct Case {
    std::string name;
    bool horizontal;
    Size view;
    std::vector<std::vector<Size>> sections;
    EdgeInsets inset;
    Size header;
    Size content;
};

TEST(FlowLayout, ContentSizeFollowsSizesInsetsSpacingAndHeaders) {
    // A line takes items while their widths and the gaps of 10 fit. Three items of 100 need 100 +
    // 10 + 100 + 10 + 100 = 320 and just fit; insets of 15 on both sides leave 290, so the third
    // wraps. In horizontal cases the same rule runs down a column: 40 + 10 + 40 = 90 fits in 100,
    // so four items make two columns, while insets of 2 leave 132 of 136 points and each taller
    // item stands alone.
    const std::vector<Case> cases = {
        {"three items fill one line exactly", false, {320, 100}, {times(3, {100, 50})}, {}, {}, {320, 50}},
        {"insets push the third item to a second line", false, {320, 100}, {times(3, {100, 50})},
         {10, 15, 20, 15}, {}, {320, 10 + 50 + 10 + 50 + 20}},
        {"a line is as tall as its tallest item", false, {320, 100}, {{{100, 50}, {100, 80}}}, {}, {}, {320, 80}},
        {"an item wider than the line gets a line of its own", false, {320, 100}, {times(2, {400, 30})}, {},
         {}, {320, 70}},
        {"headers and insets add up per section", false, {320, 100}, {{{300, 100}}, {{300, 100}}},
         {5, 5, 5, 5}, {320, 30}, {320, 2 * (30 + 5 + 100 + 5)}},
        {"zero-size items take no room but their insets do", false, {320, 100}, {times(4, {0, 0})},
         {0, 15, 15, 15}, {}, {320, 15}},
        {"an empty section still has its insets", false, {320, 100}, {{}}, {0, 15, 15, 15}, {}, {320, 15}},
        {"horizontal: one column per item too tall to share", true, {320, 136}, {times(3, {107, 136})},
         {2, 2, 2, 2}, {}, {2 + 3 * 107 + 2 * 10 + 2, 136}},
        {"horizontal: items share a column", true, {320, 100}, {times(4, {50, 40})}, {}, {}, {50 + 10 + 50, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = CollectionViewFlowLayout::layout();
        if (c.horizontal) layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        auto cv = std::make_shared<CollectionView>(Rect{{}, c.view}, layout);
        auto sizes = std::make_shared<Sizes>();
        // The answers are filled in before the view gets its data source and delegate, so it
        // cannot lay out from empty sections.
        sizes->sections = c.sections;
        sizes->inset = c.inset;
        sizes->header = c.header;
        cv->registerClass<ui::CollectionViewCell>("cell");
        cv->setDataSource(sizes);
        cv->setDelegate(sizes);
        EXPECT_EQ(cv->collectionViewContentSize(), c.content);
        // The scroll view's own content size must agree with the layout's, with no layout pass
        // asked for by the test.
        EXPECT_EQ(cv->contentSize(), c.content);
    }
}

TEST(FlowLayout, FullLinesSpreadTheirItemsAndLoneItemsAreCentred) {
    // No layout is passed, yet the delegate's flow sizes count, so a flow layout is the default.
    auto cv = std::make_shared<CollectionView>(Rect{0, 0, 320, 480});
    auto sizes = std::make_shared<Sizes>();
    sizes->sections = {{{100, 50}, {100, 50}, {100, 50}}};
    sizes->inset = {0, 15, 0, 15};
    sizes->header = {320, 30};
    cv->setDataSource(sizes);
    cv->setDelegate(sizes);
    // Dereferences the attributes unchecked, so it may be called only for items that exist in
    // section 0.
    auto frame = [&](long item) { return cv->layoutAttributesForItemAtIndexPath({0, item})->frame; };
    // 290 points of line: two items and 80 spare points between them; the third alone, centred.
    EXPECT_EQ(frame(0), (Rect{15, 30, 100, 50}));
    // The gap is 290 - 2 * 100 = 90, the usual 10 plus the 80 spare, so the second item starts at
    // 15 + 100 + 90 = 205.
    EXPECT_EQ(frame(1), (Rect{205, 30, 100, 50}));
    // Centred at 15 + (290 - 100) / 2 = 110, and below the header, the first line and one line
    // gap: 30 + 50 + 10 = 90.
    EXPECT_EQ(frame(2), (Rect{110, 90, 100, 50}));
    auto header = cv->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(
        ui::kCollectionElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    // The header starts at the left edge: the section's side insets do not narrow it.
    EXPECT_EQ(header->frame, (Rect{0, 0, 320, 30}));
}

TEST(FlowLayout, WithoutADelegateTheLayoutsOwnPropertiesCount) {
    auto layout = CollectionViewFlowLayout::layout();
    // Two items and the default gap need 140 + 10 + 140 = 290 of the 300 points, so five items
    // make three lines.
    layout->setItemSize({140, 40});
    layout->setMinimumLineSpacing(4);
    layout->setSectionInset({8, 0, 8, 0});
    auto cv = std::make_shared<CollectionView>(Rect{0, 0, 300, 100}, layout);
    auto sizes = std::make_shared<Sizes>();
    sizes->sections = {times(5, {1, 1})};   // sizes only the delegate would give
    cv->setDataSource(sizes);
    // Three lines have two gaps of 4 between them: 8 + 120 + 8 + 8 = 144.
    EXPECT_EQ(cv->collectionViewContentSize(), (Size{300, 8 + 3 * 40 + 2 * 4 + 8}));
    // A later change of a property lays out again.
    layout->setItemSize({300, 40});
    // At 300 points wide each item fills a line, so there are five lines and four gaps: 8 + 200 +
    // 16 + 8 = 232.
    EXPECT_EQ(cv->collectionViewContentSize(), (Size{300, 8 + 5 * 40 + 4 * 4 + 8}));
}

}  // namespace
