// Collection view layouts: where each item and supplementary view (section headers and footers)
// of a collection view goes, and how large the content is. A layout is prepared by its
// collection view before any cell is asked for, so the content size is valid while cells are
// configured; it is prepared again after invalidateLayout, a reload, a batch of updates or a
// change of the view's size.
//
// The flow layout places items in lines (rows when scrolling vertically, columns when scrolling
// horizontally), with the platform's default spacing of 10 points between lines and between
// items, section insets, per-item sizes (zero sizes allowed) and header and footer reference
// sizes, each of which the collection view's flow-layout delegate can answer per section or item.
// Main thread only.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

// The platform's kinds of supplementary views of a flow layout.
extern const char* const kCollectionElementKindSectionHeader;   // "UICollectionElementKindSectionHeader"
extern const char* const kCollectionElementKindSectionFooter;   // "UICollectionElementKindSectionFooter"

enum class CollectionElementCategory { Cell, SupplementaryView };

struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    CollectionElementCategory category = CollectionElementCategory::Cell;
    std::string representedElementKind;   // for supplementary views
    bool hidden = false;
    double alpha = 1;
    long zIndex = 0;
};

class CollectionViewLayout : public Object {
public:
    // The collection view this layout serves (set by the view), or null.
    CollectionView* collectionView() const { return collectionView_; }

    // Computes the layout from the collection view's data source and delegate.
    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const = 0;
    // Every element whose frame meets the rectangle (in content coordinates), items in order.
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& path) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& path) const;
    // Whether a change of the view's bounds to `newBounds` needs the layout prepared again.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const;
    // The layout is prepared again before the view next lays out or is asked where items are.
    void invalidateLayout();

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
};
using CollectionViewLayoutRef = std::shared_ptr<CollectionViewLayout>;

enum class CollectionViewScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> layout() { return std::make_shared<CollectionViewFlowLayout>(); }

    // Defaults for what the delegate does not answer. Changing one invalidates the layout.
    CollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(CollectionViewScrollDirection d) { scrollDirection_ = d; invalidateLayout(); }
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size s) { itemSize_ = s; invalidateLayout(); }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double s) { lineSpacing_ = s; invalidateLayout(); }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double s) { interitemSpacing_ = s; invalidateLayout(); }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& e) { sectionInset_ = e; invalidateLayout(); }
    // Only the height counts when scrolling vertically, only the width when horizontally.
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size s) { headerSize_ = s; invalidateLayout(); }
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size s) { footerSize_ = s; invalidateLayout(); }

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& path) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override;

private:
    struct Section {
        std::optional<Rect> header, footer;
        std::vector<Rect> items;
    };

    CollectionViewScrollDirection scrollDirection_ = CollectionViewScrollDirection::Vertical;
    Size itemSize_{50, 50};
    double lineSpacing_ = 10, interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerSize_, footerSize_;

    std::vector<Section> sections_;
    Size contentSize_;
    Size preparedFor_;
};
using CollectionViewFlowLayoutRef = std::shared_ptr<CollectionViewFlowLayout>;

}  // namespace ui
