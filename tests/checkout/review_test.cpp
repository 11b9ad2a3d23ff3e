// The order review: the payment choice under the server's flags and where each choice leads, the
// new-card and saved-card modes with their card views and payment requests, and a payment that
// runs to its outcome.
#include "checkout/InStoreCheckOutBillingViewController.h"
#include "checkout/InStoreLogInControllerViewController.h"

#include "platform/foundation/Log.h"

#include "tests/checkout/CheckoutTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Reply;

// Checks the order review in its three modes: choosing a payment, a new card and a saved card.
// Most tests build the screen with openReview, which opens the cart, sets mode, amounts and
// products, lets the test add flags or a card, and then pushes; the flags test goes through the
// real checkout reply instead. After a confirmation the tests compare the recorded request and the
// screen on top. Loops that open a fresh cart per round first dismiss everything from the root,
// and a paid round also refills the emptied cart.
class ReviewTest : public checkouttest::CheckoutTest {
protected:
    // The base set-up runs first and the cart is filled after it, so every test here begins with
    // the same two items.
    void SetUp() override {
        CheckoutTest::SetUp();
        fillCart({{"A", 1, "10", "0", "10", "Phone"}, {"B", 2, "5", "1", "6", "Case"}});
    }

    // The cart, then a review pushed on its stack as the screen before it would.
    std::shared_ptr<InStoreReviewOrderViewController> openReview(
        std::int32_t mode, const std::function<void(InStoreReviewOrderViewController&)>& set = nullptr) {
        auto cart = openCart();
        if (!cart) return nullptr;
        auto review = std::dynamic_pointer_cast<InStoreReviewOrderViewController>(
            ui::Storyboard::storyboardWithName("InStoreCart")->instantiateViewControllerWithIdentifier("review"));
        // Records the failure, and the null returned next keeps the lines below from using a
        // missing review. An ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(review);
        if (!review) return nullptr;
        review->cardInformationViewType = mode;
        review->taxes = "1.60";
        review->totalPrice = "21.60";
        // Hands over the cart's own list; the tests of the next steps compare against it with
        // sameAs.
        review->products = gCartItems;
        // Runs after the defaults, so a test can replace them, and before the push, so the screen
        // is shown with the final values. An empty function, the default, is skipped.
        if (set) set(*review);
        cartNav->pushViewController(review, true);
        settle();
        return review;
    }
    // Only the number varies between tests, since the mask and the request's card number depend on
    // it.
    static InStoreCreditCardInformationRef newCard(const std::string& number) {
        auto card = std::make_shared<InStoreCreditCardInformation>();
        card->name = "Ana Ruiz";
        card->cardNumber = number;
        card->cardExpiryMonth = "07";
        card->cardExpiryYear = "2019";
        card->cardVerificationNumber = "987";
        card->zipCode = "98101";
        return card;
    }
    // Type and last digits are fnd::Value and not strings, so that a test can also pass an absent
    // or a null value. The label is HTML-escaped and has to be shown as "Visa & more".
    static InStoreCreditCardModelRef storedCard(const fnd::Value& type, const fnd::Value& last4 = "4321") {
        auto card = std::make_shared<InStoreCreditCardModel>();
        card->creditCardType = type;
        card->displayLabel = "Visa &amp; more";
        card->last4DigitCreditCardNumber = last4;
        return card;
    }
    // Stand-ins for the sign-in and the billing form, of their own classes.
    static void registerNextSteps() {
        // The tests read only the fields the review hands over, so a bare controller is enough,
        // provided it has the class that top casts to.
        ui::Storyboard::registerScene(
            "InStoreCart", "inStoreLogin",
            {[](ui::NibLoader& loader) { return loader.make<InStoreLogInControllerViewController>(); }, nullptr, {}});
        ui::Storyboard::registerScene(
            "InStoreCart", "billing",
            {[](ui::NibLoader& loader) { return loader.make<InStoreCheckOutBillingViewController>(); }, nullptr, {}});
    }
    bool panelShows(const InStoreReviewOrderViewController& review) const { return shows(review.paymentSubView); }
    // Looks the button up by its tag inside the payment panel. A missing view, or one that is not
    // a button, counts as not enabled, because the cast then gives null.
    bool choiceEnabled(const InStoreReviewOrderViewController& review, long tag) const {
        auto button = std::dynamic_pointer_cast<ui::Button>(review.paymentSubView.lock()->viewWithTag(tag));
        return button && button->isEnabled();
    }
    // 0 while there is no card to show; in the two card modes it equals the height of the card
    // view in use.
    double cardSectionHeight(const InStoreReviewOrderViewController& review) const {
        return review.creditCardParentViewHeightConstraint.lock()->constant();
    }
};

