// The search screen's views, life cycle, requests and replies. The tables, thumbnails and row
// choices are in InStoreSearchViewController+Tables.cpp.
#include "catalogue/InStoreSearchViewController.h"

#include "catalogue/CurrentProduct.h"
#include "catalogue/InStoreSearchURL.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// These four names are the whole link between the search service's replies and this screen.
// viewDidAppear registers a handler under each, so a name that differs from the posted one leaves
// its handler silent.
constexpr const char* kSuggestionSuccess = "NOTIFICATION_SEARCH_SUGGESTION_SUCCESS";
constexpr const char* kSuggestionFailure = "NOTIFICATION_SEARCH_SUGGESTION_FAIL";
constexpr const char* kDetailSuccess = "NOTIFICATION_SEARCH_DETAIL_SUCCESS";
constexpr const char* kDetailFailure = "NOTIFICATION_SEARCH_DETAIL_FAIL";
constexpr const char* kSortDown = "Search-Sort-Down-10";
constexpr const char* kSortUp = "Search-Sort-Up-10";

ui::ColorRef grey(double white) { return ui::Color::colorWithWhite(white, 1); }
ui::ColorRef brandRed() { return ui::Color::colorWithRed(0.929, 0.110, 0.141, 1); }

// The title goes to the sort alert, while sortBy and sortKey go through sortProductsBy into the
// result page URL. The two price rows share a field and differ in the key alone: 1 for high to
// low, 0 for low to high.
struct SortChoice {
    const char* title;
    const char* sortBy;
    int sortKey;
};
// The order matters: sortProducts lists the titles in this order and didSelectRowAtIndex uses the
// chosen row as an index into the same array. Row 1, for example, gives the discount price field
// with key 0.
constexpr SortChoice kSortChoices[] = {
    {"Price - High to Low", "sku.PrdFullRtlFinalDiscountPrice", 1},
    {"Price - Low to High", "sku.PrdFullRtlFinalDiscountPrice", 0},
    {"Best Match", "p_SortDisplayName", 1},
    {"Best Reviews", "rating", 1},
};

}  // namespace

InStoreSearchViewController::~InStoreSearchViewController() {
    // The lookup is made in viewDidLoad, so it is null when the view was never loaded.
    if (productLookup) productLookup->clear();
}

double InStoreSearchViewController::scale() const { return Utils::uiScreenPercentage(kDesignWidth); }

// Life cycle.

void InStoreSearchViewController::viewDidLoad() {
    InStoreBaseViewController::viewDidLoad();
    // Puts the storyboard's busy views into their idle state. No cover exists yet at this point,
    // which stopIndicator allows for.
    stopIndicator();
    // The hooks end up inside productLookup, which this controller owns. A strong pointer in them
    // would make a cycle and the controller would not be destroyed, so each hook locks the weak
    // one when it runs.
    std::weak_ptr<InStoreSearchViewController> weak = selfAs<InStoreSearchViewController>();
    ProductLookup::Hooks hooks;
    hooks.busyHost = [weak]() -> ui::ViewRef {
        auto self = weak.lock();
        return self ? self->view() : nullptr;
    };
    hooks.presenter = [weak]() -> ui::ViewControllerRef { return weak.lock(); };
    hooks.beforePresent = [] {
        if (auto root = gInStoreRootController.lock()) root->showHideTopAndTabMenus(false);
    };
    hooks.busyView = [weak](bool busy) {
        auto self = weak.lock();
        if (!self) return;
        if (busy) self->startIndicator();
        else self->stopIndicator();
    };
    // Must exist before viewDidAppear, which starts its observing, and before a row choice asks
    // for a product.
    productLookup = ProductLookup::make(ProductLookupIssuer::Search, std::move(hooks));
    isSearchActive = true;
    view()->setClipsToBounds(true);
    edgesForExtendedLayout = ui::RectEdgeAll;
    customizeProductTableViewSection();
    addSearchbarToTop();
    // Scales the storyboard value in place, so it must run once per loaded view: at scale 1.5 a
    // constant of 40 becomes 60, and a second run would make it 90.
    if (auto spacing = suggestionTopSpacing.lock()) spacing->setConstant(spacing->constant() * scale());
}

