// Nibs of the full comparison's rows ("DeviceWallMemoryRow", "DeviceWallOSRow", "DeviceWallPriceRow",
// "DeviceWallBatteryRow", "DeviceWallRatingRow"), 320 x 220 at design size: the device name and the
// remove button along the top, the kind's picture on the left and its values on the right. The
// pictures and the rating number follow their constraints. Also the page that lists them.
#include "devicewall/DeviceWallCollectionViewCell.h"
#include "devicewall/DeviceWallCompareDevicesCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"

namespace {

// The pictures are at most 90 wide at design size, so they end by 110 and leave a gap before the
// values at kValuesX. The value labels are 150 wide and end at 300, 20 short of the row's right
// edge.
constexpr double kWidth = 320, kHeight = 220, kLeft = 20, kValuesX = 150;
constexpr const char* kBold = "OrvaneSorel-Bold";
constexpr const char* kMedium = "OrvaneSorel-Medium";

// Creates the view through the loader and adds it on top of the parent's earlier subviews, so the
// order of the calls decides what covers what. The result keeps its own type V for further setup.
template <class V, class... Args>
std::shared_ptr<V> add(ui::NibLoader& loader, const ui::ViewRef& parent, Args&&... args) {
    auto view = loader.make<V>(std::forward<Args>(args)...);
    parent->addSubview(view);
    return view;
}

std::shared_ptr<ui::Label> addLabel(ui::NibLoader& loader, const ui::ViewRef& parent, const ui::Rect& frame,
                                    const char* font, double size, const std::string& text = "") {
    auto label = add<ui::Label>(loader, parent, frame);
    label->setFont(ui::Font::fontWithName(font, size));
    label->setText(text);
    return label;
}

// A constraint without a second item, so its constant is the whole value. The layout functions
// below read that constant directly: a Width or Height as a size, a Top as the y within the
// superview.
ui::LayoutConstraintRef constant(ui::NibLoader& loader, const ui::ViewRef& holder, const ui::ViewRef& item,
                                 ui::LayoutAttribute attribute, double value, const std::string& identifier) {
    return loader.constraint(holder, item, attribute, nullptr, ui::LayoutAttribute::NotAnAttribute, value, identifier);
}

// The parts every row has; answers the content view.
template <class Cell>
std::shared_ptr<Cell> makeRow(ui::NibLoader& loader) {
    // Returns the cell itself; the row builders take its content view from it and add their own
    // parts. Nothing here places a picture, since the rating row has none.
    auto cell = loader.make<Cell>(ui::Rect{0, 0, kWidth, kHeight});
    const ui::ViewRef& content = cell->contentView();
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Added first, so it lies behind the name, the buttons and whatever a row adds later.
    auto background = add<ui::View>(loader, content, ui::Rect{0, 0, kWidth, kHeight});
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto name = addLabel(loader, content, {kLeft, 10, 240, 24}, kBold, 16);
    name->setAutoresizingMask(ui::FlexibleWidth);
    // The button actions are methods of the base class, so the targets are added with a pointer of
    // that type. This lets one template serve all five cell types.
    const std::shared_ptr<DeviceWallCollectionViewCell> base = cell;
    auto remove = add<ui::Button>(loader, content, ui::Rect{kWidth - 40, 15, 30, 30});
    remove->setImage(ui::Image::named("Header-Icon-Close-Grey-24-Normal"));
    remove->setAutoresizingMask(ui::FlexibleLeftMargin);
    remove->addTarget(base, &DeviceWallCollectionViewCell::addToCompareDevice, ui::ControlEvent::TouchUpInside);
    // The two flexible margins hold this button to the bottom right corner as the row changes
    // size; at design size it sits at 280, 180.
    auto cart = add<ui::Button>(loader, content, ui::Rect{kWidth - 40, kHeight - 40, 30, 30});
    cart->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleTopMargin);
    cart->addTarget(base, &DeviceWallCollectionViewCell::addToCart, ui::ControlEvent::TouchUpInside);
    // Starts at the remove button's own y of 15, so the first layout pass leaves the button where
    // it is. The constraint does nothing by itself: the content view's layout function applies its
    // constant.
    auto spacing = constant(loader, content, remove, ui::LayoutAttribute::Top, 15, "addToCompareDevicesBtnTopSpacing");
    cell->backgroundColorView = background;
    cell->productName = name;
    cell->addToCompareDevicesBtn = remove;
    cell->addToCartBtn = cart;
    cell->addToCompareDevicesBtnTopSpacing = spacing;
    // The cell joins the loader's top-level objects before its row-specific parts exist. The row
    // builder fills in the same shared cell afterwards.
    loader.addTopLevel(cell);
    return cell;
}

