/*
 * Fills the pages of a paged strip from the card dictionary and fetches their background pictures.
 * The collection view asks for the page count, which also feeds the page control, and then for
 * each cell, where the texts go into the left or right label set. Configuring a cell also makes
 * its background the pending picture and starts the download, and returnedNewImage later compares
 * the arriving URL with the pending one. The card must be set before the strip asks for its pages,
 * since both the count and the cells read it.
 */
#include "instore/InStorePromoBannerView.h"

#include "instore/InStorePagedCards.h"
#include "services/Utils.h"
#include "services/ImageArrivalIndex.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Text.h"

#include <initializer_list>

namespace {

// A page text: JSON null (or anything but a text) shows as empty.
std::string pageText(const fnd::Value& value) { return value.isString() ? value.str() : ""; }

// The backend writes line breaks as a backslash followed by n.
std::string withLineBreaks(const std::string& text) { return fnd::text::replaceAll(text, "\\n", "\n"); }

// Outlets are weak, so these helpers skip one that is not connected or whose view is gone, and the
// rest of the page is still filled.
void show(const std::weak_ptr<ui::Label>& outlet, const std::string& text) {
    if (auto label = outlet.lock()) label->setText(text);
}

void hide(const std::weak_ptr<ui::View>& outlet, bool hidden) {
    if (auto view = outlet.lock()) view->setHidden(hidden);
}

void setConstant(const std::weak_ptr<ui::LayoutConstraint>& outlet, double constant) {
    if (auto constraint = outlet.lock()) constraint->setConstant(constant);
}

}  // namespace

// The arrival index knows this view by its address, so the entry has to go before the address
// becomes invalid.
InStorePromoBannerView::~InStorePromoBannerView() { ImageArrivalIndex::shared().remove(this); }

void InStorePromoBannerView::initView() {
    ImageArrivalIndex& index = ImageArrivalIndex::shared();
    index.addReceiver(selfAs<InStorePromoBannerView>());
    index.setURL(this, currentCellImageUrl);
    baseUiSize = 320;
}

long InStorePromoBannerView::numberOfSectionsInCollectionView(ui::CollectionView& /*collectionView*/) { return 1; }

long InStorePromoBannerView::collectionViewNumberOfItemsInSection(ui::CollectionView& /*collectionView*/,
                                                                  long /*section*/) {
    const long pages = static_cast<long>(cardJson["content"].count());
    if (auto control = pageControl.lock()) control->setNumberOfPages(pages);
    return pages;
}

ui::Size InStorePromoBannerView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                            ui::CollectionViewLayout& /*layout*/,
                                                                            const ui::IndexPath& /*indexPath*/) {
    return collectionView.bounds().size;
}

ui::CollectionViewCellRef InStorePromoBannerView::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                       const ui::IndexPath& indexPath) {
    auto dequeued = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    auto cell = std::dynamic_pointer_cast<InStorePromoBannerCell>(dequeued);
    // A cell of another class is handed back unfilled, and the pending picture stays that of the
    // previous page.
    if (!cell) return dequeued;
    const fnd::Value page = cardJson["content"][indexPath.item()];
    const fnd::Value attributes = page["textattr"];
    const std::string title = withLineBreaks(pageText(page["displaytitle"]));
    const std::string subtitle = withLineBreaks(pageText(page["displaysubtitle"]));
    const std::string description = withLineBreaks(pageText(page["displaydescription"]));
    // The hours are shown as they come; only the other three texts have their written line breaks
    // converted.
    const std::string hours = pageText(page["storehourstext"]);
    const fnd::Value fontColor = attributes["fontcolor"];
    // Without a colour of its own the page keeps the laid-out text colour.
    const ui::ColorRef color =
        fontColor.isString() && !fontColor.str().empty() ? Utils::colorFromHexString(fontColor.str()) : nullptr;

    const bool clocks = page.contains("storehourstext");
    hide(cell->leftClock, !clocks);
    hide(cell->rightClock, !clocks);

    // An align of 1 selects the left set and any other number the right. Both layouts are set each
    // time, because a reused cell may last have shown the other side.
    const bool left = attributes["align"].intValue() == 1;
    hide(cell->leftLayout, !left);
    hide(cell->rightLayout, left);
    if (left) {
        show(cell->leftTitle, title);
        show(cell->leftSubtitle, subtitle);
        show(cell->leftDescription, description);
        show(cell->leftStoreTimes, hours);
        // Cells are reused, so the flag keeps the scaling to one run per cell. Each side has its
        // own flag because a cell can serve a left page first and a right page later, and only the
        // side in use is scaled.
        if (!cell->updatedLeftLabelSizes) {
            cell->updatedLeftLabelSizes = true;
            for (const auto& label : {cell->leftTitle, cell->leftSubtitle, cell->leftDescription, cell->leftStoreTimes})
                Utils::changeFontSizeFromScreenPercentage(label.lock(), baseUiSize);
        }
        // The left texts keep to half the page, for example 160 in a cell 320 wide. This is set
        // again at each configuration, so it follows a changed cell width.
        const double half = cell->frame().width() / 2;
        for (const auto& width : {cell->leftTitleWidth, cell->leftSubtitleWidth, cell->leftDescriptionWidth,
                                  cell->leftStoreTimeViewWidth})
            setConstant(width, half);
        if (color)
            for (const auto& label : {cell->leftTitle, cell->leftSubtitle, cell->leftDescription, cell->leftStoreTimes})
                if (auto l = label.lock()) l->setTextColor(color);
    } else {
        show(cell->rightTitle, title);
        show(cell->rightSubtitle, subtitle);
        show(cell->rightDescription, description);
        show(cell->rightStoreTimes, hours);
        if (!cell->updatedRightLabelSizes) {
            cell->updatedRightLabelSizes = true;
            for (const auto& label :
                 {cell->rightTitle, cell->rightSubtitle, cell->rightDescription, cell->rightStoreTimes})
                Utils::changeFontSizeFromScreenPercentage(label.lock(), baseUiSize);
        }
        if (color)
            for (const auto& label : {cell->leftTitle, cell->leftSubtitle, cell->leftDescription, cell->leftStoreTimes,
                                      cell->rightTitle, cell->rightSubtitle, cell->rightDescription,
                                      cell->rightStoreTimes})
                if (auto l = label.lock()) l->setTextColor(color);
    }

    // View and URL change together, since returnedNewImage checks the URL and then draws into the
    // view. Both, and the index entry, are in place before the download is requested, so even an
    // arrival during that call finds the right page.
    currentCellImageView = cell->backgroundImage;
    currentCellImageUrl = page["imageurl"].str();
    ImageArrivalIndex::shared().setURL(this, currentCellImageUrl);
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(currentCellImageUrl);
    return cell;
}

void InStorePromoBannerView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto control = pageControl.lock()) pagedcards::followScrollPosition(*control, scrollView);
}

void InStorePromoBannerView::returnedNewImage(const fnd::Notification& notification) {
    pagedcards::showPendingImage(notification, currentCellImageUrl, currentCellImageView);
}