void InStoreSearchViewController::customizeProductTableViewSection() {
    auto table = productTableView.lock();
    if (!table) return;
    table->setSectionHeaderHeight(5);
    table->setSectionFooterHeight(5);
    table->layer()->setCornerRadius(0);
    table->layer()->setMasksToBounds(true);
    table->setClipsToBounds(true);
}

// Builds the header with the field and its two buttons. Later handlers use searchTextField,
// btnSort, cancelBtn and the two field icons without a null test, so this has to run before any of
// them.
void InStoreSearchViewController::addSearchbarToTop() {
    const double s = scale();
    auto self = selfAs<InStoreSearchViewController>();
    auto table = productTableView.lock();

    searchHeader = std::make_shared<ui::View>(ui::Rect{0, 0, 320 * s, 50 * s});
    searchHeader->setBackgroundColor(ui::Color::whiteColor());
    searchHeader->layer()->setBorderWidth(0.5);
    searchHeader->layer()->setBorderColor(grey(0.714));

    btnSort = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Hidden until a result page with records arrives. The field's starting width below is chosen
    // from this state, so it is set first.
    btnSort->setHidden(true);
    btnSort->addTarget(self, &InStoreSearchViewController::sortProducts, ui::ControlEvent::TouchUpInside);
    btnSort->setTitle("SORT");
    btnSort->setImage(ui::Image::named(kSortDown));
    btnSort->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 12));
    btnSort->setTitleColor(grey(0.2));
    btnSort->setTitleColor(grey(0.651), ui::ControlStateBits::Highlighted);
    // Title, image and font are set by now. The layout is forced here because the insets below are
    // computed from the measured widths of the image and the title.
    btnSort->sizeToFit();
    btnSort->layoutIfNeeded();
    // The image stands to the right of the title.
    const double imageWidth = btnSort->imageView()->frame().width();
    const double titleWidth = btnSort->titleLabel()->frame().width();
    // Equal and opposite insets move a part without resizing it. With an image 10 wide and a title
    // 30 wide, the title moves 10 to the left and the image 30 to the right, so they change
    // places.
    btnSort->titleEdgeInsets = {0, -imageWidth, 0, imageWidth};
    btnSort->imageEdgeInsets = {0, titleWidth, 0, -titleWidth};
    const double tableWidth = table ? table->frame().width() : view()->frame().width();
    const ui::Rect buttonFrame{(tableWidth - 55 * s) * s, 10 * s, 50 * s, 30 * s};
    btnSort->setFrame(buttonFrame);

    // The sort button is still hidden, so the field takes the wide form: in a view 320 wide it is
    // 300 wide.
    searchTextField = std::make_shared<ui::TextField>(
        btnSort->isHidden() ? ui::Rect{10 * s, 10 * s, view()->frame().width() - 20, 30 * s}
                            : ui::Rect{10 * s, 10 * s, 240 * s, 30 * s});

    cancelBtn = std::make_shared<InStoreRoundedButtonView>();
    cancelBtn->setButtonType(ui::ButtonType::System);
    cancelBtn->setTitle("cancel");
    cancelBtn->setTitleColor(ui::Color::whiteColor());
    cancelBtn->setTitleColor(grey(0.714), ui::ControlStateBits::Selected);
    cancelBtn->titleLabel()->setFont(ui::Font::fontWithName("Helvetica-Bold", 12 * s));
    cancelBtn->setBackgroundColor(brandRed());
    // The cancel button takes the same place as the sort button, so the two must not show
    // together. Starting to edit hides sort and shows cancel; a page with records does the
    // reverse.
    cancelBtn->setFrame(buttonFrame);
    cancelBtn->addTarget(self, &InStoreSearchViewController::cancelSearch, ui::ControlEvent::TouchUpInside);
    cancelBtn->setHidden(true);

    searchTextField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    searchTextField->setBackgroundColor(ui::Color::whiteColor());
    searchTextField->textColor = grey(0.2);
    searchTextField->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 12 * s));
    searchTextField->placeholder = "Search..";
    searchTextField->borderStyle = ui::TextBorderStyle::RoundedRect;
    searchTextField->returnKeyType = ui::ReturnKeyType::Search;
    searchTextField->textAlignment = ui::TextAlignment::Center;
    searchTextField->keyboardType = ui::KeyboardType::ASCIICapable;
    // As delegate this screen learns of the start of editing and of the search key. Text changes
    // come by notification instead, registered in viewDidAppear.
    searchTextField->setDelegate(self);
    auto leftView = std::make_shared<ui::View>(ui::Rect{0, 0, 20 * s, 20 * s});
    textFeildLeftImage = std::make_shared<ui::ImageView>(ui::Rect{5 * s, 3 * s, 19 * s, 15 * s});
    textFeildLeftImage->setImage(ui::Image::named("Search-Field-Icon-30-Inactive"));
    // Lies over the search icon at the same origin. startTextFeildIndicator and
    // stopTextFeildIndicator show one and hide the other, so the field's left side does not shift.
    textFeildLeftImageIndicator = std::make_shared<ui::ImageView>(ui::Rect{5 * s, 3 * s, 15 * s, 15 * s});
    textFeildLeftImageIndicator->setImage(ui::Image::named("Loader_000"));
    textFeildLeftImageIndicator->setHidden(true);
    leftView->addSubview(textFeildLeftImage);
    leftView->addSubview(textFeildLeftImageIndicator);
    searchTextField->setLeftView(leftView);
    searchTextField->leftViewMode = ui::TextFieldViewMode::Always;

    searchHeader->addSubview(searchTextField);
    searchHeader->addSubview(btnSort);
    searchHeader->addSubview(cancelBtn);
    // The header is a child of the table rather than of the screen's view. Without a table it
    // stays unattached, but its controls still exist for the handlers that use them.
    if (table) table->addSubview(searchHeader);
    if (auto suggestions = searchTableView.lock()) suggestions->setHidden(true);
}

