// Storyboard "InStoreCart", scene "inStoreReceipt": the receipt. A scroll view stacks the order
// number, the item list (as tall as its rows), the tax and total box, the e-mail field with its
// send button, and the home button.
#include "checkout/InStoreReceiptViewController.h"
#include "resources/CheckoutScenes.h"

#include "platform/ui/Storyboard.h"

namespace {

using namespace checkoutscenes;

// Builds the receipt screen in code and registers it as a storyboard scene. The registrar pairs a
// factory that makes the controller with buildReceipt, which makes the views, stacks them in the
// scroll view through layOutColumn and then hands them to the controller. The height constraint of
// the list goes both to the column and to the controller, so the two share one object. Views come
// first and wiring last, because the controller's fields point at finished views.
constexpr double kBoxWidth = 300, kSendWidth = 70;

ui::ViewRef buildReceipt(ui::ViewController& controller, ui::NibLoader& loader) {
    // The result may be null. The views are then still built and returned, but no data source,
    // action or field is set.
    auto receipt = controller.selfAs<InStoreReceiptViewController>();
    auto root = makeRoot(loader);
    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(scroll);

    auto order = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, 56});
    order->addSubview(makeLabel(loader, {0, 4, kBoxWidth, 20}, "Thank you for your order", 16, true));
    auto number = addRow(loader, order, 30, "Order number");
    scroll->addSubview(order);

    // One row first, so that the list asks for a row and grows to all of them.
    auto list = makeItemList(loader, {0, 0, kBoxWidth, 70});
    // The list is meant to be as tall as its rows, so the outer scroll view does the moving and
    // the two do not compete for the same drag.
    list->setScrollEnabled(false);
    scroll->addSubview(list);
    // With no second item this is a plain height of 70, the same as the list's starting frame.
    auto listHeight = loader.constraint(scroll, list, ui::LayoutAttribute::Height, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, 70, "collectionViewHeightlayoutConstraint");

    auto prices = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, 60});
    auto taxes = addRow(loader, prices, 8, "Taxes");
    auto total = addRow(loader, prices, 32, "Total");
    scroll->addSubview(prices);

    auto mail = loader.make<ui::View>(ui::Rect{0, 0, kBoxWidth, kButtonHeight});
    // The field takes what the button and one margin leave: it ends at 230 less kMargin, and the
    // button starts at 300 - 70 = 230.
    auto field = loader.make<ui::TextField>(ui::Rect{0, 0, kBoxWidth - kSendWidth - kMargin, kButtonHeight});
    field->placeholder = "Email address";
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->keyboardType = ui::KeyboardType::EmailAddress;
    field->setAutoresizingMask(ui::FlexibleWidth);
    mail->addSubview(field);
    auto send = makeButton(loader, {kBoxWidth - kSendWidth, 0, kSendWidth, kButtonHeight}, "Send");
    // When the row widens, the field stretches and the button keeps its width and moves with the
    // right edge.
    send->setAutoresizingMask(ui::FlexibleLeftMargin);
    mail->addSubview(send);
    scroll->addSubview(mail);

    auto home = makeButton(loader, {0, 0, kBoxWidth, kButtonHeight}, "Home");
    scroll->addSubview(home);
    // The entries run from top to bottom. Empty braces mean that no height constraint is passed
    // for that box.
    layOutColumn(scroll, {{order, {}}, {list, listHeight}, {prices, {}}, {mail, {}}, {home, {}}});

    if (receipt) {
        list->setDataSource(receipt);
        list->setDelegate(receipt);
        scroll->setDelegate(receipt);
        send->addTarget(receipt, &InStoreReceiptViewController::sendReceipt, ui::ControlEvent::TouchUpInside);
        home->addTarget(receipt, &InStoreReceiptViewController::goToHome, ui::ControlEvent::TouchUpInside);
        receipt->orderNumberLabel = number;
        receipt->totalPriceLable = total;
        receipt->taxesLable = taxes;
        receipt->emailAddressTextField = field;
        receipt->productTableView = list;
        receipt->collectionViewHeightlayoutConstraint = listHeight;
        receipt->priceView = prices;
        receipt->goToHomeButton = home;
    }
    return root;
}

// Constructing this object registers the scene; nothing here refers to it by name afterwards.
const ui::StoryboardRegistrar receiptScene(
    "InStoreCart", "inStoreReceipt",
    {[](ui::NibLoader& loader) { return loader.make<InStoreReceiptViewController>(); }, buildReceipt, {}});

}  // namespace
