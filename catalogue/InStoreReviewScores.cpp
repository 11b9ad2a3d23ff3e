/*
 * Turns the raw review data of a card dictionary into what the summaries show: bar images, whole
 * scores, percentages, text heights and dates. fillCategories goes from statistics() through
 * categoryScore and setRating to the views. readStatistic walks the same path to the statistics
 * one checked step at a time, so that it can log which part has the wrong kind. The functions keep
 * no state between calls.
 */
#include "catalogue/InStoreReviewScores.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace reviews {

namespace {

constexpr const char* kReplyDateFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZ";
constexpr const char* kShownDateFormat = "MM/dd/yyyy";
constexpr const char* kReviewTextFont = "OrvaneSorel-Book";
constexpr double kReviewTextFontSize = 12;
// The wrapping width is the same at every screen factor; only the item's outer width is scaled.
constexpr double kReviewTextWidth = 252;
constexpr double kReviewChrome = 95;     // stars, date, title and the mark around the text
constexpr double kReviewWithoutText = 75;

std::string kindName(const fnd::Value& v) {
    switch (v.kind()) {
        case fnd::Kind::Null: return "null";
        case fnd::Kind::Bool:
        case fnd::Kind::Integer:
        case fnd::Kind::Double: return "number";
        case fnd::Kind::String: return "text";
        case fnd::Kind::Array: return "array";
        case fnd::Kind::Dictionary: return "dictionary";
        default: return "object";
    }
}

// One step of the statistics path: a dictionary key or an array index, into a container of the
// right kind. An absent container answers absent, as a message to nothing does; a container of
// another kind is the fault the path's reader reports.
bool step(const fnd::Value& from, const fnd::Value& next, bool wantsArray, const char* what, fnd::Value& out,
          std::string& fault) {
    // Tested before the kind, so that a missing part passes quietly through the remaining steps
    // instead of being logged as a fault.
    if (from.isAbsent()) {
        out = fnd::Value();
        return true;
    }
    if (wantsArray ? !from.isArray() : !from.isDictionary()) {
        fault = fnd::format("%@ is a %@, not %@", what, kindName(from), wantsArray ? "an array" : "a dictionary");
        return false;
    }
    out = next;
    return true;
}

}  // namespace

std::string barImageName(int rating) {
    switch (rating) {
        case 1: return "Product-Reviews-Bar-25-One";
        case 2: return "Product-Reviews-Bar-25-Two";
        case 3: return "Product-Reviews-Bar-25-Three";
        case 4: return "Product-Reviews-Bar-25-Four";
        case 5: return "Product-Reviews-Bar-25-Five";
        default: return "Product-Reviews-Bar-25-Zero";
    }
}

void setRating(int rating, const std::shared_ptr<ui::ImageView>& ofImageView) {
    if (ofImageView) ofImageView->setImage(ui::Image::named(barImageName(rating)));
}

fnd::Value statistics(const fnd::Value& cardJson) {
    return cardJson["content"][0]["reviews"]["ReviewStatistics"];
}

std::optional<int> categoryScore(const fnd::Value& secondaryRatingsAverages, const char* category) {
    fnd::Value average = secondaryRatingsAverages[category]["AverageRating"];
    // A null average counts as missing too, so the category reads "N/A" and not 0.
    if (average.isAbsent() || average.isNull()) return std::nullopt;
    // Going through six decimals rounds away float error before the fraction is cut: 3.9999998 is
    // written "4.000000" and gives 4, while 3.7 is written "3.700000" and gives 3.
    return fnd::text::intValue(fnd::format("%f", average.floatValue()));
}

bool fillCategories(const fnd::Value& cardJson, const std::array<CategoryViews, 4>& views) {
    fnd::Value averages = statistics(cardJson)["SecondaryRatingsAverages"];
    // Left before any view is touched, so the labels and bars keep what they showed.
    if (!averages.isDictionary()) return false;
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        std::optional<int> score = categoryScore(averages, kCategories[i]);
        if (auto label = views[i].value.lock()) label->setText(score ? fnd::format("%i", *score) : "N/A");
        // -1 stands for no score; barImageName has no case for it and answers with the empty bar.
        setRating(score.value_or(-1), views[i].bar.lock());
    }
    return true;
}

float readStatistic(const fnd::Value& cardJson, const char* key) {
    std::string fault;
    fnd::Value content, first, reviewsValue, stats, value;
    // The chain stops at the first fault, so the message names the outermost broken part. When
    // "reviews" is a text, the fourth step reports that "reviews" is a text, not a dictionary, and
    // "ReviewStatistics" is not checked.
    bool ok = step(cardJson, cardJson["content"], false, "the card", content, fault) &&
              step(content, content[0], true, "\"content\"", first, fault) &&
              step(first, first["reviews"], false, "\"content\"[0]", reviewsValue, fault) &&
              step(reviewsValue, reviewsValue["ReviewStatistics"], false, "\"reviews\"", stats, fault) &&
              step(stats, stats[key], false, "\"ReviewStatistics\"", value, fault);
    // Text is let through because floatValue() below converts it; an array, a dictionary or a null
    // is a fault.
    if (ok && !value.isAbsent() && !value.isNumber() && !value.isString()) {
        fault = fnd::format("\"%@\" is a %@, not a number", key, kindName(value));
        ok = false;
    }
    if (!ok) {
        fnd::log(fnd::format("Exception: %@", fault));
        return 0;
    }
    return value.floatValue();
}

int recommendPercent(float recommendedCount, float totalReviewCount) {
    // Written as a negated comparison so that a NaN count ends here as well as zero and negative
    // ones, before the division and the cast.
    if (!(totalReviewCount > 0)) return 0;
    // 2 of 3 reviewers give 200 / 3 = 66.67, cut to 66.
    return static_cast<int>(recommendedCount * 100 / totalReviewCount);
}

std::string displayedReviewText(const std::string& reviewText) {
    // Single line breaks stay as they are. reviewItemSize measures the result of this function, so
    // a list that shows other text would get the wrong height.
    return fnd::text::replaceAll(reviewText, "\n\n", "\r\n");
}

ui::Size reviewItemSize(const fnd::Value& review, float screenFactor) {
    fnd::Value text = review["ReviewText"];
    // Null is tested first: it takes no room at all, while an empty text still gets the height
    // without text.
    if (text.isNull()) return {0, 0};
    const double width = 320 * screenFactor;
    if (!text.isString() || text.str().empty()) return {width, kReviewWithoutText};
    auto font = ui::Font::fontWithName(kReviewTextFont, kReviewTextFontSize);
    // The height of 1e9 leaves the text in effect unlimited, so only the width wraps it. A text
    // that wraps to a height of 30 makes an item 30 + 95 = 125 high.
    ui::Rect box = ui::boundingRectWithSize(displayedReviewText(text.str()), {kReviewTextWidth, 1e9}, *font);
    return {width, box.height() + kReviewChrome};
}

std::string reviewDate(const fnd::Value& lastModificationTime) {
    // The reply's machine format is read in the fixed POSIX locale; the date is shown in the
    // device's own.
    fnd::DateFormatter reader;
    reader.setLocale("en_US_POSIX");
    reader.setDateFormat(kReplyDateFormat);
    std::optional<double> date = reader.dateFromString(lastModificationTime.stringValue());
    if (!date) return "";
    fnd::DateFormatter writer;
    writer.setDateFormat(kShownDateFormat);
    // The day can differ from the one in the reply: a time just after midnight UTC shows as the
    // day before on a device west of Greenwich.
    return writer.stringFromDate(*date);
}

}  // namespace reviews