// Carries the three constraints from constrain to placeFrom, which applies them, and to
// placePicture, which stores them in the cell.
struct Picture {
    ui::LayoutConstraintRef width, height, top;
};

// A picture placed at the left by its width, height and top constraints.
Picture constrain(ui::NibLoader& loader, const ui::ViewRef& content, const ui::ViewRef& picture, double w, double h,
                  double top) {
    return {constant(loader, content, picture, ui::LayoutAttribute::Width, w, "imageWidth"),
            constant(loader, content, picture, ui::LayoutAttribute::Height, h, "imageHeight"),
            constant(loader, content, picture, ui::LayoutAttribute::Top, top, "imageTopConstraint")};
}

// Places the picture and the row's remove button from their constraints at every layout pass.
void placeFrom(const ui::ViewRef& content, const ui::ViewRef& picture, const Picture& c,
               const DeviceWallCollectionViewCell& cell) {
    // The button and its spacing come from the cell, so makeRow must have set both outlets first.
    // The references are weak so that the layout function does not keep the views or constraints
    // alive.
    std::weak_ptr<ui::View> weakPicture = picture, weakButton = cell.addToCompareDevicesBtn.lock();
    std::weak_ptr<ui::LayoutConstraint> w = c.width, h = c.height, top = c.top,
                                        spacing = cell.addToCompareDevicesBtnTopSpacing;
    content->setLayoutFunction([weakPicture, weakButton, w, h, top, spacing](ui::View&) {
        // The picture is moved only when it and its three constraints still exist; otherwise it
        // keeps its last frame. For the memory row's starting constants of 82, 70 and 57 the frame
        // is 20, 57, 82, 70.
        if (auto p = weakPicture.lock(); p && w.lock() && h.lock() && top.lock()) {
            p->setFrame({kLeft, top.lock()->constant(), w.lock()->constant(), h.lock()->constant()});
        }
        if (auto b = weakButton.lock(); b && spacing.lock()) {
            // Only y is replaced. Keeping x from the current frame preserves the position that the
            // autoresizing mask gives the button when the row's width changes.
            const ui::Rect f = b->frame();
            b->setFrame({f.origin.x, spacing.lock()->constant(), f.size.width, f.size.height});
        }
    });
}

// The row's picture at the left, placed from its width, height and top constraints, which the
// cell keeps.
template <class Cell>
void placePicture(ui::NibLoader& loader, Cell& cell, const ui::ViewRef& picture, double w, double h, double top) {
    // The sizes passed in match the frame each row gives its picture, so the first layout pass
    // does not shift it. Later changes should go through the constraints kept in the cell, because
    // a frame set directly is overwritten at the next pass.
    const ui::ViewRef& content = cell.contentView();
    const Picture constraints = constrain(loader, content, picture, w, h, top);
    placeFrom(content, picture, constraints, cell);
    cell.imageWidth = constraints.width;
    cell.imageHeight = constraints.height;
    cell.imageTopConstraint = constraints.top;
}

// Gathers what addGauge makes, so that the row builder can store the holder, the gauge and both
// constraints in the outlets of its own cell type.
template <class G>
struct RatingGauge {
    std::shared_ptr<ui::View> holder;
    std::shared_ptr<G> gauge;
    ui::LayoutConstraintRef width, height;
};

