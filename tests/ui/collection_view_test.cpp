// Collection views: only the items in view are built, cells are reused by identifier, the content
// size is valid while cells are configured (and a screen growing the view from there gets the rows
// that came into view), batch updates keep the cells that stay, and taps select.
#include "tests/support/TestEnvironment.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui::CollectionView;
using ui::IndexPath;
using ui::Rect;
using ui::Size;

class CountedCell : public ui::CollectionViewCell {
public:
    static inline int made = 0;
    CountedCell() { ++made; }
    void prepareForReuse() override {
        CollectionViewCell::prepareForReuse();
        ++reused;
    }
    int reused = 0;
    long item = -1;
};

// One section of `items` rows, each as wide as the view and 50 high (10 apart), recording what it
// configured and the content height it saw then.
struct Rows : ui::CollectionViewDataSource, ui::CollectionViewDelegateFlowLayout {
    long items = 20;
    std::vector<IndexPath> configured;
    std::vector<double> contentHeights;
    std::vector<IndexPath> selected, deselected;
    int scrolls = 0;
    std::function<void(CollectionView&)> onConfigure;

    void scrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }

    long collectionViewNumberOfItemsInSection(CollectionView&, long) override { return items; }
    ui::CollectionViewCellRef collectionViewCellForItemAtIndexPath(CollectionView& cv, const IndexPath& p) override {
        configured.push_back(p);
        contentHeights.push_back(cv.contentSize().height);
        auto cell = std::static_pointer_cast<CountedCell>(cv.dequeueReusableCellWithReuseIdentifier("row", p));
        cell->item = p.row;
        if (onConfigure) onConfigure(cv);
        return cell;
    }
    Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView& cv, ui::CollectionViewLayout&,
                                                    const IndexPath&) override {
        return {cv.bounds().width(), 50};
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override { selected.push_back(p); }
    void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        deselected.push_back(p);
    }
};

class CollectionViewTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        CountedCell::made = 0;
        cv = std::make_shared<CollectionView>(Rect{0, 0, 320, 100});
        cv->registerClass<CountedCell>("row");
        rows = std::make_shared<Rows>();
        cv->setDataSource(rows);
        cv->setDelegate(rows);
    }

    std::vector<long> visibleItems() {
        std::vector<long> out;
        for (auto& p : cv->indexPathsForVisibleItems()) out.push_back(p.row);
        return out;
    }

    std::shared_ptr<CollectionView> cv;
    std::shared_ptr<Rows> rows;
};

TEST_F(CollectionViewTest, BuildsOnlyVisibleItemsAndReusesCellsThatLeave) {
    cv->layoutIfNeeded();
    EXPECT_EQ(visibleItems(), (std::vector<long>{0, 1}));
    EXPECT_EQ(rows->configured.size(), 2u);
    // The layout is prepared first: every configuration saw the whole content height.
    for (double h : rows->contentHeights) EXPECT_EQ(h, 20 * 50 + 19 * 10);
    auto first = cv->cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), (Rect{0, 0, 320, 50}));
    EXPECT_FALSE(cv->cellForItemAtIndexPath({0, 5}));

    cv->setContentOffset({0, 600});   // items 10 and 11
    EXPECT_EQ(visibleItems(), (std::vector<long>{10, 11}));
    EXPECT_EQ(CountedCell::made, 2);
    auto cell = std::static_pointer_cast<CountedCell>(cv->cellForItemAtIndexPath({0, 10}));
    EXPECT_EQ(cell->reused, 1);
    EXPECT_EQ(cell->item, 10);
    EXPECT_EQ(cell->frame(), (Rect{0, 600, 320, 50}));
    EXPECT_EQ(cell->superview().get(), cv.get());
    EXPECT_EQ(cell, first);   // the first cell to leave is the first reused
    EXPECT_EQ(rows->configured.size(), 4u);
}

TEST_F(CollectionViewTest, ReloadRebuildsWhatIsInViewWithoutScrolling) {
    cv->setContentOffset({0, 120});
    cv->layoutIfNeeded();
    rows->configured.clear();
    rows->scrolls = 0;
    rows->items = 3;
    cv->reloadData();
    cv->layoutIfNeeded();
    EXPECT_EQ(rows->scrolls, 0);
    EXPECT_EQ(cv->contentOffset(), (ui::Point{0, 120}));
    EXPECT_EQ(visibleItems(), (std::vector<long>{2}));
    EXPECT_EQ(rows->configured, (std::vector<IndexPath>{{0, 2}}));
}

