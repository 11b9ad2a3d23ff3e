/*
 * Turns a card dictionary into a card view through tables instead of per-card code. The public
 * calls read the card's keys, pick the first matching row or a placeholder, and pass it to run,
 * which loads the view from a nib or storyboard and carries out the row's steps in the listed
 * order. Adding a card therefore means adding a row, and a new kind of set-up means a new Step
 * with its case in run. The mapper's cardInfoJson, and for home cards parentViewController, must
 * be set before mapping, because the steps read them straight away.
 */
#include "instore/InStoreCardMapper.h"

#include "instore/InStoreCardBase.h"
#include "instore/InStoreMappedCard.h"
#include "services/Utils.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <string_view>
#include <vector>

fnd::Value gProductBannerCard;

namespace {

// What a table row does with the card it made, in order.
enum class Step {
    CardJson,           // setCardJson: with the card dictionary
    CardJsonCopy,       // setCardJson: with a new mutable copy of it
    CommonProperties,   // the card base's common set-up
    CardDetails,
    InitView,
    InitPromotions,
    DetailController,   // setInStoreProductDetailViewController: with the product page
    CurrentController,  // setCurrentController: with the product page
    ParentController,   // setParentViewController: with the mapper's screen
    Add,                // becomes the mapper's subview
    SizeFromCard,       // design size of the card's layout view times the screen factor
    SizeFromContainer,  // the same from the storyboard controller's layout view
    PlaceholderFrame,   // (0, 0, 320, 1), not scaled
    LogLoaded,          // the frame before it is added
    LogAdded,           // and after
    BannerCard,         // gProductBannerCard becomes another new mutable copy of the card
};

// None marks a row that matches on purpose but makes no card; run returns for it without logging,
// unlike a nib or storyboard that yields no view.
enum class Source { Nib, Storyboard, None };

// The string views own nothing, so the names put in a row must outlive it; the ones used here are
// string literals.
struct CardRow {
    Source source;
    std::string_view name;         // the nib or the storyboard
    std::string_view identifier;   // the storyboard scene
    std::vector<Step> steps;
};

// A product-page row: "templateid", then "cardname" (empty: any).
struct ProductRow {
    // Compared exactly, and no row leaves it empty, so a card without a template id falls through
    // to the placeholder.
    std::string_view templateId;
    std::string_view cardName;
    CardRow row;
};

constexpr std::string_view kCommonCardNib = "InStoreProductCommonCard";
constexpr double kPlaceholderWidth = 320, kPlaceholderHeight = 1;

using enum Step;

// Keys are matched exactly, including case and spaces. Step order matters within a row:
// shopDevices, for instance, gets its parent controller before the common set-up runs, and the
// size steps come after Add, so those cards are resized once they are already subviews.
const std::vector<std::pair<std::string_view, CardRow>>& homeTable() {
    static const std::vector<std::pair<std::string_view, CardRow>> table{
        {"In-Store Promo Banner",
         {Source::Storyboard, "instorepromobanner", "instorepromobanner", {CardJson, InitView, Add, SizeFromCard}}},
        {"workshop", {Source::Nib, "AppointmentCardTemplates", "", {CardJson, CommonProperties, CardDetails, Add}}},
        {"appointment", {Source::Nib, "AppointmentCardTemplates", "", {CardJson, CommonProperties, CardDetails, Add}}},
        {"ispu", {Source::Nib, "InStorePickupCards", "", {CardJson, CommonProperties, Add}}},
        {"promotions",
         {Source::Storyboard, "InStorePromotionsCards", "InStorePromotionsCards",
          {CardJson, InitPromotions, Add, SizeFromContainer}}},
        {"deviceTradeIn", {Source::Nib, "InStoreDeviceTradeCard", "", {CardJson, CommonProperties, Add}}},
        {"storeLayoutMap", {Source::Nib, "InStoreMapCardTemplate", "", {CardJson, CommonProperties, CardDetails, Add}}},
        {"shopDevices", {Source::Nib, "ShopDevicesCard", "", {CardJson, ParentController, CommonProperties, Add}}},
    };
    return table;
}

// Has no CardJson step, so the placeholder view is never given the dictionary it stands for.
const CardRow& homePlaceholder() {
    static const CardRow row{Source::Nib, kCommonCardNib, "", {PlaceholderFrame, Add}};
    return row;
}

// The store page and the device-wall page differ only in the banner's storyboard.
std::vector<ProductRow> productTable(std::string_view bannerStoryboard) {
    // Shared by the overview, feature and techSpecs rows, so a change to these steps affects all
    // three. The controller is handed over first, before the card receives its data and fills
    // itself. Row order below matters too: the "reviews" row must stay ahead of the catch-all row
    // with the same template id, or the catch-all would match first and no reviews card would
    // appear.
    const CardRow textCard{Source::Nib, kCommonCardNib, "", {CurrentController, CardJson, CommonProperties, CardDetails, Add}};
    return {
        {"productBannerCard", "",
         {Source::Storyboard, bannerStoryboard, "inStoreProductBanner",
          {CardJsonCopy, DetailController, Add, SizeFromCard, BannerCard}}},
        {"videoCard", "", {Source::Nib, "InStoreVideoCardTemplate", "", {CardJson, CommonProperties, CardDetails, Add}}},
        {"productPageReviewsTab", "reviews",
         {Source::Nib, "InStoreProductReviewsCardTemplate", "",
          {CurrentController, CardJson, CommonProperties, CardDetails, LogLoaded, Add, LogAdded}}},
        // A reviews template of another kind makes no card at all.
        {"productPageReviewsTab", "", {Source::None, "", "", {}}},
        {"productPageFeatureTab", "overview", textCard},
        {"productPageFeatureTab", "feature", textCard},
        {"productPageFeatureTab", "techSpecs", textCard},
        {"productPageFeatureTab", "compatibleDevices",
         {Source::Storyboard, "InStoreProductCompatibleDevicesCard", "compatibleDevices",
          {CardJsonCopy, CurrentController, Add, SizeFromCard}}},
    };
}

// Differs from the home placeholder by also passing the product page to the card.
const CardRow& productPlaceholder() {
    static const CardRow row{Source::Nib, kCommonCardNib, "", {CurrentController, PlaceholderFrame, Add}};
    return row;
}

// A card as loaded: its view, the card interface of its card view and, for storyboard cards, the
// controller that supplied them (kept only while the mapping runs).
struct LoadedCard {
    ui::ViewRef view;
    InStoreMappedCardRef card;
    ui::ViewControllerRef controller;
};

// For a nib, the first top-level object is both the view and, if it implements the interface, the
// card. For a storyboard, the view belongs to the scene's controller, and the card is whatever
// that controller offers as a container. A view without a card is a valid result; a missing
// storyboard or scene gives an empty LoadedCard, which run reports in the log.
LoadedCard load(const CardRow& row, const std::shared_ptr<fnd::Object>& owner) {
    LoadedCard loaded;
    if (row.source == Source::Nib) {
        fnd::Value objects = ui::Nib::loadNamed(std::string(row.name), owner);
        loaded.view = objects.firstObject().objectAs<ui::View>();
        loaded.card = std::dynamic_pointer_cast<InStoreMappedCard>(loaded.view);
    } else if (row.source == Source::Storyboard) {
        auto board = ui::Storyboard::storyboardWithName(std::string(row.name));
        loaded.controller = board ? board->instantiateViewControllerWithIdentifier(std::string(row.identifier)) : nullptr;
        if (!loaded.controller) return {};
        loaded.view = loaded.controller->view();
        if (auto container = std::dynamic_pointer_cast<InStoreMappedCardContainer>(loaded.controller))
            loaded.card = container->mappedCard();
    }
    return loaded;
}

// Resets the origin to (0, 0) and takes only the size from the reference: with a screen factor of
// 1.25, a layout view of 320 x 200 gives a frame of 400 x 250. Without a reference the view keeps
// the frame it was loaded with.
void sizeFrom(ui::View& view, const ui::ViewRef& reference) {
    if (!reference) return;
    const double s = Utils::uiScreenPercentage(320);
    const ui::Rect design = reference->frame();
    view.setFrame({0, 0, design.width() * s, design.height() * s});
}

// Loads the row's card and runs its steps; the card view becomes the mapper's cardContentView.
void run(InStoreCardMapper& mapper, const CardRow& row, const ui::ViewControllerRef& detail) {
    // Cleared first, so a mapping that makes no card leaves no stale reference behind. Only the
    // reference is reset: a view added by an earlier mapping would remain a subview, so map once
    // per mapper, as the cell does by creating a new one each time.
    mapper.cardContentView = nullptr;
    if (row.source == Source::None) return;
    LoadedCard loaded = load(row, mapper.selfAs<InStoreCardMapper>());
    if (!loaded.view) {
        fnd::log("InStoreCardMapper: no card view for '" + mapper.cardname + "'");
        return;
    }
    mapper.cardContentView = loaded.view;
    // Null when the loaded view offers no card interface. The card steps then do nothing, while
    // Add and PlaceholderFrame still work on the plain view.
    InStoreMappedCard* card = loaded.card.get();
    // Only cards that derive from InStoreCardBase have the common set-up; for other cards the
    // CommonProperties step is skipped.
    auto base = std::dynamic_pointer_cast<InStoreCardBase>(loaded.card);
    ui::View& view = *loaded.view;
    for (Step step : row.steps) {
        switch (step) {
            case CardJson: if (card) card->setCardJson(mapper.cardInfoJson); break;
            // The card gets its own dictionary, so keys it sets there do not show up in the
            // mapper's cardInfoJson.
            case CardJsonCopy: if (card) card->setCardJson(mapper.cardInfoJson.mutableCopy()); break;
            case CommonProperties: if (base) base->setCommonCardProperties(); break;
            case CardDetails: if (card) card->setCardDetails(); break;
            case InitView: if (card) card->initView(); break;
            case InitPromotions: if (card) card->initPromotions(); break;
            case DetailController: if (card) card->setInStoreProductDetailViewController(detail); break;
            case CurrentController: if (card) card->setCurrentController(detail); break;
            // Yields null if the screen has already gone, since the mapper does not keep it alive.
            case ParentController: if (card) card->setParentViewController(mapper.parentViewController.lock()); break;
            case Add: mapper.addSubview(loaded.view); break;
            case SizeFromCard: if (card) sizeFrom(view, card->cardLayoutView()); break;
            case SizeFromContainer:
                // Uses the controller held by the LoadedCard, which lasts until run returns. Nib
                // rows have no controller, so this step would leave their size alone.
                if (auto container = std::dynamic_pointer_cast<InStoreMappedCardContainer>(loaded.controller))
                    sizeFrom(view, container->cardLayoutView());
                break;
            case PlaceholderFrame: view.setFrame({0, 0, kPlaceholderWidth, kPlaceholderHeight}); break;
            case LogLoaded: fnd::log(fnd::format(" AAA %@", ui::toString(view.frame()))); break;
            case LogAdded: fnd::log(fnd::format(" BBB %@", ui::toString(view.frame()))); break;
            // Copied from the mapper's dictionary, not from the copy the card received, so the
            // global and the card hold separate dictionaries.
            case BannerCard: gProductBannerCard = mapper.cardInfoJson.mutableCopy(); break;
        }
    }
}

}  // namespace

