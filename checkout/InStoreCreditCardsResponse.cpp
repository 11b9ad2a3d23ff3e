/*
 * Turns a stored-cards reply dictionary into a new response object, copying the reply's own fields
 * as they came and building one card per list entry, in reply order.
 */
#include "checkout/InStoreCreditCardsResponse.h"

std::shared_ptr<InStoreCreditCardsResponse> InStoreCreditCardsResponse::parseStoredCreditCardsResponseWithDict(
    const fnd::Value& dict) {
    auto response = std::make_shared<InStoreCreditCardsResponse>();
    response->cmd = dict["cmd"];
    response->mdn = dict["mdn"];
    response->sessionid = dict["sessionid"];
    response->statuscode = dict["statuscode"];
    response->storedCcInfoListCount = dict["storedCcInfoListCount"];
    // The sent count plays no part here: a count of 3 with two list entries gives two cards.
    for (const fnd::Value& entry : dict["storedCcInfoList"].elements()) {
        // An entry that is no dictionary gives a card with every field absent, as its reads do.
        auto card = std::make_shared<InStoreCreditCardModel>();
        card->displayLabel = entry["displayLabel"];
        card->last4DigitCreditCardNumber = entry["last4DigitCreditCardNumber"];
        card->expiryDate = entry["expiryDate"];
        card->nickName = entry["nickName"];
        card->creditCardType = entry["creditCardType"];
        response->storedCcInfoList.push_back(std::move(card));
    }
    return response;
}
