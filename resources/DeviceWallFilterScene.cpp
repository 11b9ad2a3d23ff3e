// Scene "filters" of storyboard "InStoreDeviceWall": the filter screen's accordion table with its
// "ParentCell" and "ChildCell" rows, and the apply, clear and close buttons below it.
#include "devicewall/AccordionTableViewController.h"
#include "devicewall/DeviceWallFilterViewController.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

// Builds the filter screen in code, a table above a fixed 60-point button bar, and registers it as
// a storyboard scene. Two cell factories make the table's parent and child rows from the same
// title and icon helpers. The controller is the table's data source and delegate and the target of
// the three buttons, so the rows' content and the actions are its work. It receives the table
// through a field once the table is set up.
constexpr double kRowHeight = 44, kButtonBar = 60;

// Spans the row's full height, so the text needs no vertical placing. The title ends at 265 and
// the icon starts at 280; when the row widens, the title grows by as much as the icon moves, which
// keeps the 15 points between them.
std::shared_ptr<ui::Label> addTitle(const ui::ViewRef& content, double size) {
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, 250, kRowHeight});
    label->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", size));
    label->setAutoresizingMask(ui::FlexibleWidth);
    content->addSubview(label);
    return label;
}

std::shared_ptr<ui::ImageView> addIcon(const ui::ViewRef& content) {
    // 14 + 16 + 14 makes up the 44-point row, so the icon is centred. The flexible left margin
    // holds it at a fixed distance from the right edge.
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{280, 14, 16, 16});
    icon->setAutoresizingMask(ui::FlexibleLeftMargin);
    content->addSubview(icon);
    return icon;
}

ui::ViewRef buildFilters(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& screen = static_cast<DeviceWallFilterViewController&>(controller);
    const dev::Rect b = dev::Screen::mainScreen().bounds();
    auto view = loader.make<ui::View>(ui::Rect{0, 0, b.width, b.height});
    view->setBackgroundColor(ui::Color::whiteColor());
    auto table = loader.make<ui::TableView>(ui::Rect{0, 0, b.width, b.height - kButtonBar});
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // The helpers lay out their views for this height, so the two have to change together.
    table->setRowHeight(kRowHeight);
    // Runs whenever the table needs a new cell and captures nothing, so it can outlive this
    // function. The identifier given to the cell is the one it is registered under, as reuse goes
    // by that string.
    table->registerNib(ui::TableView::CellFactory([] {
                           auto cell = std::make_shared<ParentCell>(ui::TableViewCellStyle::Default, "ParentCell");
                           cell->lblTitle = addTitle(cell->contentView(), 16);
                           cell->arrow = addIcon(cell->contentView());
                           return cell;
                       }),
                       "ParentCell");
    table->registerNib(ui::TableView::CellFactory([] {
                           auto cell = std::make_shared<ChildCell>(ui::TableViewCellStyle::Default, "ChildCell");
                           cell->lblTitle = addTitle(cell->contentView(), 14);
                           auto box = addIcon(cell->contentView());
                           // The tick image is set once as the cell is made, while the parent
                           // row's arrow starts without an image.
                           box->setImage(ui::Image::named("Icon-Filter-Checked"));
                           cell->checkBox = box;
                           return cell;
                       }),
                       "ChildCell");
    auto self = screen.selfAs<DeviceWallFilterViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    view->addSubview(table);
    screen.expanableTableView = table;

    // Three buttons have four gaps of 10 points, hence the 40. At a width of 320 each is about
    // 93.3 wide, they start at 10, 113.3 and 216.7, and the last ends at 310. Their height of 40
    // leaves 10 points above and below in the bar.
    const double w = (b.width - 40) / 3, y = b.height - kButtonBar + 10;
    // Pairs a title with a member function, so one loop can build all the buttons; each method
    // must have this exact signature.
    struct Action {
        const char* title;
        void (DeviceWallFilterViewController::*method)(ui::Button&);
    } actions[] = {{"Apply", &DeviceWallFilterViewController::applyFilter},
                   {"Clear", &DeviceWallFilterViewController::clearFilter},
                   {"Close", &DeviceWallFilterViewController::close}};
    double x = 10;
    for (const Action& action : actions) {
        auto button = loader.make<ui::Button>(ui::Rect{x, y, w, kButtonBar - 20});
        button->setTitle(action.title);
        button->setBackgroundColor(ui::Color::colorWithRed(0.929, 0.110, 0.141, 1));
        button->setTitleColor(ui::Color::whiteColor());
        // Keeps the buttons at the bottom when the height changes, in step with the table's
        // flexible height.
        button->setAutoresizingMask(ui::FlexibleTopMargin);
        button->addTarget(self, action.method, ui::ControlEvent::TouchUpInside);
        view->addSubview(button);
        x += w + 10;
    }
    return view;
}

const ui::StoryboardRegistrar filterScene(
    "InStoreDeviceWall", "filters",
    {[](ui::NibLoader& loader) { return loader.make<DeviceWallFilterViewController>(); }, buildFilters, {}});

}  // namespace