void InStoreCardMapper::setCard() {
    cardname = cardInfoJson["cardname"].stringValue();
    // Preselected, so a name that is missing or not in the table ends up as the placeholder.
    const CardRow* row = &homePlaceholder();
    for (const auto& [name, candidate] : homeTable())
        if (cardname == name) {
            row = &candidate;
            break;
        }
    // No home row contains DetailController or CurrentController, so no product page is needed
    // here. A home row that used either step would hand its card a null controller.
    run(*this, *row, nullptr);
}

void InStoreCardMapper::setCardForProductDetail(const ui::ViewControllerRef& detail) {
    mapProductCard(detail, "InStoreProductBannerCard");
}

void InStoreCardMapper::setCardForProductDetailWall(const ui::ViewControllerRef& detail) {
    mapProductCard(detail, "InStoreProductBannerCardWall");
}

void InStoreCardMapper::mapProductCard(const ui::ViewControllerRef& detail, const char* bannerStoryboard) {
    cardname = cardInfoJson["cardname"].stringValue();
    const std::string templateId = cardInfoJson["templateid"].stringValue();
    // Kept in a local because row points into it; the table has to stay alive until run has
    // finished.
    const std::vector<ProductRow> table = productTable(bannerStoryboard);
    const CardRow* row = &productPlaceholder();
    // Both keys decide. "productPageFeatureTab" with "feature" finds its text card, the same
    // template with an unlisted name keeps the placeholder, and "productPageReviewsTab" with any
    // name but "reviews" reaches the None row and makes nothing.
    for (const ProductRow& candidate : table)
        if (templateId == candidate.templateId && (candidate.cardName.empty() || cardname == candidate.cardName)) {
            row = &candidate.row;
            break;
        }
    run(*this, *row, detail);
}

