/*
 * Builds the views of the checkout screens in code instead of loading them from a nib. The helpers
 * take the caller's loader, create a view through it and return it, while makeItemList gives its
 * list a factory that builds each row with a loader of the row's own. Positions that can change
 * are not fixed at creation: layout functions read the current constants of height and width
 * constraints at each pass, so changing a constant is enough to move what depends on it. These
 * functions hold weak references and skip what no longer exists.
 */
#include "resources/CheckoutScenes.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenMetrics.h"

#include <algorithm>

namespace checkoutscenes {

namespace {

// The row prototype at its design size; the list sizes each row.
constexpr double kRowWidth = 280, kRowHeight = 111, kTopHeight = 70, kImageSide = 60;

// The steps build on each other: views first, then the constraints on them, then the layout
// functions that read both, then the cell's outlets and button targets, and awakeAll at the end.
CartProductCollectionCellRef makeItemCell() {
    ui::NibLoader loader(nullptr, nullptr);
    auto cell = loader.make<CartProductCollectionCell>(ui::Rect{0, 0, kRowWidth, kRowHeight});
    cell->setBackgroundColor(ui::Color::whiteColor());
    const ui::ViewRef& content = cell->contentView();

    auto top = loader.make<ui::View>(ui::Rect{0, 0, kRowWidth, kTopHeight});
    content->addSubview(top);
    auto thumbnail = loader.make<ui::ImageView>(ui::Rect{5, 5, kImageSide, kImageSide});
    thumbnail->setContentMode(ui::ContentMode::ScaleAspectFit);
    top->addSubview(thumbnail);
    // The zero x and width hold only until the first layout pass. The top band's layout function
    // places the title and both prices beside the picture, because their x depends on the
    // picture's width.
    auto title = makeLabel(loader, {0, 5, 0, 34}, "", 14);
    title->setNumberOfLines(2);
    top->addSubview(title);
    auto listPrice = makeLabel(loader, {0, 44, 70, 20}, "", 12, true);
    auto netPrice = makeLabel(loader, {0, 44, 70, 20}, "", 12, true);
    top->addSubview(listPrice);
    top->addSubview(netPrice);

    // This band and the remove band get no frame here; the content view's layout function gives
    // each one half of the space under the top band.
    auto add = loader.make<ui::View>();
    content->addSubview(add);
    auto quantityCaption = makeLabel(loader, {5, 8, 30, 24}, "Qty", 12);
    add->addSubview(quantityCaption);
    // The caption ends at 35, this button spans 40 to 84 and "Edit" spans 90 to 134, which fits
    // the 140 points this band has at the design width of 280.
    auto quantity = loader.make<ui::Button>(ui::Rect{40, 6, 44, 28});
    quantity->setTitleColor(InStoreStyle::darkGrey());
    quantity->layer()->setBorderWidth(0.5);
    quantity->layer()->setBorderColor(InStoreStyle::lightGrey());
    add->addSubview(quantity);
    auto addButton = loader.make<ui::Button>(ui::Rect{90, 6, 44, 28});
    addButton->setTitle("Edit");
    addButton->setTitleColor(InStoreStyle::red());
    add->addSubview(addButton);

    auto remove = loader.make<ui::View>();
    content->addSubview(remove);
    auto removeButton = loader.make<ui::Button>(ui::Rect{0, 6, 80, 28});
    removeButton->setTitle("Remove");
    removeButton->setTitleColor(InStoreStyle::red());
    remove->addSubview(removeButton);

    // With no second item, the constant is itself the height. The cell keeps this constraint and
    // the two image ones, so a new constant set there is picked up at the next layout pass.
    auto topHeight = loader.constraint(content, top, ui::LayoutAttribute::Height, nullptr,
                                       ui::LayoutAttribute::NotAnAttribute, kTopHeight, "topViewHeight");
    auto imageWidth = loader.constraint(top, thumbnail, ui::LayoutAttribute::Width, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, kImageSide, "imageWidth");
    auto imageHeight = loader.constraint(top, thumbnail, ui::LayoutAttribute::Height, nullptr,
                                         ui::LayoutAttribute::NotAnAttribute, kImageSide, "imageHeight");

    // Weak references keep the layout function from prolonging the life of the views and the
    // constraint.
    std::weak_ptr<ui::View> weakTop = top, weakAdd = add, weakRemove = remove;
    std::weak_ptr<ui::LayoutConstraint> weakTopHeight = topHeight;
    content->setLayoutFunction([weakTop, weakAdd, weakRemove, weakTopHeight](ui::View& v) {
        const double w = v.bounds().width(), h = v.bounds().height();
        const double topH = weakTopHeight.lock() ? weakTopHeight.lock()->constant() : kTopHeight;
        if (auto t = weakTop.lock()) t->setFrame({0, 0, w, topH});
        // In a row of 280 by 111 with a top height of 70, both lower bands are 140 wide and 41
        // high. The max keeps the height at zero when the row is shorter than its top band.
        if (auto a = weakAdd.lock()) a->setFrame({0, topH, w / 2, std::max(0.0, h - topH)});
        if (auto r = weakRemove.lock()) r->setFrame({w / 2, topH, w / 2, std::max(0.0, h - topH)});
    });
    std::weak_ptr<ui::ImageView> weakThumbnail = thumbnail;
    std::weak_ptr<ui::Label> weakTitle = title, weakList = listPrice, weakNet = netPrice;
    std::weak_ptr<ui::LayoutConstraint> weakWidth = imageWidth, weakHeight = imageHeight;
    // The default capture copies only the names the body uses, here the weak ones. Naming a shared
    // pointer such as thumbnail in the body would make the function keep that view alive.
    top->setLayoutFunction([=](ui::View& v) {
        const double w = v.bounds().width();
        const double side = weakWidth.lock() ? weakWidth.lock()->constant() : kImageSide;
        const double sideH = weakHeight.lock() ? weakHeight.lock()->constant() : kImageSide;
        if (auto i = weakThumbnail.lock()) i->setFrame({5, 5, side, sideH});
        // A picture 60 wide gives x = 75: in a row of 280 the title is 200 wide and the prices
        // start at 75 and 150. With an image width of 0 the texts move left to 15.
        const double x = side + 15;
        if (auto t = weakTitle.lock()) t->setFrame({x, 5, std::max(0.0, w - x - 5), 34});
        if (auto l = weakList.lock()) l->setFrame({x, 44, 70, 20});
        if (auto n = weakNet.lock()) n->setFrame({x + 75, 44, 70, 20});
    });

    cell->title = title;
    cell->lable1 = listPrice;
    cell->lable2 = netPrice;
    cell->lable3 = quantityCaption;
    cell->thumbnailImageView = thumbnail;
    cell->addQuantityLable = quantity;
    cell->addQuantityOutlet = addButton;
    cell->removeItemOutlet = removeButton;
    cell->topView = top;
    cell->addView = add;
    cell->removeView = remove;
    cell->topViewHeight = topHeight;
    cell->imageWidth = imageWidth;
    cell->imageHeight = imageHeight;
    for (const ui::ButtonRef& button : {quantity, addButton})
        button->addTarget(cell, &CartProductCollectionCell::addQuantity, ui::ControlEvent::TouchUpInside);
    removeButton->addTarget(cell, &CartProductCollectionCell::removeItem, ui::ControlEvent::TouchUpInside);
    // Called last, so that whatever it wakes finds the outlets, constraints and targets in place.
    loader.awakeAll();
    return cell;
}

}  // namespace

ui::ViewRef makeRoot(ui::NibLoader& loader) {
    const ui::Rect screen = ui::screenBounds();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, screen.size});
    root->setBackgroundColor(ui::Color::whiteColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    return root;
}