// A rating gauge over the picture: its holder keeps to the picture's frame, the gauge to its own
// width and height constraints, so the rating grows with the constants the cell sets.
template <class G>
RatingGauge<G> addGauge(ui::NibLoader& loader, const ui::ViewRef& content, const ui::ViewRef& picture,
                        const std::string& widthIdentifier, const std::string& heightIdentifier) {
    // The picture must already have its frame, because the holder, the gauge and both constants
    // take their starting sizes from it. It must also already be in the content view, so that the
    // holder added now lies above it.
    const ui::Rect frame = picture->frame();
    auto holder = add<ui::View>(loader, content, frame);
    auto gauge = add<G>(loader, holder, ui::Rect{0, 0, frame.size.width, frame.size.height});
    auto width = constant(loader, holder, gauge, ui::LayoutAttribute::Width, frame.size.width, widthIdentifier);
    auto height = constant(loader, holder, gauge, ui::LayoutAttribute::Height, frame.size.height, heightIdentifier);
    std::weak_ptr<ui::View> weakPicture = picture;
    std::weak_ptr<G> weakGauge = gauge;
    std::weak_ptr<ui::LayoutConstraint> w = width, h = height;
    // The holder is passed in as self rather than captured, since a shared pointer to it inside
    // its own layout function would keep it alive forever.
    holder->setLayoutFunction([weakPicture, weakGauge, w, h](ui::View& self) {
        auto p = weakPicture.lock();
        auto g = weakGauge.lock();
        if (!p || !g || !w.lock() || !h.lock()) return;
        // Copying the frame unchanged works because the picture and the holder share the content
        // view as their superview, and so the same coordinates.
        self.setFrame(p->frame());
        // The gauge starts at the holder's top left corner and takes its size from its own
        // constants, not from the picture. Over a card 82 wide, a width constant of 41 makes it
        // cover the left half.
        g->setFrame({0, 0, w.lock()->constant(), h.lock()->constant()});
    });
    return {holder, gauge, width, height};
}

// The registrar is a namespace-scope constant that ties the nib's name to a builder. The builder
// works on the loader it is given and captures nothing, so it can run again for each row needed.
const ui::NibRegistrar memoryRow("DeviceWallMemoryRow", [](ui::NibLoader& loader) {
    auto cell = makeRow<MemoryCollectionViewCell>(loader);
    const ui::ViewRef& content = cell->contentView();
    auto card = add<ui::ImageView>(loader, content, ui::Rect{kLeft, 57, 82, 70});
    card->setImage(ui::Image::named("memoryCardGrey"));
    const auto rating = addGauge<InStoreMemoryCardRatingView>(loader, content, card, "memoryWidth", "memoryHeight");
    placePicture(loader, *cell, card, 82, 70, 57);
    cell->memoryImageView = card;
    cell->memoryRating = rating.holder;
    cell->memoryView = rating.gauge;
    cell->memoryCardLabelLabel = addLabel(loader, content, {kValuesX, 50, 150, 34}, kBold, 28);
    // The caption's text is fixed here, as is "Also in" below; the two value labels start empty.
    cell->memoryCardLabelStaticLabel = addLabel(loader, content, {kValuesX, 86, 150, 16}, kMedium, 12, "Memory");
    cell->otherMemoryCardLabel = addLabel(loader, content, {kValuesX, 120, 150, 20}, kMedium, 15);
    cell->otherMemoryCardStaticLabel = addLabel(loader, content, {kValuesX, 142, 150, 20}, kMedium, 15, "Also in");
    // These size the gauge, while imageWidth and imageHeight size the card under it. Resizing the
    // card alone moves and resizes the holder but leaves the gauge at its old size, so both pairs
    // have to change together.
    cell->memoryWidth = rating.width;
    cell->memoryHeight = rating.height;
});

