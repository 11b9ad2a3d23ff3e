// Storyboard "InStoreCart", scene "InStoreUnsuccessful": the payment-failed screen. A scroll view
// stacks the refusal's message, the store, the item table (as tall as its rows), the tax and total
// box with the transaction id, and the retry and cancel buttons.
#include "checkout/InStoreUnsuccessfulController.h"
#include "instore/InStoreStyle.h"
#include "resources/CheckoutScenes.h"

#include "platform/ui/Storyboard.h"

namespace {

using namespace checkoutscenes;

// Design width shared by the rows, the labels, the price box and the buttons. The blocks are all
// made at x 0 and y 0; their place on the screen comes from layOutColumn.
constexpr double kBoxWidth = 300;

// Runs each time the table's factory is called, which can be after buildFailure has returned, so
// it uses a loader of its own instead of the scene's.
ui::TableViewCellRef makeRow() {
    ui::NibLoader loader(nullptr, nullptr);
    auto cell = loader.make<CheckoutUnsuccessfulCell>(ui::Rect{0, 0, kBoxWidth, InStoreUnsuccessfulController::kRowHeight});
    // The name is 300 - 90 = 210 wide and the price starts at 220, which leaves a 10-point gap.
    // When the cell widens, the name takes the extra width and the price keeps its distance from
    // the right edge.
    auto name = makeLabel(loader, {0, 2, kBoxWidth - 90, 21}, "", 13);
    name->setAutoresizingMask(ui::FlexibleWidth);
    auto price = makeLabel(loader, {kBoxWidth - 80, 2, 80, 21}, "", 13, true);
    price->setTextAlignment(ui::TextAlignment::Right);
    price->setAutoresizingMask(ui::FlexibleLeftMargin);
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(price);
    cell->name = name;
    cell->price = price;
    // Comes last, so that the cell's name and price are already set when the loader wakes what it
    // made.
    loader.awakeAll();
    return cell;
}

ui::ViewRef buildFailure(ui::ViewController& controller, ui::NibLoader& loader) {
    // If the controller is not of this type, the result is empty: the views are still built and
    // returned, but nothing is wired.
    auto failed = controller.selfAs<InStoreUnsuccessfulController>();
    auto root = makeRoot(loader);
    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(scroll);

    auto heading = makeLabel(loader, {0, 0, kBoxWidth, 24}, "Your payment was not accepted", 16, true);
    scroll->addSubview(heading);
    auto description = makeLabel(loader, {0, 0, kBoxWidth, 40}, "", 14);
    // Zero means no limit on lines, since a refusal's message can be of any length.
    description->setNumberOfLines(0);
    scroll->addSubview(description);
    auto store = makeLabel(loader, {0, 0, kBoxWidth, 20}, "", 14);
    scroll->addSubview(store);

    // One row first, so that the table asks for a row and grows to all of them.
    auto table = loader.make<ui::TableView>(ui::Rect{0, 0, kBoxWidth, InStoreUnsuccessfulController::kRowHeight});
    // The table sits inside the scroll view, which does the scrolling for the whole column.
    table->setScrollEnabled(false);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->registerNib(ui::TableView::CellFactory([] { return makeRow(); }), CheckoutUnsuccessfulCell::kReuseIdentifier);
    scroll->addSubview(table);
    // With no second item, the constant alone is the height. The controller gets this same
    // constraint below, so it can change the table's height later.
    auto tableHeight = loader.constraint(scroll, table, ui::LayoutAttribute::Height, nullptr,
                                         ui::LayoutAttribute::NotAnAttribute, InStoreUnsuccessfulController::kRowHeight,
                                         "productTableViewHeight");

    // The rows start 24 apart at 8, 32 and 56, and the height of 84 leaves 28 for the last one.
    auto prices = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, 84});
    auto taxes = addRow(loader, prices, 8, "Taxes");
    auto total = addRow(loader, prices, 32, "Total");
    auto transaction = addRow(loader, prices, 56, "Transaction");
    scroll->addSubview(prices);

    auto retry = makeButton(loader, {0, 0, kBoxWidth, kButtonHeight}, "Retry Payment");
    scroll->addSubview(retry);
    auto cancel = makeButton(loader, {0, 0, kBoxWidth, kButtonHeight}, "Cancel Order");
    cancel->setBackgroundColor(InStoreStyle::darkGrey());
    scroll->addSubview(cancel);
    // The list order is the order down the screen. Only the table comes with a height constraint;
    // the other entries pass an empty one.
    layOutColumn(scroll, {{heading, {}}, {description, {}}, {store, {}}, {table, tableHeight}, {prices, {}},
                          {retry, {}}, {cancel, {}}});

    if (failed) {
        table->setDataSource(failed);
        table->setDelegate(failed);
        retry->addTarget(failed, &InStoreUnsuccessfulController::onRetryPayment, ui::ControlEvent::TouchUpInside);
        cancel->addTarget(failed, &InStoreUnsuccessfulController::onCancelOrder, ui::ControlEvent::TouchUpInside);
        failed->failedDescription = description;
        failed->storeID = store;
        failed->taxes = taxes;
        failed->totalPrice = total;
        failed->transID = transaction;
        failed->productListTable = table;
        failed->productTableViewHeight = tableHeight;
    }
    return root;
}

// Constructed during static initialisation, so the scene is registered without any call from other
// code.
const ui::StoryboardRegistrar failureScene(
    "InStoreCart", "InStoreUnsuccessful",
    {[](ui::NibLoader& loader) { return loader.make<InStoreUnsuccessfulController>(); }, buildFailure, {}});

}  // namespace