TEST_F(CollectionViewTest, GrowingTheViewFromCellForItemConfiguresTheRowsThatCameIntoView) {
    // The screen's pattern: the collection sits in a container whose layout sets its height from
    // a constraint, and each configured cell sets that constraint to the content height.
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 320, 480});
    auto container = std::make_shared<ui::View>(Rect{0, 0, 320, 480});
    window->addSubview(container);
    container->addSubview(cv);
    auto height = ui::LayoutConstraint::constraintWithItem(cv, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal,
                                                          nullptr, ui::LayoutAttribute::NotAnAttribute, 1, 100);
    container->addConstraint(height);
    container->setLayoutFunction([cvw = std::weak_ptr<CollectionView>(cv), height](ui::View&) {
        if (auto c = cvw.lock()) c->setFrame(Rect{0, 0, 320, height->constant()});
    });
    rows->items = 6;
    rows->onConfigure = [height](CollectionView& c) { height->setConstant(c.contentSize().height); };
    ui::View::runPasses();
    EXPECT_EQ(cv->frame().height(), 6 * 50 + 5 * 10);
    EXPECT_EQ(visibleItems(), (std::vector<long>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rows->configured.size(), 6u);
}

TEST_F(CollectionViewTest, BatchUpdatesKeepStayingCellsAndCompleteAfterTheMove) {
    cv->setFrame(Rect{0, 0, 320, 480});
    rows->items = 5;
    cv->layoutIfNeeded();
    auto second = cv->cellForItemAtIndexPath({0, 1});
    rows->configured.clear();
    int completions = 0;
    bool finished = false;
    cv->performBatchUpdates(
        [&] {
            rows->items = 4;
            cv->deleteItemsAtIndexPaths({{0, 0}});
        },
        [&](bool f) {
            ++completions;
            finished = f;
        });
    // The second cell is now the first, moved, not configured again.
    EXPECT_EQ(cv->cellForItemAtIndexPath({0, 0}), second);
    EXPECT_TRUE(rows->configured.empty());
    EXPECT_EQ(visibleItems().size(), 4u);
    EXPECT_EQ(completions, 0);
    advance(CollectionView::kScrollAnimationDuration);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(second->frame(), (Rect{0, 0, 320, 50}));

    // An insert asks only for the new item, in the cell the delete set free.
    cv->performBatchUpdates(
        [&] {
            rows->items = 5;
            cv->insertItemsAtIndexPaths({{0, 2}});
        },
        nullptr);
    EXPECT_EQ(rows->configured, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(std::static_pointer_cast<CountedCell>(cv->cellForItemAtIndexPath({0, 2}))->reused, 1);
    EXPECT_EQ(CountedCell::made, 5);

    // Counts that do not agree with the updates reload everything instead of failing.
    rows->configured.clear();
    cv->performBatchUpdates(
        [&] {
            rows->items = 2;
            cv->deleteItemsAtIndexPaths({{0, 4}});
        },
        [&](bool) { ++completions; });
    EXPECT_EQ(visibleItems(), (std::vector<long>{0, 1}));
    EXPECT_EQ(rows->configured.size(), 2u);
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(completions, 2);
}

TEST_F(CollectionViewTest, SectionHeadersAreDequeuedWhenInView) {
    struct WithHeader : Rows {
        int headers = 0;
        Size collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, ui::CollectionViewLayout&,
                                                                 long) override {
            return {320, 120};
        }
        ui::CollectionReusableViewRef collectionViewViewForSupplementaryElementOfKindAtIndexPath(
            CollectionView& cv, const std::string& kind, const IndexPath& p) override {
            ++headers;
            return cv.dequeueReusableSupplementaryViewOfKind(kind, "HeaderView", p);
        }
    };
    auto withHeader = std::make_shared<WithHeader>();
    cv->registerClass<ui::CollectionReusableView>(ui::kCollectionElementKindSectionHeader, "HeaderView");
    cv->setDataSource(withHeader);
    cv->setDelegate(withHeader);
    cv->layoutIfNeeded();
    auto header = cv->supplementaryViewForElementKind(ui::kCollectionElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 120}));
    EXPECT_EQ(header->reuseIdentifier(), "HeaderView");
    EXPECT_TRUE(withHeader->configured.empty());   // the header fills the whole view
    cv->setContentOffset({0, 200});
    EXPECT_FALSE(cv->supplementaryViewForElementKind(ui::kCollectionElementKindSectionHeader, {0, 0}));
    EXPECT_EQ(cv->indexPathsForVisibleItems().front(), (IndexPath{0, 1}));
    EXPECT_EQ(withHeader->headers, 1);
}

TEST_F(CollectionViewTest, TapsSelectOneItemAtATime) {
    cv->layoutIfNeeded();
    cv->simulateTapOnItem({0, 1});
    cv->simulateTapOnItem({0, 7});   // out of view: scrolled to first
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 1}, {0, 7}}));
    EXPECT_EQ(rows->deselected, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 7}}));
    EXPECT_TRUE(cv->cellForItemAtIndexPath({0, 7})->isSelected());
    // Selecting in code tells the delegate nothing.
    cv->selectItemAtIndexPath(IndexPath{0, 8}, false, ui::CollectionViewScrollPositionNone);
    EXPECT_EQ(rows->selected.size(), 2u);
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 8}}));
}

}  // namespace