void InStoreSearchViewController::viewWillAppear(bool animated) {
    InStoreBaseViewController::viewWillAppear(animated);
    // Clears the row left selected in either list, for instance on return from a product page.
    for (const auto& weakTable : {productTableView, searchTableView})
        if (auto table = weakTable.lock())
            if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, animated);
    if (auto suggestions = searchTableView.lock()) suggestions->setSeparatorInset({});
    WebServiceManager::sharedWebServiceManager().doCountHit("search");
}

// Registers a member function as handler and keeps the token in observers_. The closure holds the
// controller weakly, so a registration does not keep the screen alive, and a notification that
// comes after its end does nothing.
void InStoreSearchViewController::observe(const std::string& name, const fnd::Value& sender,
                                          void (InStoreSearchViewController::*handler)(const fnd::Notification&)) {
    std::weak_ptr<InStoreSearchViewController> weak = selfAs<InStoreSearchViewController>();
    observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        name, sender, [weak, handler](const fnd::Notification& notification) {
            if (auto self = weak.lock()) ((*self).*handler)(notification);
        }));
}

void InStoreSearchViewController::viewDidAppear(bool animated) {
    InStoreBaseViewController::viewDidAppear(animated);
    // Each observe call appends a token, so the old ones go first. Otherwise a second appearance
    // without a disappearance between would run each handler twice per notification.
    observers_.clear();
    observe(kSuggestionSuccess, {}, &InStoreSearchViewController::getSearchSuggestionSuccess);
    observe(kSuggestionFailure, {}, &InStoreSearchViewController::getSearchSuggestionFailed);
    observe(kDetailSuccess, {}, &InStoreSearchViewController::getSearchDetailSuccess);
    observe(kDetailFailure, {}, &InStoreSearchViewController::getSearchDetailFailed);
    if (productLookup) productLookup->startObserving();
    ui::WindowRef shownIn = view()->window();
    // Passed as the sender for the keyboard notifications, to tie them to the window this view is
    // in. The view has its window by now, which is why this is not done in viewDidLoad; without
    // one the sender is left empty.
    fnd::Value window = shownIn ? fnd::Value(std::static_pointer_cast<fnd::Object>(shownIn)) : fnd::Value();
    observe(ui::kKeyboardWillShowNotification, window, &InStoreSearchViewController::keyboardWillShow);
    observe(ui::kKeyboardWillHideNotification, window, &InStoreSearchViewController::keyboardWillHide);
    observe(ui::kTextFieldTextDidChangeNotification, fnd::Value(std::static_pointer_cast<fnd::Object>(searchTextField)),
            &InStoreSearchViewController::textFieldDidChange);
    observe("NavDown", {}, &InStoreSearchViewController::navDown);
}