ui::LabelRef makeLabel(ui::NibLoader& loader, const ui::Rect& frame, const std::string& text, double size, bool bold) {
    auto label = loader.make<ui::Label>(frame);
    label->setText(text);
    label->setFont(ui::Font::fontWithName(bold ? "OrvaneSorel-Bold" : "OrvaneSorel-Book", size));
    label->setTextColor(InStoreStyle::darkGrey());
    return label;
}

ui::ButtonRef makeButton(ui::NibLoader& loader, const ui::Rect& frame, const std::string& title) {
    auto button = loader.make<ui::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(ui::Color::whiteColor());
    button->setBackgroundColor(InStoreStyle::red());
    button->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 15));
    return button;
}

// The box needs its final width before this call, because it is read once. In a box of 300 the
// caption spans 10 to 150 and the value 150 to 290. When the box is resized later, the masks hold
// the caption to the left edge and the value to the right, and neither grows.
ui::LabelRef addRow(ui::NibLoader& loader, const ui::ViewRef& box, double y, const std::string& caption) {
    const double width = box->bounds().width();
    auto name = makeLabel(loader, {kMargin, y, width / 2 - kMargin, 20}, caption, 14);
    name->setAutoresizingMask(ui::FlexibleRightMargin);
    box->addSubview(name);
    auto value = makeLabel(loader, {width / 2, y, width / 2 - kMargin, 20}, "", 14, true);
    value->setTextAlignment(ui::TextAlignment::Right);
    value->setAutoresizingMask(ui::FlexibleLeftMargin);
    box->addSubview(value);
    return value;
}

ui::CollectionViewRef makeItemList(ui::NibLoader& loader, const ui::Rect& frame) {
    auto layout = ui::CollectionViewFlowLayout::layout();
    layout->setMinimumLineSpacing(kMargin);
    layout->setMinimumInteritemSpacing(0);
    auto list = loader.make<ui::CollectionView>(frame, layout);
    list->setBackgroundColor(ui::Color::whiteColor());
    // The lambda captures nothing, so rows can still be made after the loader passed to this
    // function is gone.
    list->registerNib(ui::CollectionView::CellFactory([] { return makeItemCell(); }),
                      CartProductCollectionCell::kReuseIdentifier);
    return list;
}

// Entries are placed in the order given. With heights of 100 and 44 the views start at 10 and 120
// and the content height is 174.
void layOutColumn(const ui::ScrollViewRef& scroll, std::vector<ColumnEntry> entries) {
    scroll->setLayoutFunction([entries = std::move(entries)](ui::View& v) {
        const double width = v.bounds().width() - 2 * kMargin;
        double y = kMargin;
        for (const ColumnEntry& entry : entries) {
            auto view = entry.view.lock();
            // A view that is gone leaves no gap, but one whose height constant is 0 still adds its
            // kMargin.
            if (!view) continue;
            auto height = entry.height.lock();
            const double h = height ? height->constant() : view->frame().height();
            view->setFrame({kMargin, y, width, h});
            y += h + kMargin;
        }
        // The cast holds because the function is installed on this same scroll view. A content
        // width equal to the bounds leaves nothing to scroll sideways.
        static_cast<ui::ScrollView&>(v).setContentSize({v.bounds().width(), y});
    });
}

}  // namespace checkoutscenes
