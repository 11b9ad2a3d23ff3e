// The arithmetic of the review summaries that the reviews card and the reviews screen share: the
// bar image of a score, the four category scores, the statistics of the header and the room a
// review takes in the list. Everything reads the reviews card dictionary, whose review data sits
// in "content"[0]."reviews". Pure functions; main thread only where they touch views.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include "platform/foundation/Value.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace reviews {

// The review categories, in the order the summaries show them.
inline constexpr std::array<const char*, 4> kCategories{"EaseOfUse", "Design", "Features", "Performance"};

// The bar of a whole-number score: one to five filled segments, the empty bar for any other value.
std::string barImageName(int rating);
// Sets the bar of the score on the image view (no view does nothing).
void setRating(int rating, const std::shared_ptr<ui::ImageView>& ofImageView);

// "content"[0]."reviews"."ReviewStatistics" of the card dictionary (absent when missing).
fnd::Value statistics(const fnd::Value& cardJson);

// A category's score: the whole-number part of its "AverageRating" written with six decimals, so
// an average a hair under a whole number counts as that number. None when the category or its
// average is missing.
std::optional<int> categoryScore(const fnd::Value& secondaryRatingsAverages, const char* category);

// One category's value label and bar.
struct CategoryViews {
    std::weak_ptr<ui::Label> value;
    std::weak_ptr<ui::ImageView> bar;
};
// Fills the four categories from "SecondaryRatingsAverages": the score and its bar, or "N/A" and
// the empty bar for a missing one. Without the averages nothing changes. Returns whether they were
// there.
bool fillCategories(const fnd::Value& cardJson, const std::array<CategoryViews, 4>& views);

// A statistic of "ReviewStatistics" as a float. A path that cannot be read (a part of the wrong
// kind) counts as 0 and writes the console line "Exception: ...".
float readStatistic(const fnd::Value& cardJson, const char* key);

// The share of reviewers who recommend, in whole per cent (cut, not rounded); 0 with no reviews.
int recommendPercent(float recommendedCount, float totalReviewCount);

// A review's text as the list shows it: paragraph breaks closed up to single line breaks.
std::string displayedReviewText(const std::string& reviewText);
// The room a review takes in the list at the screen factor s: none for a null text, the wrapped
// text's height plus 95 for a text, 75 otherwise; always 320s wide when it takes room.
ui::Size reviewItemSize(const fnd::Value& review, float screenFactor);

// "LastModificationTime" as the list shows it ("MM/dd/yyyy" in the device's locale and zone); ""
// when the text is not in the reply's form.
std::string reviewDate(const fnd::Value& lastModificationTime);

}  // namespace reviews
