// The screens the product pages push from their cards, as scenes of both product-page storyboards
// ("InStoreGetProductDetails" and "InStoreGetProductDetailsWall"): "inStoreWebView" (the text
// page), "inStoreProductCompatibleDeviceDetailController" (the compatible devices) and
// "inStoreProductReviewDetailController" (the reviews). Each has the product page's bar of
// add-to-cart and go-to-cart buttons along the bottom; the nibs of their cells and of the reviews
// header are here too.
#include "catalogue/InStoreProductCompatibleDeviceDetailController.h"
#include "catalogue/InStoreProductReviewDetailController.h"
#include "catalogue/InStoreProductWebViewController.h"
#include "instore/InStoreStyle.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/WebView.h"

#include <array>

namespace {

// Both the bar's height and the amount the content area gives up, so content and buttons meet
// exactly.
constexpr double kButtonBarHeight = 50;
// These names link two places: Registrations stores a builder under each, and the collection views
// ask for their nibs by the same name.
constexpr const char* kCompatibleDeviceCellNib = "InStoreProductCompatibleDeviceCell";
constexpr const char* kReviewCellNib = "InStoreProductReviewCollectionCell";
constexpr const char* kReviewHeaderNib = "InStoreReviewHeaderView";
// Each height is used twice, for the nib's own frame and for the flow layout's item or header
// size; sharing the constant keeps the two equal.
constexpr double kDeviceCellHeight = 170, kReviewHeaderHeight = 210;

ui::ColorRef textGrey() { return ui::Color::colorWithRed(0.2, 0.2, 0.2, 1); }

// Callers pass a height of 0 where the label's height is to be set later.
ui::LabelRef label(ui::NibLoader& loader, const ui::Rect& frame, const std::string& fontName, double size) {
    auto l = loader.make<ui::Label>(frame);
    l->setFont(ui::Font::fontWithName(fontName, size));
    l->setTextColor(textGrey());
    return l;
}

// The screen's root with the two cart buttons along its bottom, wired to the page; the content
// goes into the area above them (returned in `content`).
ui::ViewRef rootWithCartButtons(InStoreProductSubPage& page, ui::NibLoader& loader, ui::Rect& content) {
    dev::Rect screen = dev::Screen::mainScreen().bounds();
    auto root = loader.make<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    root->setBackgroundColor(ui::Color::whiteColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Written before the buttons are made, because their top is the content's height. On a 320 by
    // 568 screen the content is 518 high and the buttons start at y 518.
    content = {0, 0, screen.width, screen.height - kButtonBarHeight};

    auto add = loader.make<ui::Button>(ui::Rect{0, content.height(), screen.width / 2, kButtonBarHeight});
    add->setTitle("Add to Cart");
    add->setBackgroundColor(InStoreStyle::red());
    auto edit =
        loader.make<ui::Button>(ui::Rect{screen.width / 2, content.height(), screen.width / 2, kButtonBarHeight});
    edit->setTitle("Go to Cart");
    edit->setBackgroundColor(ui::Color::colorWithRed(0.345, 0.353, 0.361, 1));
    // The bar stays along the bottom of whatever room the navigation controller gives the screen.
    add->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth | ui::FlexibleRightMargin);
    // Each button stretches in width and has a flexible margin on the side of its neighbour, so
    // both share a change in width and neither covers the other.
    edit->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth | ui::FlexibleLeftMargin);
    for (const auto& button : {add, edit}) {
        button->setTitleColor(ui::Color::whiteColor());
        button->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 15));
        root->addSubview(button);
    }
    // The targets are methods of the shared base type, so the text, device and review screens all
    // answer the two buttons through the same pair of methods.
    auto self = page.selfAs<InStoreProductSubPage>();
    add->addTarget(self, &InStoreProductSubPage::addtoCart, ui::ControlEvent::TouchUpInside);
    edit->addTarget(self, &InStoreProductSubPage::editToCart, ui::ControlEvent::TouchUpInside);
    page.addToCartButton = add;
    page.editToCartButton = edit;
    return root;
}

// --- The text page ---

ui::ViewRef buildWebPage(ui::ViewController& controller, ui::NibLoader& loader) {
    // An unchecked cast: it holds because Registrations pairs this builder with the web
    // controller's factory.
    auto& page = static_cast<InStoreProductWebViewController&>(controller);
    ui::Rect content;
    auto root = rootWithCartButtons(page, loader, content);
    auto web = loader.make<ui::WebView>(content);
    web->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    web->setBackgroundColor(ui::Color::whiteColor());
    // The web view fills the area above the bar, and its mask lets it follow the root when that is
    // resized.
    root->addSubview(web);
    page.webView = web;
    return root;
}