const ui::NibRegistrar osRow("DeviceWallOSRow", [](ui::NibLoader& loader) {
    auto cell = makeRow<OperatingSystemCollectionViewCell>(loader);
    const ui::ViewRef& content = cell->contentView();
    auto icon = add<InStoreWebImageView>(loader, content, ui::Rect{kLeft, 30, 90, 90});
    // Keeps the icon's proportions when the width and height constants do not match its shape.
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    placePicture(loader, *cell, icon, 90, 90, 30);
    cell->productImage = icon;
    cell->operatingSystemLabel = addLabel(loader, content, {kValuesX, 60, 150, 50}, kMedium, 20);
});

const ui::NibRegistrar priceRow("DeviceWallPriceRow", [](ui::NibLoader& loader) {
    auto cell = makeRow<PriceCollectionViewCell>(loader);
    const ui::ViewRef& content = cell->contentView();
    auto image = add<InStoreWebImageView>(loader, content, ui::Rect{kLeft, 30, 70, 120});
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    placePicture(loader, *cell, image, 70, 120, 30);
    cell->productImage = image;
    cell->fullPriceLabel = addLabel(loader, content, {kValuesX, 40, 150, 34}, kBold, 28);
    // Unlike in the memory and battery rows, the captions get no text here. Each sits directly
    // under its value: the values start at 40, 100 and 146, the captions at 74, 120 and 166.
    cell->fullPriceStaticLabel = addLabel(loader, content, {kValuesX, 74, 150, 16}, kMedium, 12);
    cell->contractPriceLabel = addLabel(loader, content, {kValuesX, 100, 150, 20}, kMedium, 15);
    cell->contractPriceStaticLabel = addLabel(loader, content, {kValuesX, 120, 150, 16}, kMedium, 12);
    cell->orvaneTABOPriceLabel = addLabel(loader, content, {kValuesX, 146, 150, 20}, kMedium, 16);
    cell->orvaneTABOPriceStaticLabel = addLabel(loader, content, {kValuesX, 166, 150, 16}, kMedium, 12);
});

const ui::NibRegistrar batteryRow("DeviceWallBatteryRow", [](ui::NibLoader& loader) {
    auto cell = makeRow<BatteryCollectionViewCell>(loader);
    const ui::ViewRef& content = cell->contentView();
    // A plain view stands in the picture's place, with the outline image inside it. The
    // constraints resize this view, and the image follows through its flexible width and height.
    auto battery = add<ui::View>(loader, content, ui::Rect{kLeft, 30, 70, 120});
    auto outline = add<ui::ImageView>(loader, battery, ui::Rect{0, 0, 70, 120});
    outline->setImage(ui::Image::named("batteryGrey"));
    outline->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // The gauge's holder goes into the content view beside the battery view, not inside it,
    // because addGauge copies the battery view's frame in the content view's coordinates.
    const auto rating = addGauge<InStoreBatteryRatingView>(loader, content, battery, "scaleViewWidth", "scaleViewHeight");
    placePicture(loader, *cell, battery, 70, 120, 30);
    cell->batteryView = battery;
    cell->batteryRating = rating.holder;
    cell->batteryScaleView = rating.gauge;
    cell->batteryLabel = addLabel(loader, content, {kValuesX, 70, 150, 34}, kBold, 28);
    cell->batteryStaticLabel = addLabel(loader, content, {kValuesX, 106, 150, 16}, kMedium, 12, "Usage time");
    cell->scaleViewWidth = rating.width;
    cell->scaleViewHeight = rating.height;
});

