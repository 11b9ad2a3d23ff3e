/*
 * Computes where items, headers and footers go and answers queries from the stored result. The
 * flow layout's prepare step walks the sections once, moving a cursor along the scrolling axis,
 * and stores a frame for each element along with the total content size. The queries only read
 * those frames, so they reflect the last prepare step, and setter changes show up after the next
 * one. Invalidating just notifies the collection view.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

namespace ui {

const char* const kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
const char* const kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

namespace {

// A size the layout can place: negative or undefined extents count as zero.
double extent(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

CollectionViewLayoutAttributes cellAttributes(const IndexPath& path, const Rect& frame) {
    CollectionViewLayoutAttributes a;
    a.indexPath = path;
    a.frame = frame;
    return a;
}

}  // namespace

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string&, const IndexPath&) const {
    return std::nullopt;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect&) const { return false; }

void CollectionViewLayout::invalidateLayout() {
    // With no collection view attached there is nothing to notify, so the flow layout's setters
    // can be used before the layout is given to one.
    if (collectionView_) collectionView_->layoutInvalidated();
}

void CollectionViewFlowLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView();
    // Without a collection view the layout stays empty: no sections and a zero content size.
    if (!cv) return;
    bool vertical = scrollDirection_ == CollectionViewScrollDirection::Vertical;
    Size viewSize = cv->bounds().size;
    // Remembered so that a later bounds change can be compared with the size these frames were
    // made for.
    preparedFor_ = viewSize;
    double crossExtent = vertical ? viewSize.width : viewSize.height;
    // Rectangles are worked out along the scrolling axis ("main") and across it ("cross").
    auto rect = [vertical](double cross, double main, double crossLen, double mainLen) {
        return vertical ? Rect{cross, main, crossLen, mainLen} : Rect{main, cross, mainLen, crossLen};
    };
    auto crossOf = [vertical](Size s) { return extent(vertical ? s.width : s.height); };
    auto mainOf = [vertical](Size s) { return extent(vertical ? s.height : s.width); };
    // Null when there is no delegate or it does not implement the flow-layout interface; the
    // layout's own properties are then used throughout.
    auto delegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());

    // The cursor along the scrolling axis: whatever is placed next starts here, and after the last
    // section it is the content's length.
    double main = 0;
    long sectionCount = cv->numberOfSections();
    for (long s = 0; s < sectionCount; ++s) {
        Section section;
        double headerMain = mainOf(delegate ? delegate->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, s)
                                            : headerSize_);
        // A header with no extent stays unset, so no attributes are ever reported for it and no
        // space is taken.
        if (headerMain > 0) section.header = rect(0, main, crossExtent, headerMain);
        main += headerMain;

        EdgeInsets in = delegate ? delegate->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s) : sectionInset_;
        double lineSpacing =
            delegate ? delegate->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s) : lineSpacing_;
        double itemSpacing = delegate ? delegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s)
                                      : interitemSpacing_;
        double leadCross = vertical ? in.left : in.top;
        // Room for items across the scrolling axis. A vertical layout 320 wide with left and right
        // insets of 10 leaves 300.
        double available = crossExtent - leadCross - (vertical ? in.right : in.bottom);
        main += vertical ? in.top : in.left;

        long count = cv->numberOfItemsInSection(s);
        std::vector<Size> sizes;
        for (long i = 0; i < count; ++i)
            sizes.push_back(delegate ? delegate->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, {s, i}) : itemSize_);

        // Fill lines: an item that does not fit starts the next one (an item wider than the line
        // gets a line of its own). Full lines spread their spare room between their items; the
        // last line keeps the minimum spacing; a line of one item centres it.
        std::size_t i = 0, n = sizes.size();
        // Each pass places the items from i up to but not including j as one line. With 320
        // available, items 90 wide and spacing 10, the used width grows 90, 190, 290; a fourth
        // item would need 390, so the line holds three.
        while (i < n) {
            std::size_t j = i;
            double used = 0, lineMain = 0;
            for (; j < n; ++j) {
                double c = crossOf(sizes[j]);
                double withItem = j == i ? c : used + itemSpacing + c;
                // The first item of a line is accepted whatever its size; otherwise an oversized
                // one would leave j equal to i and the loop would never advance. The small
                // tolerance keeps rounding in the sums from pushing out an item that fits exactly.
                if (j > i && withItem > available + 1e-9) break;
                used = withItem;
                lineMain = std::max(lineMain, mainOf(sizes[j]));
            }
            // Line spacing goes between lines only, not before the first or after the last of a
            // section.
            if (i > 0) main += lineSpacing;
            double spare = available - used, gap = itemSpacing, cross = leadCross;
            // A lone item is handled first because the division below would have no gaps to divide
            // by. One wider than the line has negative spare room, which is clamped so that it
            // starts at the leading inset. In the example above, 30 spare over two gaps makes each
            // gap 25, and the items start at 0, 115 and 230.
            if (j - i == 1) cross += std::max(0.0, spare) / 2;
            else if (j < n && spare > 0) gap += spare / static_cast<double>(j - i - 1);
            for (std::size_t k = i; k < j; ++k) {
                double c = crossOf(sizes[k]), m = mainOf(sizes[k]);
                section.items.push_back(rect(cross, main + (lineMain - m) / 2, c, m));
                cross += c + gap;
            }
            main += lineMain;
            i = j;
        }
        main += vertical ? in.bottom : in.right;

        double footerMain = mainOf(delegate ? delegate->collectionViewLayoutReferenceSizeForFooterInSection(*cv, *this, s)
                                            : footerSize_);
        if (footerMain > 0) section.footer = rect(0, main, crossExtent, footerMain);
        main += footerMain;
        sections_.push_back(std::move(section));
    }
    // The cross extent is the view's own, so an item wider than the view does not widen the
    // content.
    contentSize_ = vertical ? Size{crossExtent, main} : Size{main, crossExtent};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& r) const {
    // Scans every stored frame, giving each section's header, then its items, then its footer.
    std::vector<CollectionViewLayoutAttributes> out;
    auto supplementary = [&](const std::optional<Rect>& frame, const char* kind, long s) {
        if (frame && frameMeetsRect(*frame, r))
            out.push_back({{s, 0}, *frame, CollectionElementCategory::SupplementaryView, kind});
    };
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        long section = static_cast<long>(s);
        supplementary(sections_[s].header, kCollectionElementKindSectionHeader, section);
        for (std::size_t i = 0; i < sections_[s].items.size(); ++i)
            if (frameMeetsRect(sections_[s].items[i], r))
                out.push_back(cellAttributes({section, static_cast<long>(i)}, sections_[s].items[i]));
        supplementary(sections_[s].footer, kCollectionElementKindSectionFooter, section);
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& p) const {
    // A path outside the prepared sections or items gives no attributes instead of an out-of-range
    // index.
    if (p.section < 0 || p.row < 0 || static_cast<std::size_t>(p.section) >= sections_.size()) return std::nullopt;
    const auto& items = sections_[static_cast<std::size_t>(p.section)].items;
    if (static_cast<std::size_t>(p.row) >= items.size()) return std::nullopt;
    return cellAttributes(p, items[static_cast<std::size_t>(p.row)]);
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const IndexPath& p) const {
    if (p.section < 0 || static_cast<std::size_t>(p.section) >= sections_.size()) return std::nullopt;
    const Section& s = sections_[static_cast<std::size_t>(p.section)];
    // The kind is compared by its text, not by pointer. Any other kind has no frame, and the row
    // of the path is ignored: the result carries row 0.
    const auto& frame = kind == kCollectionElementKindSectionHeader ? s.header
                        : kind == kCollectionElementKindSectionFooter ? s.footer
                                                                      : std::optional<Rect>{};
    if (!frame) return std::nullopt;
    return CollectionViewLayoutAttributes{{p.section, 0}, *frame, CollectionElementCategory::SupplementaryView, kind};
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const {
    // Only the size matters, so scrolling, which moves the bounds' origin, does not force a new
    // prepare step.
    return newBounds.size != preparedFor_;
}

}  // namespace ui
