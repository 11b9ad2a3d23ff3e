// The Find tab of the in-store mode: a search field over the result list. From the third typed
// character every change asks the search service for suggestions, shown in a second list under
// the field; the keyboard's search key runs a full search whose results come in pages of ten,
// the next page asked for when the last result is shown; the sort button re-runs the search in
// one of four orders; choosing a suggestion or a result opens its product page (lookup by
// product id). Typed terms and chosen names go to the user defaults for the visit report.
//
// Made from storyboard "InStoreSearch", identifier "search", which connects the outlets and makes
// the screen the data source and delegate of both tables. Observes only while visible.
//
// Main thread only. Search replies are matched to the request they answer by its URL: a reply to
// an earlier term, page or sort than the one awaited is dropped. A thumbnail goes to the product
// it was fetched for, wherever that product now stands.
#pragma once

#include "catalogue/InStoreSearchProduct.h"
#include "catalogue/ProductLookup.h"
#include "instore/InStoreBaseViewController.h"
#include "instore/InStoreScalingViews.h"
#include "services/AlertTableView.h"
#include "services/IconDownloader.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class InStoreSearchViewController : public InStoreBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TextFieldDelegate,
                                    public AlertTableViewDelegate {
public:
    static constexpr int kPageSize = 10;
    static constexpr double kDesignWidth = 320;

    ~InStoreSearchViewController() override;

    // Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void addSearchbarToTop();
    void customizeProductTableViewSection();

    // Keyboard and field.
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    void navDown(const fnd::Notification& notification);
    void textFieldDidChange(const fnd::Notification& notification);
    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void cancelSearch();

    // Requests.
    void makeAServerCall(const std::string& term);
    void makeAServerCallForDetailSearchList(const std::string& term, bool showLoader);
    // Milliseconds since 1970 as "%lld".
    std::string timeInMiliSeconds() const;
    void search();
    void scrollingFinish();
    void sortProducts(ui::Control& sender);
    void didSelectRowAtIndex(long row, const fnd::Value& withContext) override;
    void sortProductsBy(const std::string& sortBy, int sortKey);

    // Replies (each handler drops what does not answer the awaited request).
    void getSearchSuggestionSuccess(const fnd::Notification& notification);
    void getSearchSuggestionFailed(const fnd::Notification& notification);
    void getSearchDetailSuccess(const fnd::Notification& notification);
    void getSearchDetailFailed(const fnd::Notification& notification);

    // Busy views: the cover of a full search, the field's spinner of a type-ahead.
    void startIndicator();
    void stopIndicator();
    void startTextFeildIndicator();
    void stopTextFeildIndicator();

    // Thumbnails.
    void loadImagesForOnscreenRows();
    void startIconDownload(const InStoreSearchDetailProductRef& product, const ui::IndexPath& forIndexPath);

    // The product page of a chosen suggestion or result (type 333).
    void makeServerCallToGetPoductDetails(const std::string& code, int producutType);

    // Both tables.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                        const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // From the storyboard.
    std::weak_ptr<ui::TableView> productTableView;
    std::weak_ptr<ui::TableView> searchTableView;
    std::weak_ptr<ui::View> searchBackground;
    std::weak_ptr<ui::View> activityBackground;
    std::weak_ptr<ui::ImageView> activityIndicator;
    std::weak_ptr<ui::LayoutConstraint> suggestionTopSpacing;

    // Built in code.
    ui::ViewRef searchHeader;
    ui::TextFieldRef searchTextField;
    ui::ButtonRef btnSort;
    std::shared_ptr<InStoreRoundedButtonView> cancelBtn;
    ui::ImageViewRef textFeildLeftImage;
    ui::ImageViewRef textFeildLeftImageIndicator;
    ui::ViewRef cover;
    AlertTableViewRef alertProductSortingCriteria;

    // The suggestions shown, and every result page of the current search in arrival order.
    std::vector<InStoreSearchProductRef> searchResults;
    std::vector<InStoreSearchDetailProductRef> products;
    std::string searchText;
    // Taken once per search (or new sort) and sent with each of its pages.
    std::string timeStamp;
    // The offset of the next page.
    int recordPerPage = 0;
    bool isLoadingMoreData = false;
    // The keyboard shows.
    bool isSearchActive = false;
    // Empty until a sort is chosen; kept for the rest of the visit.
    std::string sortBy;
    int sortKey = 0;
    // The last URLs built.
    std::string suggestionURL;
    std::string searchDetailUrl;
    // The product lookups of this screen (their running operations are its serverCalls).
    ProductLookupRef productLookup;

private:
    // The reply answers the request awaited in `awaited`, which it then consumes.
    static bool answersAwaited(std::optional<std::string>& awaited, const fnd::Notification& notification);
    // A type-ahead reply still to come is no longer wanted (the field emptied, a search began).
    void forgetAwaitedSuggestion();
    // The emptied list goes off the screen at once.
    void emptyProducts();
    // After a failed page, a scroll that ends with the last result in view asks again.
    void retryFailedPageIfAtEnd();
    void observe(const std::string& name, const fnd::Value& sender,
                 void (InStoreSearchViewController::*handler)(const fnd::Notification&));
    static void appendToStoredList(const char* key, const std::string& text);
    double scale() const;

    std::optional<std::string> awaitedSuggestion_;
    std::optional<std::string> awaitedPage_;
    bool pageFailed_ = false;
    std::vector<fnd::ObserverTokenRef> observers_;
    // Running thumbnail fetches; each is dropped once it has ended.
    std::vector<IconDownloaderRef> iconDownloads_;
};
