// The stored-card reply's parser: the reply's values kept as sent, one card per entry in order,
// and an empty list for a reply without a list.
#include "checkout/InStoreCreditCardsResponse.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The reply is parsed to a generic value first and then read into typed fields, so a failure here
// may lie in either step. Each entry differs on purpose: the first has all its fields, the second
// leaves out one key and sends another empty, the third is bare text.
TEST(CardRecordsTest, ParsesTheStoredCardsInTheirOrder) {
    const fnd::Value reply = fnd::json::parse(R"({
        "cmd": "getStoredCreditCards", "mdn": "5550142210", "sessionid": "S1", "statuscode": "200",
        "storedCcInfoListCount": 3,
        "storedCcInfoList": [
            {"displayLabel": "Visa &amp; more", "last4DigitCreditCardNumber": "1234", "expiryDate": "07/19",
             "nickName": "Work", "creditCardType": "VI"},
            {"displayLabel": "Discover", "last4DigitCreditCardNumber": "9876", "expiryDate": "01/21",
             "creditCardType": ""},
            "not a card"
        ]})");
    auto response = InStoreCreditCardsResponse::parseStoredCreditCardsResponseWithDict(reply);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->cmd, fnd::Value("getStoredCreditCards"));
    EXPECT_EQ(response->mdn, fnd::Value("5550142210"));
    EXPECT_EQ(response->sessionid, fnd::Value("S1"));
    EXPECT_EQ(response->statuscode, fnd::Value("200"));
    // The count keeps the type it was sent with: a number here, while the status code above stays
    // the text "200".
    EXPECT_EQ(response->storedCcInfoListCount, fnd::Value(3));

    // The bare text still takes a place in the list, so positions match the reply's entries one to
    // one.
    ASSERT_EQ(response->storedCcInfoList.size(), 3u);
    const auto& work = *response->storedCcInfoList[0];
    // The parser does not decode entities: "&amp;" stays as five characters.
    EXPECT_EQ(work.displayLabel, fnd::Value("Visa &amp; more"));
    EXPECT_EQ(work.last4DigitCreditCardNumber, fnd::Value("1234"));
    EXPECT_EQ(work.expiryDate, fnd::Value("07/19"));
    EXPECT_EQ(work.nickName, fnd::Value("Work"));
    EXPECT_EQ(work.creditCardType, fnd::Value("VI"));
    const auto& discover = *response->storedCcInfoList[1];
    // A key that was not sent and a key sent empty stay distinguishable: nickName is absent, while
    // creditCardType is present as empty text.
    EXPECT_TRUE(discover.nickName.isAbsent());
    EXPECT_EQ(discover.creditCardType, fnd::Value(""));
    EXPECT_EQ(discover.last4DigitCreditCardNumber, fnd::Value("9876"));
    // An entry that is no card reads as a card of absent fields.
    EXPECT_TRUE(response->storedCcInfoList[2]->last4DigitCreditCardNumber.isAbsent());
    // The reply has no field for the selection, so each card must start unselected, the one made
    // from bare text included.
    for (const auto& card : response->storedCcInfoList) EXPECT_FALSE(card->selected);
}

TEST(CardRecordsTest, AReplyWithoutAListGivesNoCards) {
    // Five ways to have no cards: no key, text in place of the list, a single dictionary in its
    // place, an empty list, and a reply that is itself a list. The count of "1" in the second
    // reply must not produce a card.
    for (const char* text : {R"({"statuscode": "200"})", R"({"storedCcInfoList": "none", "storedCcInfoListCount": "1"})",
                             R"({"storedCcInfoList": {"displayLabel": "x"}})", R"({"storedCcInfoList": []})", "[]"}) {
        SCOPED_TRACE(text);
        auto response = InStoreCreditCardsResponse::parseStoredCreditCardsResponseWithDict(fnd::json::parse(text));
        ASSERT_TRUE(response);
        EXPECT_TRUE(response->storedCcInfoList.empty());
    }
    // Even an absent reply yields a response object, so a caller can read its fields without a
    // null check.
    auto fromNothing = InStoreCreditCardsResponse::parseStoredCreditCardsResponseWithDict(fnd::Value());
    EXPECT_TRUE(fromNothing->storedCcInfoList.empty());
    EXPECT_TRUE(fromNothing->cmd.isAbsent());
}

}  // namespace