// --- The compatible devices ---

void buildDeviceCell(ui::NibLoader& loader) {
    // Half the screen's width, the same as the item size in buildDeviceList, so the frames set
    // here fit the cell as it is shown.
    const double width = dev::Screen::mainScreen().bounds().width / 2;
    auto cell = loader.make<InStoreProductCompatibleDeviceCell>(ui::Rect{0, 0, width, kDeviceCellHeight});
    auto picture = loader.make<InStoreWebImageView>(ui::Rect{10, 10, width - 20, 120});
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(picture);
    // Shares its top of 134 with the button below and starts with no height, so at first only the
    // button has room to show text.
    auto title = label(loader, {10, 134, width - 20, 0}, "OrvaneSorel-Book", 12);
    cell->contentView()->addSubview(title);
    auto titleButton = loader.make<ui::Button>(ui::Rect{5, 134, width - 10, 30});
    // The button only displays text. With interaction off it takes no touches, which leaves them
    // to the cell.
    titleButton->setUserInteractionEnabled(false);
    titleButton->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Book", 12));
    titleButton->setTitleColor(textGrey());
    cell->contentView()->addSubview(titleButton);
    cell->backgroundImage = picture;
    cell->title = title;
    cell->titleButton = titleButton;
    // Makes the cell the nib's top-level object, which is what a collection view looks for when it
    // loads the nib. The outlets are set before this.
    loader.addTopLevel(cell);
}

ui::ViewRef buildDeviceList(ui::ViewController& controller, ui::NibLoader& loader) {
    auto list = controller.selfAs<InStoreProductCompatibleDeviceDetailController>();
    ui::Rect content;
    auto root = rootWithCartButtons(*list, loader, content);
    // Takes the top 40 points of the content; the collection view starts at 40 and is 40 shorter
    // to make room.
    auto header = label(loader, {15, 0, content.width() - 30, 40}, "OrvaneSorel-Bold", 14);
    root->addSubview(header);

    auto layout = ui::CollectionViewFlowLayout::layout();
    // Two cells fill a row exactly: on a 320-point screen, 160 + 160 = 320. This needs the zero
    // spacing below, since with any gap the second cell would no longer fit and would move to the
    // next row.
    layout->setItemSize({content.width() / 2, kDeviceCellHeight});
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    auto collection = loader.make<ui::CollectionView>(ui::Rect{0, 40, content.width(), content.height() - 40}, layout);
    collection->setBackgroundColor(ui::Color::whiteColor());
    collection->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Found by name, so the nib's builder must be registered before the first cell is asked for;
    // Registrations does this during static initialisation.
    collection->registerNib(kCompatibleDeviceCellNib, InStoreProductCompatibleDeviceCell::kReuseIdentifier);
    collection->setDataSource(list);
    collection->setDelegate(list);
    root->addSubview(collection);

    list->numberOfCompatibleProduct = header;
    list->compatibleDevicesCollectionView = collection;
    return root;
}

// --- The reviews ---

std::array<ui::LabelRef, 4> categoryRows(ui::NibLoader& loader, ui::View& header, double top,
                                         std::array<ui::ImageViewRef, 4>& bars) {
    // The order matters: buildReviewHeader assigns the returned labels and the filled `bars` to
    // its outlets by index, so a title moved here would stand beside another category's score.
    const std::array<const char*, 4> titles{"Ease of Use", "Design", "Features", "Performance"};
    std::array<ui::LabelRef, 4> scores;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Rows are 24 apart. With a top of 95 they start at 95, 119, 143 and 167, and the last
        // ends at 187, inside the header's 210.
        const double y = top + 24 * static_cast<double>(i);
        auto title = label(loader, {15, y, 110, 20}, "OrvaneSorel-Book", 12);
        title->setText(titles[i]);
        header.addSubview(title);
        // The offset of 4 centres the 12-point bar in the 20-point row: 4 + 12 + 4 = 20.
        bars[i] = loader.make<ui::ImageView>(ui::Rect{130, y + 4, 125, 12});
        // All rows start on the same picture; the bars go back to the caller so that the header
        // can change them later.
        bars[i]->setImage(ui::Image::named("Product-Reviews-Bar-25-Zero"));
        header.addSubview(bars[i]);
        scores[i] = label(loader, {265, y, 40, 20}, "OrvaneSorel-Bold", 12);
        scores[i]->setTextAlignment(ui::TextAlignment::Right);
        header.addSubview(scores[i]);
    }
    return scores;
}

