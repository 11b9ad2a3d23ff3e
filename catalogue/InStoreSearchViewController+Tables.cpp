// The search screen's two tables: the suggestion list and the result list (one section per
// result), their rows, scrolling, thumbnails and the choice of a row.
#include "catalogue/CurrentProduct.h"
#include "catalogue/InStoreSearchViewController.h"
#include "catalogue/SearchTableCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/HTMLText.h"
#include "platform/ui/Nib.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

constexpr const char* kSuggestionCell = "SearchTableCell";
constexpr const char* kResultCell = "ProductTableCell";

ui::ColorRef grey(double white) { return ui::Color::colorWithWhite(white, 1); }

// A waiting row of the identifier, else the first cell of the nib.
template <class Cell>
std::shared_ptr<Cell> rowCell(ui::TableView& tableView, const char* identifier, const char* nibName) {
    // The cast also turns away a waiting cell of another class, and the nib is then tried.
    if (auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCellWithIdentifier(identifier)))
        return cell;
    for (const fnd::Value& object : ui::Nib::loadNamed(nibName, nullptr).elements())
        if (auto cell = object.objectAs<Cell>()) return cell;
    // Last resort when the nib holds no such cell: a plain one, so that the table always gets a
    // cell. Its outlets may be empty, which is why the callers test each one before using it.
    return std::make_shared<Cell>(ui::TableViewCellStyle::Default, identifier);
}

// Tells whether the value has any text to show, store or fetch.
bool isSet(const fnd::Value& text) { return !text.stringValue().empty(); }

}  // namespace

long InStoreSearchViewController::numberOfSectionsInTableView(ui::TableView& tableView) {
    // One controller serves both tables, so each callback first compares addresses to learn which
    // table is asking; every other table is treated as the result list.
    if (&tableView == searchTableView.lock().get()) return 1;
    return static_cast<long>(products.size());
}

long InStoreSearchViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, long) {
    // Each result is a section with a single row, which lets the section footers form the gaps
    // between results.
    if (&tableView != searchTableView.lock().get()) return 1;
    fnd::log(fnd::format("=====searchTableView  %lu ======", static_cast<unsigned long>(searchResults.size())));
    return static_cast<long>(searchResults.size());
}

double InStoreSearchViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath&) {
    return &tableView == searchTableView.lock().get() ? 40 : 70;
}

double InStoreSearchViewController::tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) {
    if (&tableView == searchTableView.lock().get()) return 0;
    // The first section leaves room for the search header lying over the list's top.
    return section == 0 ? 60 : 0;
}

double InStoreSearchViewController::tableViewHeightForFooterInSection(ui::TableView& tableView, long section) {
    if (&tableView == searchTableView.lock().get())
        return ui::TableViewDelegate::tableViewHeightForFooterInSection(tableView, section);
    // The gap under each result. With rows of 70 and the first header of 60, ten results take 60 +
    // 10 * 75 = 810.
    return 5;
}