TEST_F(ReviewTest, ThePaymentChoiceFollowsTheServerFlags) {
    auto cart = openCart();
    for (int flags = 0; flags < 8; ++flags) {
        // The three low bits of the counter are the three flags, so 0 to 7 covers every
        // combination: 5 is binary 101, which turns CC and saved CC on and BTA off.
        const bool cc = flags & 1, bta = flags & 2, saved = flags & 4;
        SCOPED_TRACE(testing::Message() << "CC " << cc << ", BTA " << bta << ", saved CC " << saved);
        backend.enqueue("checkOut", Reply::json(checkouttest::checkOutReply(cc, bta, saved)));
        ASSERT_TRUE(driver.tapText("Checkout"));
        waitFor("NOTIFICATION_SELF_CHECKOUT_SUCCESS");
        auto review = top<InStoreReviewOrderViewController>();
        ASSERT_TRUE(review);
        EXPECT_EQ(review->title(), "Checkout");
        // No card has been chosen at this point, so the card section takes no space.
        EXPECT_EQ(cardSectionHeight(*review), 0);
        EXPECT_EQ(text(review->taxesLable), "$1.60");
        EXPECT_EQ(text(review->totalPriceLable), "$21.60");
        EXPECT_EQ(text(review->phoneNumber), Utils::sharedUtilsManager().mdn());
        EXPECT_EQ(text(review->emailAddress), "ana@example.com");
        EXPECT_FALSE(panelShows(*review));

        // In this mode the button opens the payment panel instead of paying, so no processPayment
        // reply is queued.
        ASSERT_TRUE(driver.tapText("Confirm and Pay"));
        ASSERT_TRUE(panelShows(*review));
        EXPECT_EQ(text(review->totalPriceAlerLabel), "$21.60");
        // Each button follows its own flag alone; with flags at 2 just the account choice is
        // enabled.
        EXPECT_EQ(choiceEnabled(*review, InStoreReviewOrderViewController::kBillToAccountTag), bta);
        EXPECT_EQ(choiceEnabled(*review, InStoreReviewOrderViewController::kNewCardTag), cc);
        EXPECT_EQ(choiceEnabled(*review, InStoreReviewOrderViewController::kSavedCardTag), saved);
        // Refused choices stay in sight.
        EXPECT_TRUE(driver.findByText("Bill to my account"));
        EXPECT_TRUE(driver.findByText("Pay with a saved card"));

        // Cancel closes the panel and leaves the review in place, so the back button is still
        // needed to reach the cart.
        ASSERT_TRUE(driver.tapText("Cancel"));
        EXPECT_FALSE(panelShows(*review));
        ASSERT_TRUE(driver.tapBarButtonItem(review->navigationItem()->leftBarButtonItem()));
        settle();
        // The next round taps Checkout on this same cart, so a round that ended elsewhere has to
        // stop the test here.
        ASSERT_EQ(cartNav->topViewController(), cart);
    }
}