void InStoreSearchViewController::viewWillDisappear(bool animated) {
    InStoreBaseViewController::viewWillDisappear(animated);
    stopIndicator();
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
    // Ends the registrations made in viewDidAppear, which sets them all up again at the next
    // appearance.
    observers_.clear();
    if (productLookup) productLookup->stopObserving();
}

// Keyboard and field.

void InStoreSearchViewController::keyboardWillShow(const fnd::Notification&) { isSearchActive = true; }

void InStoreSearchViewController::keyboardWillHide(const fnd::Notification&) { isSearchActive = false; }

// Giving up the field's focus closes the keyboard.
void InStoreSearchViewController::navDown(const fnd::Notification&) { searchTextField->resignFirstResponder(); }

void InStoreSearchViewController::textFieldDidChange(const fnd::Notification&) {
    auto table = productTableView.lock();
    // With no results the background shows and the table is held still; with results it may scroll
    // again, until a suggestion reply locks it once more.
    if (products.empty()) {
        if (auto background = searchBackground.lock()) background->setHidden(false);
        if (table) table->setScrollEnabled(false);
    } else if (table) {
        table->setScrollEnabled(true);
    }
    const std::string text = searchTextField->text();
    // The length is counted in UTF-16 units: "ab" sends nothing, "abc" sends a request, and a
    // character outside the basic plane counts as two. At one or two units the earlier suggestions
    // and any awaited reply are left as they are.
    if (fnd::text::utf16Length(text) > 2) makeAServerCall(text);
    // An emptied field takes the suggestions away and also gives up the awaited reply, which would
    // otherwise open the list again under an empty field.
    if (text.empty()) {
        searchResults.clear();
        if (auto suggestions = searchTableView.lock()) suggestions->setHidden(true);
        forgetAwaitedSuggestion();
    }
}

bool InStoreSearchViewController::textFieldShouldBeginEditing(ui::TextField&) {
    const double s = scale();
    // Narrowed to 230 design units to leave room for the cancel button shown below.
    searchTextField->setFrame({10 * s, 10 * s, 230 * s, 30 * s});
    btnSort->setHidden(true);
    cancelBtn->setHidden(false);
    return true;
}

bool InStoreSearchViewController::textFieldShouldReturn(ui::TextField&) {
    search();
    return true;
}

// Drops the typed text and the suggestions but keeps the results. awaitedPage_ is left alone, so a
// result page already under way is still accepted and added when it arrives.
void InStoreSearchViewController::cancelSearch() {
    stopIndicator();
    // The offset stays with the results, which stay: a later page must follow them, not repeat
    // the first.
    isSearchActive = false;
    searchResults.clear();
    forgetAwaitedSuggestion();
    // A suggestion reply or an edit with no results may have locked the table, so scrolling is
    // given back here.
    if (auto table = productTableView.lock()) table->setScrollEnabled(true);
    if (auto suggestions = searchTableView.lock()) suggestions->setHidden(true);
    searchTextField->setText("");
    searchTextField->resignFirstResponder();
}

// Requests.

std::string InStoreSearchViewController::timeInMiliSeconds() const { return Utils::returnSearchTimestamp(); }

