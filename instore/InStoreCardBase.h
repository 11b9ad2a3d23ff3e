// The base of the card views loaded from nibs: it takes the card dictionary, shows its title,
// subtitle and description in the layout's labels and the downloaded "imageurl" in its image view.
//
// From awakeFromNib until it is freed the card hears the image arrivals for its own URL (through
// the image arrivals' index) and takes the image. Subclasses that override awakeFromNib call the
// base first. Main thread only.
#pragma once

#include "instore/InStoreMappedCard.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class InStoreCardBase : public ui::View, public InStoreMappedCard {
public:
    using ui::View::View;
    ~InStoreCardBase() override;

    void awakeFromNib() override;
    void setCardJson(const fnd::Value& json) override { cardJson = json; }
    // Fills the labels from cardJson and asks the image download for "imageurl".
    virtual void setCommonCardProperties();
    // An image arrival: shown when its "imageURL" is the card's own.
    virtual void returnedNewImage(const fnd::Notification& notification);
    // A hook nobody calls.
    virtual void selectedCardAction() {}

    fnd::Value cardJson;
    // The card's "cardname" ("" when null; absent stays absent).
    fnd::Value cardName;
    std::weak_ptr<ui::Label> titleLabel, subtitleLabel, descriptionLabel;
    std::weak_ptr<ui::ImageView> imageView;
    // Screen width / 320, for subclasses that keep it; 0 until one sets it.
    float uiPercentDifference = 0;

protected:
    const fnd::Value& imageUrl() const { return imageUrl_; }
    // The URL whose arrival returnedNewImage takes (none: no arrival matches): "imageurl". A
    // subclass that takes another URL overrides it and calls awaitedImageUrlChanged when it changes.
    virtual std::optional<std::string> awaitedImageUrl() const;
    void awaitedImageUrlChanged();

private:
    fnd::Value titleText_, subtitleText_, descriptionText_, imageUrl_;
};
using InStoreCardBaseRef = std::shared_ptr<InStoreCardBase>;