TEST_F(ReviewTest, EachChoiceOpensItsStepWithTheOrder) {
    registerNextSteps();
    auto review = openReview(InStoreReviewOrderViewController::kChoosePayment, [](InStoreReviewOrderViewController& r) {
        // All three flags are on, because a choice that is not enabled could not lead to its step.
        r.enableCC = r.enableBTA = r.enableSavedCC = true;
    });
    // The account and the saved card both lead to the sign-in and are told apart by the payment
    // type. The new card leads to the billing form, which gets no type.
    struct Case {
        const char* choice;
        const char* paymentType;   // none: the billing form
    } cases[] = {{"Bill to my account", "AC"}, {"Pay with a saved card", "CR"}, {"Pay with a new card", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        ASSERT_TRUE(driver.tapText("Confirm and Pay"));
        ASSERT_TRUE(driver.tapText(c.choice));
        settle();
        // The panel has to close when a choice is made; the next round starts by opening it again
        // on the same review.
        EXPECT_FALSE(panelShows(*review));
        if (c.paymentType) {
            auto login = top<InStoreLogInControllerViewController>();
            ASSERT_TRUE(login);
            EXPECT_EQ(login->paymentType, c.paymentType);
            EXPECT_EQ(login->taxes, fnd::Value("1.60"));
            EXPECT_EQ(login->totalPrice, fnd::Value("21.60"));
            // Compares with sameAs rather than by value: the next screen gets the cart's list
            // itself.
            EXPECT_TRUE(login->products.sameAs(gCartItems));
        } else {
            auto billing = top<InStoreCheckOutBillingViewController>();
            ASSERT_TRUE(billing);
            EXPECT_EQ(billing->taxes, fnd::Value("1.60"));
            EXPECT_EQ(billing->totalPrice, fnd::Value("21.60"));
            EXPECT_TRUE(billing->products.sameAs(gCartItems));
        }
        // Pops without animation back to the one review that the three rounds share.
        cartNav->popViewControllerAnimated(false);
        settle();
        ASSERT_EQ(cartNav->topViewController(), review);
    }
}

TEST_F(ReviewTest, NewCardModeShowsTheCardAndPaysWithIt) {
    // The mask ends in the last four digits of the number. "123" has fewer than four, so the label
    // shows dashes in their place.
    struct Case {
        const char* number;
        const char* mask;
    } cases[] = {{"4111111111111234", "xxx xxxx xxxx 1234"}, {"123", "xxx xxxx xxxx ----"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        auto card = newCard(c.number);
        auto review = openReview(InStoreReviewOrderViewController::kNewCard,
                                 [&](InStoreReviewOrderViewController& r) { r.inStoreCreditCardInformation = card; });
        EXPECT_EQ(review->title(), "Order Confirmation");
        EXPECT_TRUE(shows(review->creditCardFullInformationView));
        EXPECT_FALSE(shows(review->creditCardHalfInformationView));
        // Only the full card view is shown, and the section takes exactly its height.
        EXPECT_EQ(cardSectionHeight(*review), review->creditCardFullInformationView.lock()->frame().height());
        EXPECT_EQ(text(review->fullName), "Ana Ruiz");
        EXPECT_EQ(text(review->fullCardNumber), c.mask);
        EXPECT_EQ(text(review->fullCardExpiry), "07/2019 ");

        // Capture spans the tap up to the success notification, so what the payment logs on the
        // way falls inside it.
        fnd::Log::startCapture();
        backend.enqueue("processPayment", Reply::json(checkouttest::paidReply()));
        ASSERT_TRUE(driver.tapText("Confirm and Pay"));
        waitFor("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
        fnd::Log::stopCapture();
        fnd::Value sent = backend.lastCommand("processPayment");
        EXPECT_EQ(sent["fullName"], fnd::Value("Ana Ruiz"));
        EXPECT_EQ(sent["paymentType"], fnd::Value("CR"));
        // The request carries the number in full although the label masks it, and the short number
        // goes out unchanged as well.
        EXPECT_EQ(sent["unCardNumber"], fnd::Value(c.number));
        EXPECT_EQ(sent["unexpirationDate"], fnd::Value("07/2019"));
        EXPECT_EQ(sent["uncvvNumber"], fnd::Value("987"));
        EXPECT_EQ(sent["unzipCode"], fnd::Value("98101"));
        EXPECT_EQ(sent["salesRepId"], fnd::Value("ENC"));
        // Neither the card number nor the verification number may appear in a log line. In the
        // second round this forbids the text "123" anywhere in the captured lines.
        for (const std::string& line : fnd::Log::captured()) {
            EXPECT_EQ(line.find(c.number), std::string::npos) << line;
            EXPECT_EQ(line.find("987"), std::string::npos) << line;
        }
        EXPECT_TRUE(top<InStoreReceiptViewController>());
        root->dismissViewControllerAnimated(false);
        settle();
        // The payment emptied the cart, so it is filled again for the next round's openCart.
        fillCart({{"A", 1}});
    }
}

TEST_F(ReviewTest, SavedCardModeShowsItsIconAndPaysWithIt) {
    // An empty type and an absent one are different cases: "" gives trivo_amex, while an absent
    // type, like "AX", leaves the picture alone.
    struct Case {
        fnd::Value type;
        std::string icon;   // "": the scene's own (empty) picture stays
    } cases[] = {{"VI", "trivo_visa"}, {"MC", "trivo_mast"}, {"DI", "trivo_disc"}, {"", "trivo_amex"},
                 {"AX", ""}, {fnd::Value(), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.description());
        // The lambda holds the loop's case by reference, which works because openReview calls it
        // before returning.
        auto review = openReview(InStoreReviewOrderViewController::kSavedCard, [&](InStoreReviewOrderViewController& r) {
            r.inStoreCreditCardModel = storedCard(c.type);
            r.creditCardVerificationNumber = "123";
            r.zipCode = "98101-1234";
        });
        EXPECT_EQ(review->title(), "Checkout");
        EXPECT_FALSE(shows(review->creditCardFullInformationView));
        EXPECT_TRUE(shows(review->creditCardHalfInformationView));
        EXPECT_EQ(cardSectionHeight(*review), review->creditCardHalfInformationView.lock()->frame().height());
        auto icon = review->halfCardIcon.lock()->image();
        // A view without an image is compared as an empty name, which is how the table writes "no
        // icon set".
        EXPECT_EQ(icon ? icon->name() : "", c.icon);
        EXPECT_EQ(text(review->halfCardDisplayName), "Visa & more");
        root->dismissViewControllerAnimated(false);
        settle();
    }

    // Paid with the stored card's digits and the typed texts; refused, the failure screen gets
    // the review's own amounts, not the reply's.
    auto review = openReview(InStoreReviewOrderViewController::kSavedCard, [&](InStoreReviewOrderViewController& r) {
        r.inStoreCreditCardModel = storedCard("VI");
        r.creditCardVerificationNumber = "123";
        r.zipCode = "98101";
    });
    // The reply brings only a reason and a transaction to compare; the amounts checked further
    // down are the 1.60 and 21.60 set by openReview.
    backend.enqueue("processPayment", Reply::json(checkouttest::refusedReply("Card declined", "TX-4")));
    ASSERT_TRUE(driver.tapText("Confirm and Pay"));
    waitFor("NOTIFICATION_PROCESS_PAYMENT_FAIL");
    fnd::Value sent = backend.lastCommand("processPayment");
    EXPECT_EQ(sent["paymentType"], fnd::Value("CR"));
    // A stored card is paid by this mark and its last four digits, with cvvNumber and zipCode in
    // place of the new card's uncvvNumber and unzipCode.
    EXPECT_EQ(sent["isStoredCC"], fnd::Value("Y"));
    EXPECT_EQ(sent["last4DigitCcNumber"], fnd::Value("4321"));
    EXPECT_EQ(sent["cvvNumber"], fnd::Value("123"));
    EXPECT_EQ(sent["zipCode"], fnd::Value("98101"));
    // Empty for a stored card, where the new-card request carries "ENC".
    EXPECT_EQ(sent["salesRepId"], fnd::Value(""));
    auto failed = top<InStoreUnsuccessfulController>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->strDescription, fnd::Value("Card declined"));
    EXPECT_EQ(failed->strTransID, fnd::Value("TX-4"));
    EXPECT_EQ(failed->strTaxs, fnd::Value("1.60"));
    EXPECT_EQ(failed->strTotalPrice, fnd::Value("21.60"));
}

TEST_F(ReviewTest, AStoredCardWithoutItsDigitsTakesTheFailurePath) {
    // Three ways for the digits to be missing: no value, a JSON null and an empty text. The screen
    // has to treat them alike.
    for (const fnd::Value& last4 : {fnd::Value(), fnd::Value::null(), fnd::Value("")}) {
        SCOPED_TRACE(last4.description());
        openReview(InStoreReviewOrderViewController::kSavedCard, [&](InStoreReviewOrderViewController& r) {
            r.inStoreCreditCardModel = storedCard("VI", last4);
        });
        ASSERT_TRUE(driver.tapText("Confirm and Pay"));
        // There is no payment notification to wait for here, as nothing is sent; settling is
        // enough for the failure screen to come up.
        settle();
        auto failed = top<InStoreUnsuccessfulController>();
        ASSERT_TRUE(failed);
        // Without a reply there is no transaction, so the field stays absent. The total is still
        // filled, from the review.
        EXPECT_TRUE(failed->strTransID.isAbsent());
        EXPECT_EQ(failed->strTotalPrice, fnd::Value("21.60"));
        root->dismissViewControllerAnimated(false);
        settle();
    }
    // Checked once after the loop, so it covers all three rounds.
    EXPECT_TRUE(backend.requests("processPayment").empty());
}

TEST_F(ReviewTest, APaymentSentRunsToItsOutcome) {
    auto review = openReview(InStoreReviewOrderViewController::kNewCard, [](InStoreReviewOrderViewController& r) {
        r.inStoreCreditCardInformation = newCard("4111111111111234");
    });
    // The request is kept open, which gives the test time to look at the screen while the payment
    // is running.
    backend.enqueue("processPayment", Reply::neverAnswers());
    // Two quick confirmations, both in before the overlay: one payment goes out.
    auto confirm = std::dynamic_pointer_cast<ui::Control>(driver.findByText("Confirm and Pay"));
    ASSERT_TRUE(confirm);
    confirm->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    confirm->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The second confirmation finds a payment already pending and must not start another call.
    EXPECT_EQ(review->serverCalls.size(), 1u);
    // The request has to have reached the backend before answerHeld can answer it by its index, 0.
    ASSERT_TRUE(backend.waitForHeld(1));
    EXPECT_TRUE(review->isPaymentPending());
    EXPECT_TRUE(review->customActivityIndicatorView);
    // Going back is not offered while the payment runs.
    driver.tapBarButtonItem(review->navigationItem()->leftBarButtonItem());
    settle();
    // Only the outcome counts: whatever became of the tap, the review is still on top.
    EXPECT_EQ(cartNav->topViewController(), review);

    ASSERT_TRUE(backend.answerHeld(0, Reply::json(checkouttest::paidReply("ORD-9"))));
    waitFor("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
    // The pending state has to end with the reply, since it is what blocks a second payment and
    // the way back.
    EXPECT_FALSE(review->isPaymentPending());
    auto receipt = top<InStoreReceiptViewController>();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->orderNumber, fnd::Value("ORD-9"));
}

TEST_F(ReviewTest, ACoveredReviewLeavesPaymentRepliesAlone) {
    registerNextSteps();
    auto review = openReview(InStoreReviewOrderViewController::kChoosePayment,
                             [](InStoreReviewOrderViewController& r) { r.enableBTA = true; });
    ASSERT_TRUE(driver.tapText("Confirm and Pay"));
    ASSERT_TRUE(driver.tapText("Bill to my account"));
    settle();
    auto login = top<InStoreLogInControllerViewController>();
    ASSERT_TRUE(login);

    // The test makes the payment call itself, in place of the sign-in's own button, so the reply
    // arrives while the review lies covered.
    backend.enqueue("processPayment", Reply::json(checkouttest::paidReply()));
    (void)WebServiceManager::sharedWebServiceManager().paymentProcessForBillToOrvane("ana", "secret");
    waitFor("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
    // The sign-in in view follows the reply with its receipt; the review below it adds nothing.
    const auto stack = cartNav->viewControllers();
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter stack would wrap
    // round to a huge number.
    ASSERT_GE(stack.size(), 2u);
    // The sign-in has to lie directly under the receipt. Had the review pushed a receipt as well,
    // another screen would be in this place.
    EXPECT_EQ(stack[stack.size() - 2], login);
    EXPECT_TRUE(top<InStoreReceiptViewController>());
}

}  // namespace
