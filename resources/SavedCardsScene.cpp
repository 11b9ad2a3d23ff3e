// Storyboard "InStoreCart", scene "inStoreSavedCredit": the saved-card picker. A scroll view holds
// the list of stored cards (as tall as its rows; row prototype "cardcollectionCellID"), the chosen
// card's number, type and expiry, the security-code field (secure entry), the ZIP field and
// Continue.
#include "checkout/InStoreSavedCreditCardViewController.h"
#include "resources/CardFormScenes.h"
#include "resources/CheckoutScenes.h"

#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace checkoutscenes;
using namespace cardformscenes;
using SavedCards = InStoreSavedCreditCardViewController;

// Builds the saved-card picker in code and registers it as a storyboard scene. buildSavedCards
// sets up the list and the form below it, stacks them with layOutColumn and hands the parts to the
// controller. Rows are not built there: the list gets a factory, makeCardCell, which makes a
// complete cell whenever it is called. The list's height constraint is shared between the column
// and the controller.
constexpr double kWidth = 300, kCardRowHeight = 44;

CreditCardCollectionCellViewRef makeCardCell() {
    // Each cell gets a loader of its own with no owner, so waking it does not involve the objects
    // of the screen's loader.
    ui::NibLoader loader(nullptr, nullptr);
    auto cell = loader.make<CreditCardCollectionCellView>(ui::Rect{0, 0, kWidth, kCardRowHeight});
    cell->setBackgroundColor(ui::Color::whiteColor());
    auto icon = loader.make<ui::ImageView>(ui::Rect{kMargin, 7, 45, 30});
    // The title runs from 65 to 265, and the check mark from 274 to 290, so a long name does not
    // reach the mark.
    auto title = makeLabel(loader, {65, 12, kWidth - 100, 20}, "", 14);
    auto check = loader.make<ui::ImageView>(ui::Rect{kWidth - 26, 14, 16, 16});
    // The parts have different types, so the list names the common view type to let one loop add
    // them all.
    for (const ui::ViewRef& v : std::initializer_list<ui::ViewRef>{icon, title, check}) cell->contentView()->addSubview(v);
    cell->iconImageView = icon;
    cell->title = title;
    cell->checkBoxImageView = check;
    // Waking comes after the fields are set, so code that runs on waking finds the cell's views in
    // place.
    loader.awakeAll();
    return cell;
}

ui::ViewRef buildSavedCards(ui::ViewController& controller, ui::NibLoader& loader) {
    auto picker = controller.selfAs<SavedCards>();
    auto root = makeRoot(loader);
    FormScroll form = makeFormScroll(loader, root, 0);

    auto layout = ui::CollectionViewFlowLayout::layout();
    // An item is as wide as the list, so there is one card to a line. Three cards need 3 * 44 =
    // 132 plus two gaps of kMargin.
    layout->setItemSize({kWidth, kCardRowHeight});
    layout->setMinimumLineSpacing(kMargin);
    auto list = loader.make<ui::CollectionView>(ui::Rect{kMargin, kMargin, kWidth, kCardRowHeight}, layout);
    list->setScrollEnabled(false);
    list->setBackgroundColor(ui::Color::whiteColor());
    // The data source has to ask for cells under this same identifier, or the factory is not
    // found.
    list->registerNib(ui::CollectionView::CellFactory([] { return makeCardCell(); }),
                      CreditCardCollectionCellView::kReuseIdentifier);
    // Starts at the height of one row. The list does not scroll itself, so the constant has to
    // grow with the number of cards for the later ones to show.
    auto listHeight = loader.constraint(form.scroll, list, ui::LayoutAttribute::Height, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, kCardRowHeight,
                                        "collectionViewHeightContraint");

    // Three rows 24 apart, at 8, 32 and 56, end their last step at 80, inside the 84 of the box.
    auto chosen = loader.make<ui::View>(ui::Rect{0, 0, kWidth, 84});
    auto number = addRow(loader, chosen, 8, "Card");
    auto type = addRow(loader, chosen, 32, "Type");
    auto expiry = addRow(loader, chosen, 56, "Expires");
    auto code = makeField(loader, {0, 0, kWidth, kFieldHeight}, "Security code", ui::KeyboardType::NumberPad, true);
    // This keyboard has the hyphen of a nine-digit ZIP code, which the number pad used for the
    // security code lacks.
    auto zip = makeField(loader, {0, 0, kWidth, kFieldHeight}, "Billing ZIP code", ui::KeyboardType::NumbersAndPunctuation);
    auto continueButton = makeButton(loader, {0, 0, kWidth, kButtonHeight}, "Continue");
    for (const ui::ViewRef& v : std::initializer_list<ui::ViewRef>{list, chosen, code, zip, continueButton})
        form.scroll->addSubview(v);
    layOutColumn(form.scroll, {{list, listHeight}, {chosen, {}}, {code, {}}, {zip, {}}, {continueButton, {}}});

    if (picker) {
        list->setDataSource(picker);
        list->setDelegate(picker);
        continueButton->addTarget(picker, &SavedCards::continueButtonClicked, ui::ControlEvent::TouchUpInside);
        picker->creditCardCollectionView = list;
        picker->collectionViewHeightContraint = listHeight;
        picker->creditCardNumberLabel = number;
        picker->creditCardTypeLabel = type;
        picker->creditCardExpiryLabel = expiry;
        picker->creditCardVerificationNumberTextFeild = code;
        picker->zipCodeTextField = zip;
        picker->continueButton = continueButton;
        // The scroll view and its top constraint were made together by makeFormScroll, and the
        // controller needs the pair to move the form.
        picker->scrollView = form.scroll;
        picker->scrollViewTopConstraint = form.top;
    }
    return root;
}

const ui::StoryboardRegistrar savedCardsScene(
    "InStoreCart", "inStoreSavedCredit",
    {[](ui::NibLoader& loader) { return loader.make<SavedCards>(); }, buildSavedCards, {}});

}  // namespace
