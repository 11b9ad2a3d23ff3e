// Storyboard "InStoreSearch", scene "search": the product search of the Find tab, with its result
// list, the suggestion list under the search header, the empty state and the spinner; and the
// bundle images the screen names.
#include "catalogue/InStoreSearchViewController.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

// One scene is registered as two functions: the first makes the controller, the second builds its
// view tree and hands it the parts it works with. The order of the addSubview calls is the
// stacking order: results at the back, then the empty state, the suggestions, and the spinner box
// in front. Frames start at the design size, and the root's layout function then recomputes all
// four from the root's bounds. The controller is data source and delegate of both tables.
constexpr double kDesignWidth = 320;
constexpr double kDesignHeight = 568;
constexpr double kSuggestionTop = 50;   // under the search header; scaled by the screen
constexpr double kEmptyStateTop = 60;   // the first section's header height
constexpr double kSpinnerBox = 60;
constexpr double kSpinnerSide = 30;

ui::ViewRef buildSearchView(ui::ViewController& controller, ui::NibLoader& loader) {
    // The cast is unchecked. It holds because the registrar below pairs this builder with a
    // function that makes an InStoreSearchViewController; paired with another controller type, it
    // would be undefined behaviour.
    auto& screen = static_cast<InStoreSearchViewController&>(controller);
    auto self = screen.selfAs<InStoreSearchViewController>();
    // Built at the design size; the navigation controller sizes it to the screen, and the layout
    // function follows.
    const ui::Size b{kDesignWidth, kDesignHeight};
    auto root = loader.make<ui::View>(ui::Rect{0, 0, b.width, b.height});
    root->setBackgroundColor(ui::Color::colorWithWhite(0.949, 1));

    auto results = loader.make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    results->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    results->setBackgroundColor(ui::Color::clearColor());
    root->addSubview(results);

    auto empty = loader.make<ui::View>(ui::Rect{0, kEmptyStateTop, b.width, b.height - kEmptyStateTop});
    empty->setBackgroundColor(ui::Color::clearColor());
    // The empty state lies over the results from 60 points down, so it must let touches through to
    // the table beneath.
    empty->setUserInteractionEnabled(false);
    empty->setHidden(true);
    auto emptyText = loader.make<ui::Label>(ui::Rect{20, 40, b.width - 40, 40});
    emptyText->setText("No results found");
    emptyText->setTextAlignment(ui::TextAlignment::Center);
    emptyText->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 14));
    emptyText->setTextColor(ui::Color::colorWithWhite(0.4, 1));
    // The label follows the width of the empty view, which keeps its margins of 20 on both sides;
    // the layout function therefore only has to size the parent.
    emptyText->setAutoresizingMask(ui::FlexibleWidth);
    empty->addSubview(emptyText);
    root->addSubview(empty);

    auto suggestions = loader.make<ui::TableView>(
        ui::Rect{0, kSuggestionTop, b.width, b.height - kSuggestionTop}, ui::TableViewStyle::Plain);
    root->addSubview(suggestions);
    // The constant is what the layout function reads, so the list is moved by changing it. A frame
    // set directly on the table would be overwritten at the next layout pass.
    auto top = loader.constraint(root, suggestions, ui::LayoutAttribute::Top, root, ui::LayoutAttribute::Top,
                                 kSuggestionTop, "suggestionTopSpacing");

    auto spinnerBox = loader.make<ui::View>(ui::Rect{(b.width - kSpinnerBox) / 2, (b.height - kSpinnerBox) / 2,
                                                     kSpinnerBox, kSpinnerBox});
    spinnerBox->setBackgroundColor(ui::Color::colorWithWhite(0, 0.6));
    spinnerBox->layer()->setCornerRadius(8);
    // Centred inside the box, at (60 - 30) / 2 = 15 on both axes. Since the box keeps its size,
    // the layout function moves the box alone and the spinner goes with it.
    auto spinner = loader.make<ui::ImageView>(ui::Rect{(kSpinnerBox - kSpinnerSide) / 2, (kSpinnerBox - kSpinnerSide) / 2,
                                                       kSpinnerSide, kSpinnerSide});
    spinner->setImage(ui::Image::named("Loader_000"));
    spinnerBox->addSubview(spinner);
    root->addSubview(spinnerBox);

    std::weak_ptr<ui::View> weakResults = results, weakEmpty = empty, weakSuggestions = suggestions,
                            weakSpinner = spinnerBox;
    std::weak_ptr<ui::LayoutConstraint> weakTop = top;
    // The root stores this function, so the root comes in as the argument and the rest as weak
    // pointers; a strong pointer to the root would make it own itself and never be freed. If one
    // part is gone, none of the frames change.
    root->setLayoutFunction([weakResults, weakEmpty, weakSuggestions, weakSpinner, weakTop](ui::View& view) {
        auto results = weakResults.lock();
        auto empty = weakEmpty.lock();
        auto suggestions = weakSuggestions.lock();
        auto spinner = weakSpinner.lock();
        auto top = weakTop.lock();
        if (!results || !empty || !suggestions || !spinner || !top) return;
        ui::Rect r = view.bounds();
        results->setFrame(r);
        empty->setFrame({0, kEmptyStateTop, r.width(), r.height() - kEmptyStateTop});
        // The top is taken off the height, so the bottom edge stays on the root's: in a root 568
        // high, a constant of 50 gives a height of 518, and 80 gives 488.
        suggestions->setFrame({0, top->constant(), r.width(), r.height() - top->constant()});
        spinner->setFrame({(r.width() - kSpinnerBox) / 2, (r.height() - kSpinnerBox) / 2, kSpinnerBox, kSpinnerBox});
    });

    // One controller answers for both lists, so it has to tell from the table it is called with
    // which one is asking; the fields set below give it the pointers to compare.
    for (const auto& table : {results, suggestions}) {
        table->setDataSource(self);
        table->setDelegate(self);
    }
    screen.productTableView = results;
    screen.searchTableView = suggestions;
    screen.searchBackground = empty;
    screen.activityBackground = spinnerBox;
    // The box and the image inside it are handed over separately: the box is what the layout
    // function places, the image is what carries the loader picture.
    screen.activityIndicator = spinner;
    screen.suggestionTopSpacing = top;
    return root;
}

const ui::StoryboardRegistrar searchScene("InStoreSearch", "search",
                                          {[](ui::NibLoader& loader) {
                                               return loader.make<InStoreSearchViewController>();
                                           },
                                           buildSearchView,
                                           {}});

}  // namespace
