// The stored cards of an account: the getStoredCreditCards reply (InStoreCreditCardsResponse) with
// one InStoreCreditCardModel per card. Memory only; they live as long as the checkout screens that
// hold them. Main thread only.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <vector>

// One stored card. Each field is the reply's value as it came (absent when the reply had none).
class InStoreCreditCardModel : public fnd::Object {
public:
    fnd::Value displayLabel;                 // may hold markup; shown as plain text
    fnd::Value last4DigitCreditCardNumber;   // shown in the number masks and sent with the payment
    fnd::Value expiryDate;
    fnd::Value nickName;
    fnd::Value creditCardType;               // "VI", "MC", "DI" or "" (the card's icon)
    // The card chosen on the saved-card picker; NO after parsing.
    bool selected = false;
};
using InStoreCreditCardModelRef = std::shared_ptr<InStoreCreditCardModel>;

class InStoreCreditCardsResponse : public fnd::Object {
public:
    // A new response from the reply's "response" dictionary. The list is always a new one: a card
    // per dictionary of "storedCcInfoList", in order, empty when the key is missing or no list.
    static std::shared_ptr<InStoreCreditCardsResponse> parseStoredCreditCardsResponseWithDict(const fnd::Value& dict);

    fnd::Value cmd;
    fnd::Value mdn;
    fnd::Value sessionid;
    fnd::Value statuscode;
    // Kept as sent; the count that matters is the list's own.
    fnd::Value storedCcInfoListCount;
    std::vector<InStoreCreditCardModelRef> storedCcInfoList;
};
using InStoreCreditCardsResponseRef = std::shared_ptr<InStoreCreditCardsResponse>;