// This row has no picture, so it skips placePicture and sets none of the image constraints. It
// installs a layout function of its own, which therefore has to place the remove button as well.
const ui::NibRegistrar ratingRow("DeviceWallRatingRow", [](ui::NibLoader& loader) {
    auto cell = makeRow<RatingCollectionViewCell>(loader);
    const ui::ViewRef& content = cell->contentView();
    auto number = addLabel(loader, content, {kLeft, 29, 280, 34}, kBold, 28);
    auto stars = add<InStoreStarRatingView>(loader, content, ui::Rect{kLeft, 80, 150, 28});
    // The stars start hidden, but the layout function still places them, so they are in position
    // if they are shown later.
    stars->setHidden(true);
    auto top = constant(loader, content, number, ui::LayoutAttribute::Top, 29, "ratingNumberTopSpacingContraint");
    std::weak_ptr<ui::Label> weakNumber = number;
    std::weak_ptr<InStoreStarRatingView> weakStars = stars;
    std::weak_ptr<ui::LayoutConstraint> weakTop = top;
    std::weak_ptr<ui::View> weakButton = cell->addToCompareDevicesBtn.lock();
    std::weak_ptr<ui::LayoutConstraint> spacing = cell->addToCompareDevicesBtnTopSpacing;
    content->setLayoutFunction([weakNumber, weakStars, weakTop, weakButton, spacing](ui::View&) {
        auto n = weakNumber.lock();
        auto s = weakStars.lock();
        auto t = weakTop.lock();
        if (n && s && t) {
            n->setFrame({kLeft, t->constant(), n->frame().size.width, n->frame().size.height});
            // The stars follow the number: with a top of 29 and a number 34 high they go to 73,
            // which replaces the starting y of 80 at the first pass. Raising the top constant
            // moves both by the same amount.
            s->setFrame({kLeft, t->constant() + n->frame().size.height + 10, s->frame().size.width,
                         s->frame().size.height});
        }
        // Does for this row what placeFrom does for the others, and also changes nothing but y.
        if (auto b = weakButton.lock(); b && spacing.lock()) {
            const ui::Rect f = b->frame();
            b->setFrame({f.origin.x, spacing.lock()->constant(), f.size.width, f.size.height});
        }
    });
    cell->ratingNumberLabel = number;
    cell->ratingView = stars;
    cell->ratingNumberTopSpacingContraint = top;
});

}  // namespace

namespace {

// Nib "DeviceWallCompareDevicesCell": a page of the comparison, a vertical list of rows filling it.
const ui::NibRegistrar comparisonPage("DeviceWallCompareDevicesCell", [](ui::NibLoader& loader) {
    // The height of 480 is only the design size; the list inside is resized with the page through
    // its mask. The row nibs are referred to by name, so their builders need not have run before
    // this one.
    auto page = loader.make<DeviceWallCompareDevicesCell>(ui::Rect{0, 0, kWidth, 480});
    auto layout = ui::CollectionViewFlowLayout::layout();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    // With no spacing between lines the rows touch, so any gap has to come from the rows' own
    // contents.
    layout->setMinimumLineSpacing(0);
    auto rows = loader.make<ui::CollectionView>(ui::Rect{0, 0, kWidth, 480}, layout);
    rows->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // The first string of each pair is the identifier a row is dequeued by, the second the nib's
    // name, which must match one of the registrars above. A new kind of row needs a registrar and
    // a pair here.
    const std::pair<const char*, const char*> kinds[] = {{"memory", "DeviceWallMemoryRow"},
                                                         {"os", "DeviceWallOSRow"},
                                                         {"price", "DeviceWallPriceRow"},
                                                         {"battery", "DeviceWallBatteryRow"},
                                                         {"rating", "DeviceWallRatingRow"}};
    for (const auto& [identifier, nib] : kinds) rows->registerNib(nib, identifier);
    // The plain row of a page whose kind none of the five serves.
    rows->registerClass<ui::CollectionViewCell>(DeviceWallCompareDevicesCell::kEmptyRowIdentifier);
    // The page supplies the rows and handles the list's events, so the list is bound to this one
    // page object. The outlet set below gives the page its way back to the list.
    rows->setDataSource(page);
    rows->setDelegate(page);
    page->contentView()->addSubview(rows);
    page->collectionView = rows;
    loader.addTopLevel(page);
});

}  // namespace