ui::TableViewCellRef InStoreSearchViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
    if (&tableView == searchTableView.lock().get()) {
        auto cell = rowCell<SearchTableCell>(tableView, kSuggestionCell, "InStoreSearchTableCell");
        // A row beyond the current list gets the bare cell, as indexing searchResults with it
        // would read past the end.
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(searchResults.size())) return cell;
        const InStoreSearchProduct& suggestion = *searchResults[static_cast<std::size_t>(indexPath.row)];
        if (auto title = cell->title.lock()) {
            // Twice, so that entities escaped twice over read as their characters too.
            title->setText(ui::plainTextFromHTML(ui::plainTextFromHTML(suggestion.sku_displayName.stringValue())));
            title->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 12));
            title->setTextColor(grey(0.2));
        }
        // Suggestions have no price line, so this label is hidden.
        if (auto lable1 = cell->lable1.lock()) lable1->setHidden(true);
        cell->separatorInset = {};
        return cell;
    }

    // The first result row to be drawn takes the search background away.
    if (auto background = searchBackground.lock()) background->setHidden(true);
    auto cell = rowCell<ProductTableCell>(tableView, kResultCell, "InStoreProductTableCell");
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(products.size())) return cell;
    const InStoreSearchDetailProductRef& product = products[static_cast<std::size_t>(indexPath.section)];
    if (auto title = cell->title.lock()) title->setText(ui::plainTextFromHTML(product->sku_displayName.stringValue()));
    if (auto lable1 = cell->lable1.lock()) {
        // Two decimals in every case: 49.9 shows as "$49.90".
        lable1->setText(fnd::format("$%.2f", product->sku_PrdFullRtlStartsAtPrice.doubleValue()));
        lable1->setTextColor(grey(0.2));
        lable1->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 12));
    }
    if (auto lable2 = cell->lable2.lock()) lable2->setHidden(true);
    if (auto thumbnail = cell->thumbnailImageView.lock()) {
        // A picture already stored on the product is shown at once; only a product without one
        // starts a fetch.
        if (product->icon) {
            thumbnail->setImage(product->icon);
            thumbnail->setHidden(false);
        } else {
            // A reused row must not keep showing another product's picture while this one loads.
            thumbnail->setImage(nullptr);
            startIconDownload(product, indexPath);
        }
    }

    ui::ViewRef former = cell->backgroundView();
    // The new background takes over the frame of the one it replaces, or an empty frame when the
    // cell had none. The frame must be known here because the rounded path below is built from the
    // bounds.
    auto background = std::make_shared<BackgroundView>(former ? former->frame() : ui::Rect{});
    background->setBackgroundColor(ui::Color::whiteColor());
    background->layer()->setBorderWidth(0.5);
    background->layer()->setBorderColor(grey(0.714));
    ui::ShapeLayer& shape = background->shapeLayer();
    shape.path = ui::BezierPath::bezierPathWithRoundedRect(background->bounds(), 2);
    shape.fillColor = cell->textLabel()->backgroundColor();
    shape.strokeColor = grey(0.714);
    shape.lineWidth = 0.5;
    cell->setBackgroundView(background);
    auto selected = std::make_shared<ui::View>();
    selected->setBackgroundColor(grey(0.651));
    cell->setSelectedBackgroundView(selected);

    // Drawing the last result calls scrollingFinish(): with 20 results that is section 19. While
    // pageFailed_ is set this is held back, so redrawing the row does not repeat the call;
    // retryFailedPageIfAtEnd makes it once scrolling has come to rest.
    if (indexPath.section == static_cast<long>(products.size()) - 1 && !pageFailed_) scrollingFinish();
    return cell;
}

void InStoreSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // Done before any range check, so the row does not stay highlighted when the choice leads
    // nowhere.
    tableView.deselectRowAtIndexPath(indexPath, true);
    std::string productId;
    if (&tableView == searchTableView.lock().get()) {
        searchTextField->resignFirstResponder();
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(searchResults.size())) return;
        InStoreSearchProductRef suggestion = searchResults[static_cast<std::size_t>(indexPath.row)];
        gScannedProductCode.reset();
        // A chosen suggestion records both what was typed and the name that was picked; a chosen
        // result records only its name. Names are stored as the reply gave them, markup included.
        appendToStoredList("searchterms", searchTextField->text());
        if (isSet(suggestion->sku_displayName)) appendToStoredList("searchhits", suggestion->sku_displayName.stringValue());
        productId = suggestion->product_repositoryId.stringValue();
    } else {
        if (indexPath.section < 0 || indexPath.section >= static_cast<long>(products.size())) return;
        InStoreSearchDetailProductRef product = products[static_cast<std::size_t>(indexPath.section)];
        if (isSet(product->sku_displayName)) appendToStoredList("searchhits", product->sku_displayName.stringValue());
        productId = product->product_repositoryId.stringValue();
    }
    // Both tables meet here with a product id; a record without one ends the choice with no
    // lookup.
    if (!productId.empty()) makeServerCallToGetPoductDetails(productId, ProductLookup::kProductIdType);
}

// Scrolling.

void InStoreSearchViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (isSearchActive) searchTextField->resignFirstResponder();
    // The flag is read again instead of using an else: if giving up the keyboard ends the search,
    // the thumbnails load on this same drag.
    if (!isSearchActive) loadImagesForOnscreenRows();
}

void InStoreSearchViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (!isSearchActive) loadImagesForOnscreenRows();
}

void InStoreSearchViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    // A list that is still gliding is left to scrollViewDidEndDecelerating, so the work is done
    // when the rows have come to rest.
    if (willDecelerate) return;
    if (!isSearchActive) loadImagesForOnscreenRows();
    // Both tables report their scrolling here, but only the result list has pages to retry.
    if (&scrollView == productTableView.lock().get()) retryFailedPageIfAtEnd();
}

void InStoreSearchViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (!isSearchActive) loadImagesForOnscreenRows();
    if (&scrollView == productTableView.lock().get()) retryFailedPageIfAtEnd();
}

// Calls scrollingFinish() again after a failed page, but only when the last result is in view. It
// runs when scrolling ends, so each retry takes a new movement by the user.
void InStoreSearchViewController::retryFailedPageIfAtEnd() {
    auto table = productTableView.lock();
    if (!pageFailed_ || products.empty() || !table) return;
    const long last = static_cast<long>(products.size()) - 1;
    std::vector<ui::IndexPath> visible = table->indexPathsForVisibleRows();
    if (std::none_of(visible.begin(), visible.end(), [last](const ui::IndexPath& p) { return p.section == last; }))
        return;
    // Cleared before the call, since clearing it afterwards could wipe out a new failure recorded
    // by that call.
    pageFailed_ = false;
    scrollingFinish();
}

// Thumbnails.

void InStoreSearchViewController::loadImagesForOnscreenRows() {
    auto table = productTableView.lock();
    if (products.empty() || !table) return;
    for (const ui::IndexPath& indexPath : table->indexPathsForVisibleRows()) {
        // The table's visible rows may be those of a longer, earlier list, so each section is
        // checked against products.
        if (indexPath.section < 0 || indexPath.section >= static_cast<long>(products.size())) continue;
        const InStoreSearchDetailProductRef& product = products[static_cast<std::size_t>(indexPath.section)];
        if (!product->icon) startIconDownload(product, indexPath);
    }
}

void InStoreSearchViewController::startIconDownload(const InStoreSearchDetailProductRef& product,
                                                    const ui::IndexPath&) {
    if (!isSet(product->thumbnailImageUrl)) return;
    // Fetches that ended, well or not, are let go.
    std::erase_if(iconDownloads_, [](const IconDownloaderRef& d) { return !d->imageConnection; });
    // iconDownloads_ is what keeps the fetch alive, while its handler holds the screen, the
    // product and the downloader itself weakly. A strong reference to the downloader in its own
    // handler would be a cycle that never frees it.
    auto downloader = std::make_shared<IconDownloader>();
    downloader->imageURLString = product->thumbnailImageUrl.stringValue();
    std::weak_ptr<InStoreSearchViewController> weakSelf = selfAs<InStoreSearchViewController>();
    std::weak_ptr<InStoreSearchDetailProduct> weakProduct = product;
    std::weak_ptr<IconDownloader> weakDownloader = downloader;
    // The picture belongs to the product it was asked for: the row is looked up when it arrives,
    // since a new search or sort may have put another product where this one stood.
    downloader->completionHandler = [weakSelf, weakProduct, weakDownloader] {
        auto self = weakSelf.lock();
        auto product = weakProduct.lock();
        auto downloader = weakDownloader.lock();
        // A fetch that brought no picture leaves the icon empty, so the product is asked for again
        // when its row is next drawn or scrolled into view.
        if (!self || !product || !downloader || !downloader->image) return;
        // Stored before the row is looked up, so the picture is kept for later drawing even when
        // no cell shows the product now.
        product->icon = downloader->image;
        auto at = std::find(self->products.begin(), self->products.end(), product);
        auto table = self->productTableView.lock();
        if (at == self->products.end() || !table) return;
        // The position in products is the section: the fourth product is section 3, row 0.
        ui::IndexPath indexPath{static_cast<long>(at - self->products.begin()), 0};
        // The table gives no cell for a row that is off screen; the stored icon is then used when
        // the row is drawn.
        if (auto cell = std::dynamic_pointer_cast<ProductTableCell>(table->cellForRowAtIndexPath(indexPath)))
            if (auto thumbnail = cell->thumbnailImageView.lock()) {
                thumbnail->setImage(product->icon);
                thumbnail->setHidden(false);
            }
    };
    // Added before the start, so the list already owns the downloader if the handler runs at once,
    // and after the clean-up above, which would drop it for having no connection yet.
    iconDownloads_.push_back(downloader);
    downloader->startDownload();
}