void InStoreSearchViewController::makeAServerCall(const std::string& term) {
    startTextFeildIndicator();
    suggestionURL = search::typeAheadURL(term, timeInMiliSeconds());
    // Replaces the URL awaited before: after "abc" and then "abcd", the reply for "abc" no longer
    // matches and is dropped. It is set before the request goes out, so that even an immediate
    // reply finds it.
    awaitedSuggestion_ = suggestionURL;
    WebServiceManager::sharedWebServiceManager().searchSuggestion(suggestionURL);
}

// Asks for one result page from the current offset, time stamp and order, so callers must set
// those first. The loader is shown for a new search or sort, while paging passes false and leaves
// the list usable.
void InStoreSearchViewController::makeAServerCallForDetailSearchList(const std::string& term, bool showLoader) {
    if (showLoader) startIndicator();
    searchDetailUrl = search::resultPageURL(term, timeStamp, recordPerPage, sortBy, sortKey);
    // A new search or sort overwrites this while an older page is still under way, which keeps the
    // old page's records out of the new list.
    awaitedPage_ = searchDetailUrl;
    WebServiceManager::sharedWebServiceManager().searchSuggestionDetail(searchDetailUrl);
}

// Closes the type-ahead state first, then starts a full search from the field's text. Giving up
// the awaited suggestion matters: its late reply would open the suggestion list over the results.
void InStoreSearchViewController::search() {
    stopIndicator();
    if (auto table = productTableView.lock()) table->setScrollEnabled(true);
    isSearchActive = false;
    searchResults.clear();
    forgetAwaitedSuggestion();
    if (auto suggestions = searchTableView.lock()) suggestions->setHidden(true);
    searchTextField->resignFirstResponder();
    const std::string text = searchTextField->text();
    // An empty field sends nothing, so the results shown keep their term and offset: paging on
    // must not fetch another term's first page into them.
    if (!text.empty()) {
        // Despite its name this is an offset, not a page size: after two pages with records it is
        // 20. The offset and the time stamp must be set before the request below, which reads
        // both.
        recordPerPage = 0;
        searchText = text;
        emptyProducts();
        timeStamp = timeInMiliSeconds();
        makeAServerCallForDetailSearchList(text, true);
    }
    appendToStoredList("searchterms", text);
}

void InStoreSearchViewController::scrollingFinish() {
    // Reaching the end can be reported several times while one page is loading. Without this guard
    // the same offset would be asked for again. Both result handlers clear the flag once the
    // awaited reply is in.
    if (isLoadingMoreData) return;
    isLoadingMoreData = true;
    // Uses the term of the last search, not the field, which may already hold other text that was
    // not searched for.
    makeAServerCallForDetailSearchList(searchText, false);
}

void InStoreSearchViewController::sortProducts(ui::Control& sender) {
    std::vector<std::string> titles;
    for (const SortChoice& choice : kSortChoices) titles.emplace_back(choice.title);
    alertProductSortingCriteria =
        AlertTableView::initWithCaller(selfAs<InStoreSearchViewController>(), titles, "Sort",
                                       fnd::Value(sender.selfAs<fnd::Object>()), btnSort);
    alertProductSortingCriteria->show();
    // The arrow points up while the choice is open; didSelectRowAtIndex turns it down again.
    btnSort->setImage(ui::Image::named(kSortUp));
}

void InStoreSearchViewController::didSelectRowAtIndex(long row, const fnd::Value&) {
    btnSort->setImage(ui::Image::named(kSortDown));
    alertProductSortingCriteria.reset();
    // The arrow and the alert are already put back by now, so a row outside the table, such as -1,
    // closes the choice and leaves the order unchanged.
    if (row < 0 || row >= static_cast<long>(std::size(kSortChoices))) return;
    const SortChoice& choice = kSortChoices[row];
    sortProductsBy(choice.sortBy, choice.sortKey);
}