// Runs whenever the nib is loaded: it builds the views, hands them to the header's outlets, then
// makes the header the top-level object.
void buildReviewHeader(ui::NibLoader& loader) {
    const double width = dev::Screen::mainScreen().bounds().width;
    auto header = loader.make<InStoreReviewHeaderView>(ui::Rect{0, 0, width, kReviewHeaderHeight});
    header->setBackgroundColor(ui::Color::colorWithRed(0.918, 0.933, 0.937, 1));

    // The average and its stars sit either side of the centre line.
    auto rating = loader.make<ui::View>(ui::Rect{0, 10, width, 30});
    header->addSubview(rating);
    auto ratingLabel = label(loader, {width / 2 - 78 - 60, 0, 70, 30}, "OrvaneSorel-Bold", 18);
    rating->addSubview(ratingLabel);
    // At 15 points high in a 30-point row, the y of 7 leaves 7 above and 8 below.
    auto stars = loader.make<InStoreStarRatingView>(ui::Rect{width / 2 - 40, 7, 81, 15});
    stars->starColor = InStoreStyle::red();
    rating->addSubview(stars);
    // The offset is from the rating view's own centre: at 320 wide, -30 asks for the label's
    // centre at 130, and 30 below asks for the stars' centre at 190.
    auto toLabel = loader.constraint(rating, ratingLabel, ui::LayoutAttribute::CenterX, rating,
                                     ui::LayoutAttribute::CenterX, -30, "centerConstraint");
    auto toStars = loader.constraint(rating, stars, ui::LayoutAttribute::CenterX, rating,
                                     ui::LayoutAttribute::CenterX, 30, "centerConstraint");

    auto recommend = loader.make<ui::Button>(ui::Rect{15, 48, width - 30, 30});
    // Used as a line of text, not as something to press.
    recommend->setUserInteractionEnabled(false);
    recommend->setTitleColor(textGrey());
    recommend->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 12));
    header->addSubview(recommend);

    std::array<ui::ImageViewRef, 4> bars;
    // The button above ends at 78, so a top of 95 leaves 17 points before the first category.
    auto scores = categoryRows(loader, *header, 95, bars);

    header->reviewRating = rating;
    header->reviewRatingLabel = ratingLabel;
    header->ratingView = stars;
    header->recommendBtn = recommend;
    // Both constraints carry the identifier "centerConstraint", so that cannot tell them apart;
    // their order here, label first and stars second, can.
    header->centerConstraints = {toLabel, toStars};
    // Indexes follow the titles in categoryRows: 0 is ease of use, 1 design, 2 features and 3
    // performance, for the scores here and the bars below.
    header->easeOfUserLable = scores[0];
    header->designLabel = scores[1];
    header->featuresLabel = scores[2];
    header->performanceLabel = scores[3];
    header->easeOfUserRatingImage = bars[0];
    header->designRatingImage = bars[1];
    header->featuresRatingImage = bars[2];
    header->performanceRatingImage = bars[3];
    loader.addTopLevel(header);
}

