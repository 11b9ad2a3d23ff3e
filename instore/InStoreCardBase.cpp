/*
 * Turns a card dictionary into label texts and pairs the card with its downloaded image.
 * setCommonCardProperties cleans the values, tells the arrival index which URL to expect, fills
 * the labels and starts the download; the image comes back later through returnedNewImage. The
 * card joins the index on waking and leaves it on destruction.
 */
#include "instore/InStoreCardBase.h"

#include "services/ImageArrivalIndex.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Image.h"

#include "platform/foundation/Text.h"

namespace {

// A JSON null shows as the empty text; an absent value stays absent.
fnd::Value emptyForNull(const fnd::Value& v) { return v.isNull() ? fnd::Value("") : v; }

// The backend writes line breaks as a backslash followed by n.
fnd::Value withLineBreaks(const fnd::Value& v) {
    // The search text is two characters, a backslash and an n, so "Save\\n20%" in source form
    // becomes two lines. Values that aren't strings pass through unchanged.
    return v.isString() ? fnd::Value(fnd::text::replaceAll(v.str(), "\\n", "\n")) : v;
}

void show(const std::weak_ptr<ui::Label>& outlet, const fnd::Value& text) {
    if (auto label = outlet.lock()) label->setText(text.stringValue());
}

}  // namespace

InStoreCardBase::~InStoreCardBase() { ImageArrivalIndex::shared().remove(this); }

void InStoreCardBase::awakeFromNib() {
    ui::View::awakeFromNib();
    ImageArrivalIndex::shared().addReceiver(selfAs<InStoreCardBase>());
    awaitedImageUrlChanged();
}

std::optional<std::string> InStoreCardBase::awaitedImageUrl() const {
    if (!imageUrl_.isString()) return std::nullopt;
    return imageUrl_.str();
}

void InStoreCardBase::awaitedImageUrlChanged() { ImageArrivalIndex::shared().setURL(this, awaitedImageUrl()); }

void InStoreCardBase::setCommonCardProperties() {
    cardName = emptyForNull(cardJson["cardname"]);
    titleText_ = withLineBreaks(emptyForNull(cardJson["displaytitle"]));
    subtitleText_ = withLineBreaks(emptyForNull(cardJson["displaysubtitle"]));
    descriptionText_ = withLineBreaks(emptyForNull(cardJson["displaydescription"]));
    imageUrl_ = emptyForNull(cardJson["imageurl"]);
    // The index learns the URL before the download is requested, so even an arrival during that
    // request finds this card.
    awaitedImageUrlChanged();

    show(titleLabel, titleText_);
    show(subtitleLabel, subtitleText_);
    show(descriptionLabel, descriptionText_);
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(imageUrl_.stringValue());
}

void InStoreCardBase::returnedNewImage(const fnd::Notification& notification) {
    // A failed download names no URL, so it matches no card.
    fnd::Value url = notification.object["imageURL"];
    // Compared with the present URL, so a late image for an earlier cardJson is dropped.
    if (!url.isString() || !imageUrl_.isString() || url.str() != imageUrl_.str()) return;
    if (auto view = imageView.lock()) view->setImage(notification.object["image"].objectAs<ui::Image>());
}