void InStoreSearchViewController::sortProductsBy(const std::string& by, int key) {
    sortBy = by;
    sortKey = key;
    // Results in the old order cannot be mixed with pages in the new one, so the list, time stamp
    // and offset start afresh. With an empty list, as after a failed first page, the offset is
    // already 0 and the time stamp is reused.
    if (!products.empty()) {
        emptyProducts();
        timeStamp = timeInMiliSeconds();
        recordPerPage = 0;
    }
    makeAServerCallForDetailSearchList(searchText, true);
}

void InStoreSearchViewController::emptyProducts() {
    // Clearing and reloading belong together, as the table would otherwise go on showing rows
    // whose products are gone. The offset is not touched: both callers set it to 0 themselves.
    products.clear();
    pageFailed_ = false;
    if (auto table = productTableView.lock()) table->reloadData();
}

// Replies.

bool InStoreSearchViewController::answersAwaited(std::optional<std::string>& awaited,
                                                 const fnd::Notification& notification) {
    // With nothing awaited every reply is refused. Otherwise the request URL carried in the
    // notification must equal the awaited one exactly.
    if (!awaited || notification.userInfo[WebServiceManager::kRequestURLKey].stringValue() != *awaited) return false;
    // Consumed on the first match, so a second notification for the same URL is refused and cannot
    // add its page twice.
    awaited.reset();
    return true;
}

void InStoreSearchViewController::forgetAwaitedSuggestion() {
    // With nothing awaited the spinner is already stopped. Otherwise it must be stopped here,
    // because the late reply will be refused before its handler reaches that step.
    if (!awaitedSuggestion_) return;
    awaitedSuggestion_.reset();
    stopTextFeildIndicator();
}

void InStoreSearchViewController::getSearchSuggestionSuccess(const fnd::Notification& notification) {
    // Tested before anything else, so a stale reply changes neither the spinner nor the list that
    // belong to a newer term.
    if (!answersAwaited(awaitedSuggestion_, notification)) return;
    stopTextFeildIndicator();
    // Holds the result table still while the suggestions are open. search, cancelSearch and the
    // result replies release it.
    if (auto table = productTableView.lock()) table->setScrollEnabled(false);
    auto suggestions = searchTableView.lock();
    if (suggestions) suggestions->setHidden(false);
    fnd::log("====================== GOT SUCCESS SEARCH============");
    // Replaces the earlier suggestions, unlike result pages, which are appended. The reload must
    // follow, since the rows are drawn from this vector.
    searchResults = InStoreSearchProduct::parseSearchResponseWithDict(notification.object);
    if (suggestions) suggestions->reloadData();
}

void InStoreSearchViewController::getSearchSuggestionFailed(const fnd::Notification& notification) {
    if (!answersAwaited(awaitedSuggestion_, notification)) return;
    stopTextFeildIndicator();
    auto table = productTableView.lock();
    // A failed type-ahead leaves the current results usable. Suggestions from an earlier reply are
    // not cleared.
    if (table) table->setScrollEnabled(true);
    fnd::log("======================GOT FAILED SEARCH============");
    if (products.empty())
        if (auto background = searchBackground.lock()) background->setHidden(false);
    if (table) table->reloadData();
}

void InStoreSearchViewController::getSearchDetailSuccess(const fnd::Notification& notification) {
    if (!answersAwaited(awaitedPage_, notification)) return;
    stopIndicator();
    isLoadingMoreData = false;
    fnd::log("====================== GOT SUCCESS SEARCH DETAIL============");
    std::vector<InStoreSearchDetailProductRef> records =
        InStoreSearchDetailProduct::parseSearchResponseWithDict(notification.object);
    auto table = productTableView.lock();
    // Three outcomes: records are appended; an empty first page shows the background; an empty
    // later page changes neither list nor offset, as the results shown are complete so far.
    if (!records.empty()) {
        btnSort->setHidden(false);
        cancelBtn->setHidden(true);
        // Advances by a full page however many records came: seven records at offset 20 still move
        // it to 30. It moves on success alone, so a failed page is asked for again at the same
        // offset.
        recordPerPage += kPageSize;
        pageFailed_ = false;
        if (auto suggestions = searchTableView.lock()) suggestions->setHidden(true);
        products.insert(products.end(), records.begin(), records.end());
        if (table) table->reloadData();
    } else if (products.empty()) {
        // Nothing was found, so there is nothing to sort and no edit to cancel; both buttons go.
        btnSort->setHidden(true);
        cancelBtn->setHidden(true);
        if (auto background = searchBackground.lock()) background->setHidden(false);
        if (table) table->reloadData();
    }
    if (table) table->setScrollEnabled(true);
    const double width = btnSort->isHidden() ? view()->frame().width() - 20 : 240;
    searchTextField->setFrame({10, 10, width, 30});
}