// The widths come from the screen, while the height of 95 is only a start: the text label is laid
// out from whatever height the cell is given.
void buildReviewCell(ui::NibLoader& loader) {
    const double width = dev::Screen::mainScreen().bounds().width;
    auto cell = loader.make<InStoreProductReviewCollectionCell>(ui::Rect{0, 0, width, 95});
    auto ratingView = loader.make<ui::View>(ui::Rect{15, 10, 90, 15});
    cell->contentView()->addSubview(ratingView);
    auto stars = loader.make<InStoreStarRatingView>(ui::Rect{0, 0, 81, 15});
    stars->starColor = InStoreStyle::red();
    ratingView->addSubview(stars);
    // Starts at width - 115 and is 100 wide, so its right-aligned text ends 15 points from the
    // edge, matching the left margin.
    auto date = label(loader, {width - 115, 10, 100, 15}, "OrvaneSorel-Book", 11);
    date->setTextAlignment(ui::TextAlignment::Right);
    cell->contentView()->addSubview(date);
    auto title = label(loader, {15, 32, width - 30, 20}, "OrvaneSorel-Bold", 13);
    cell->contentView()->addSubview(title);
    // The height of 0 is replaced by the layout function below. Zero lines means no limit, so a
    // long review wraps within the 252 points.
    auto text = label(loader, {15, 56, 252, 0}, "OrvaneSorel-Book", 12);
    text->setNumberOfLines(0);
    cell->contentView()->addSubview(text);
    auto recommend = loader.make<ui::Button>(ui::Rect{width - 45, 32, 30, 30});
    recommend->setUserInteractionEnabled(false);
    recommend->setImage(ui::Image::named("Product-Icon-Recommend-24"));
    // Hidden from the start, so a cell shows the icon only once other code turns it on through the
    // outlet.
    recommend->setHidden(true);
    cell->contentView()->addSubview(recommend);

    // The text takes what the cell has below its title.
    std::weak_ptr<ui::Label> weakText = text;
    // Set on the content view, so the height it reads is the content view's and not the cell's.
    // The label is held weakly because it lives inside the view that stores this function.
    cell->contentView()->setLayoutFunction([weakText](ui::View& v) {
        // The 70 is the label's top of 56 plus 14 below it. At 95 high the text gets 25 points; at
        // 70 or less it gets 0, since the maximum stops the height from going negative.
        if (auto t = weakText.lock()) t->setFrame({15, 56, 252, std::max(0.0, v.bounds().height() - 70)});
    });

    // The outlets are set before the cell is handed to the loader, so whoever receives it finds
    // them filled.
    cell->ratingView = ratingView;
    cell->starRatingView = stars;
    cell->dateLabel = date;
    cell->reviewTitle = title;
    cell->reviewTextLabel = text;
    cell->recommendBtn = recommend;
    loader.addTopLevel(cell);
}

ui::ViewRef buildReviews(ui::ViewController& controller, ui::NibLoader& loader) {
    auto screen = controller.selfAs<InStoreProductReviewDetailController>();
    ui::Rect content;
    auto root = rootWithCartButtons(*screen, loader, content);

    auto layout = ui::CollectionViewFlowLayout::layout();
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    // A flow layout shows no section header while this size is zero, so registering the header's
    // nib is not enough by itself.
    layout->setHeaderReferenceSize({content.width(), kReviewHeaderHeight});
    auto collection = loader.make<ui::CollectionView>(content, layout);
    collection->setBackgroundColor(ui::Color::whiteColor());
    collection->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Cells are registered by identifier alone; the header below also needs its element kind, as
    // it is a supplementary view.
    collection->registerNib(kReviewCellNib, InStoreProductReviewCollectionCell::kReuseIdentifier);
    collection->registerNib(kReviewHeaderNib, ui::kCollectionElementKindSectionHeader,
                            InStoreReviewHeaderView::kReuseIdentifier);
    // One controller supplies both the cells and the header, and also acts as the delegate.
    collection->setDataSource(screen);
    collection->setDelegate(screen);
    root->addSubview(collection);
    screen->customerReviewsCollectionView = collection;
    return root;
}

// Page fixes only which controller the factory makes. `build` receives it as a plain
// ViewController, so the compiler cannot check that the two belong together; each call below must
// pair them correctly.
template <class Page>
ui::StoryboardScene scene(ui::ViewRef (*build)(ui::ViewController&, ui::NibLoader&)) {
    return {[](ui::NibLoader& loader) { return loader.make<Page>(); }, build, {}};
}

// Exists for its constructor, which does all the registering for this file when the single object
// below is created.
struct Registrations {
    Registrations() {
        // The nibs are stored as builder functions, so no view is made here; each builder runs
        // when its nib is loaded.
        ui::Nib::registerNib(kCompatibleDeviceCellNib, buildDeviceCell);
        ui::Nib::registerNib(kReviewCellNib, buildReviewCell);
        ui::Nib::registerNib(kReviewHeaderNib, buildReviewHeader);
        // Registers the same three scenes under both storyboards, six in all, so a product page
        // can find them by the same name whichever storyboard it came from.
        for (const char* board : {"InStoreGetProductDetails", "InStoreGetProductDetailsWall"}) {
            ui::Storyboard::registerScene(board, "inStoreWebView",
                                          scene<InStoreProductWebViewController>(buildWebPage));
            ui::Storyboard::registerScene(board, "inStoreProductCompatibleDeviceDetailController",
                                          scene<InStoreProductCompatibleDeviceDetailController>(buildDeviceList));
            ui::Storyboard::registerScene(board, "inStoreProductReviewDetailController",
                                          scene<InStoreProductReviewDetailController>(buildReviews));
        }
    }
};

// Created during static initialisation. The order between source files is not fixed, so these
// scenes may be registered before or after the product page of the same storyboard, and nothing
// here may depend on that page being there already.
const Registrations registrations;

}  // namespace