void InStoreSearchViewController::getSearchDetailFailed(const fnd::Notification& notification) {
    if (!answersAwaited(awaitedPage_, notification)) return;
    stopIndicator();
    // Must be cleared on failure too, or scrollingFinish would refuse all further pages.
    isLoadingMoreData = false;
    // The same page is asked for again only when a person scrolls to the end once more.
    pageFailed_ = true;
    if (products.empty())
        if (auto background = searchBackground.lock()) background->setHidden(false);
    if (auto table = productTableView.lock()) table->reloadData();
    fnd::log("======================GOT FAILED SEARCH DETAIL============");
}

// Busy views.

void InStoreSearchViewController::startIndicator() {
    // Two starts can follow each other without a stop. The old cover goes first, because once the
    // pointer is replaced stopIndicator could no longer remove it.
    if (cover) cover->removeFromSuperview();
    ui::Rect bounds = view()->frame();
    // The origin is 0, 0 because the cover lies in this view's own coordinates, while the frame's
    // origin is relative to the parent.
    cover = std::make_shared<ui::View>(ui::Rect{0, 0, bounds.width(), bounds.height()});
    cover->setBackgroundColor(ui::Color::colorWithWhite(0.2, 0.5));
    view()->addSubview(cover);
    if (auto background = activityBackground.lock()) {
        // The cover was just added on top, so the busy panel is raised above it again.
        view()->bringSubviewToFront(background);
        background->setHidden(false);
    }
    if (auto indicator = activityIndicator.lock()) {
        indicator->setHidden(false);
        Utils::rotateLayerInfinite(indicator->layer());
    }
}

void InStoreSearchViewController::stopIndicator() {
    if (cover) cover->removeFromSuperview();
    if (auto background = activityBackground.lock()) background->setHidden(true);
    if (auto indicator = activityIndicator.lock()) {
        indicator->setHidden(true);
        // The rotation has no end of its own, so hiding the view is not enough to stop it.
        indicator->layer()->removeAllAnimations();
    }
}

void InStoreSearchViewController::startTextFeildIndicator() {
    Utils::rotateLayerInfinite(textFeildLeftImageIndicator->layer());
    textFeildLeftImageIndicator->setHidden(false);
    textFeildLeftImage->setHidden(true);
}

void InStoreSearchViewController::stopTextFeildIndicator() {
    textFeildLeftImageIndicator->setHidden(true);
    textFeildLeftImage->setHidden(false);
    textFeildLeftImageIndicator->layer()->removeAllAnimations();
}

// The product page.

void InStoreSearchViewController::makeServerCallToGetPoductDetails(const std::string& code, int producutType) {
    // Does nothing before viewDidLoad has made the lookup. Its progress and the resulting page
    // come back through the hooks set there.
    if (productLookup) productLookup->makeServerCallToGetPoductDetails(code, producutType);
}

void InStoreSearchViewController::appendToStoredList(const char* key, const std::string& text) {
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    fnd::Value stored = defaults.objectForKey(key);
    // A missing entry, or one that is not an array, starts a new list. An existing one is copied
    // so that it can be appended to; repeated terms are kept, in the order they were entered.
    fnd::Value list = stored.isArray() ? stored.mutableCopy() : fnd::Value::array();
    list.append(text);
    defaults.setObject(key, list);
    defaults.synchronize();
}
