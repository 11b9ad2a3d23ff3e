// Checkout flows against the backend: the cart to the review to the receipt (the cart emptied,
// the receipt e-mailed, every screen closed), and a refused payment to the payment-failed screen,
// with its retry and its cancel.
#include "tests/checkout/CheckoutTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using checkouttest::Item;
using testsupport::Reply;

// Walks the cart, review, receipt and payment-failed screens with taps and queued backend replies,
// then compares labels, screens and recorded requests. A test fills the cart, calls checkOut for a
// first review, and passes that to reviewNewCard, which pushes a second review with the same
// amounts and products plus a card. A reply is queued before the tap that asks for it, and the
// notification is awaited before the next screen is read. The cart stack, the root screen, the
// backend and the driver are shared by the steps of a test.
class CheckoutFlowTest : public checkouttest::CheckoutTest {
protected:
    // The cart, its checkOut and the review in its first mode.
    std::shared_ptr<InStoreReviewOrderViewController> checkOut() {
        // A cart that did not open comes back as null, and the ASSERT_TRUE(first) in the calling
        // test then ends that test.
        auto cart = openCart();
        if (!cart) return nullptr;
        backend.enqueue("checkOut", Reply::json(checkouttest::checkOutReply(true, true, true)));
        // EXPECT and not ASSERT, because a gtest ASSERT returns void and cannot stand in a helper
        // that returns a value.
        EXPECT_TRUE(driver.tapText("Checkout"));
        waitFor("NOTIFICATION_SELF_CHECKOUT_SUCCESS");
        return top<InStoreReviewOrderViewController>();
    }
    // What the billing form does with a valid card: a review in the new-card mode.
    std::shared_ptr<InStoreReviewOrderViewController> reviewNewCard(const InStoreReviewOrderViewController& first) {
        auto card = std::make_shared<InStoreCreditCardInformation>();
        card->name = "Ana Ruiz";
        card->cardNumber = "4111111111111234";
        card->cardExpiryMonth = "03";
        card->cardExpiryYear = "2027";
        card->cardVerificationNumber = "321";
        card->zipCode = "98101";
        auto review = std::dynamic_pointer_cast<InStoreReviewOrderViewController>(
            ui::Storyboard::storyboardWithName("InStoreCart")->instantiateViewControllerWithIdentifier("review"));
        // Card, amounts, products and mode are set before the push, so the review has them by the
        // time it is shown.
        review->inStoreCreditCardInformation = card;
        review->taxes = first.taxes;
        review->totalPrice = first.totalPrice;
        review->products = first.products;
        review->cardInformationViewType = InStoreReviewOrderViewController::kNewCard;
        cartNav->pushViewController(review, true);
        // Lets the push finish, so that the driver's next tap finds the new review on top and not
        // the first one.
        settle();
        return review;
    }
    // Keeps the order of the table's rows, so the tests can compare names and order in one step.
    std::vector<std::string> receiptTitles(const InStoreReceiptViewController& receipt) const {
        std::vector<std::string> titles;
        for (auto& row : rows(receipt.productTableView)) titles.push_back(text(row->title));
        return titles;
    }
};

TEST_F(CheckoutFlowTest, FromTheCartThroughTheReviewToTheReceipt) {
    // The first title is given HTML-escaped; the receipt has to show "Phone &amp; Case" as "Phone
    // & Case".
    fillCart({{"A", 1, "10", "0", "10", "Phone &amp; Case"}, {"B", 2, "4.80", "1.20", "6", "Charger"}});
    auto first = checkOut();
    ASSERT_TRUE(first);
    auto review = reviewNewCard(*first);
    // The label is the month, a slash, the year and one trailing space: "03" and "2027" give
    // "03/2027 ". The request below carries the same date without that space.
    EXPECT_EQ(text(review->fullCardExpiry), "03/2027 ");

    backend.enqueue("processPayment", Reply::json(checkouttest::paidReply("ORD-77", "21.60", "1.60")));
    ASSERT_TRUE(driver.tapText("Confirm and Pay"));
    waitFor("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
    EXPECT_EQ(backend.lastCommand("processPayment")["unexpirationDate"], fnd::Value("03/2027"));

    auto receipt = top<InStoreReceiptViewController>();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->title(), "Receipt");
    EXPECT_EQ(text(receipt->orderNumberLabel), "ORD-77");
    EXPECT_EQ(text(receipt->totalPriceLable), "$21.60");
    EXPECT_EQ(text(receipt->taxesLable), "$1.60");
    // The cart is empty now; the receipt still lists what was bought.
    EXPECT_EQ(CartList::getCartQty(), 0);
    EXPECT_EQ(receiptTitles(*receipt), (std::vector<std::string>{"Phone & Case", "Charger"}));
    // The constraint has to match the height of the list's content, so the purchased rows fit
    // without the list scrolling by itself.
    EXPECT_EQ(receipt->collectionViewHeightlayoutConstraint.lock()->constant(),
              receipt->productTableView.lock()->collectionViewContentSize().height);

    // The receipt by e-mail, to the visit's address or to any text typed; nothing for no text.
    auto field = receipt->emailAddressTextField.lock();
    EXPECT_EQ(field->text(), "ana@example.com");
    // The alert field also steers the loop: where it is null, no reply is queued, no alert may
    // appear and the request count must stay as it was.
    struct Send {
        std::string address;
        Reply answer;
        const char* alert;   // none: nothing sent
    } sends[] = {
        {"ana@example.com",
         Reply::json(checkouttest::reply(fnd::Value::dictionary({{"cmd", "sendEmail"}, {"statuscode", "200"}}))),
         "The receipt has been sent to your email."},
        {"not an address", Reply::reset(), "Email receipt failed."},
        {"", Reply::reset(), nullptr},
    };
    // The backend keeps its requests across the rounds, so the expected count is a running total:
    // 1, 2, and still 2 after the empty text.
    std::size_t sent = 0;
    for (const Send& s : sends) {
        SCOPED_TRACE(s.address);
        field->setText(s.address);
        if (s.alert) backend.enqueue("sendEmail", s.answer);
        ASSERT_TRUE(driver.tapText("Send"));
        if (s.alert) {
            ++sent;
            // A reset connection ends in the failure notification and the JSON answer in the
            // success one, so the notification to wait for depends on the queued reply.
            waitFor(s.answer.behaviour == Reply::Behaviour::Reset ? "NOTIFICATION_SEND_EMAIL_FAIL"
                                                                   : "NOTIFICATION_SEND_EMAIL_SUCCESS");
            // The text goes out as typed: "not an address" reaches the backend too, and that round
            // fails through its reset reply.
            EXPECT_EQ(backend.lastCommand("sendEmail")["emailId"], fnd::Value(s.address));
            EXPECT_EQ(driver.alertTitle(), "");
            EXPECT_EQ(driver.alertMessage(), s.alert);
            EXPECT_FALSE(receipt->customActivityIndicatorView);
            // The alert is closed within its round; left open, it would make the last round's
            // check for no alert fail.
            ASSERT_TRUE(driver.pressAlertButton("OK"));
        } else {
            EXPECT_FALSE(driver.hasAlert());
        }
        EXPECT_EQ(backend.requests("sendEmail").size(), sent);
    }

    ASSERT_TRUE(driver.tapText("Home"));
    settle();
    // Home has to close the whole checkout that was presented over the root, not just the receipt.
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(CheckoutFlowTest, ARefusedPaymentShowsWhyAndCanBeRetried) {
    fillCart({{"A", 1, "10", "0", "10", "Phone &amp; Case"}, {"B", 2, "4.80", "1.20", "6", "Charger"},
              {"C", 1, "3", "0", "3", "Cable"}});
    auto first = checkOut();
    ASSERT_TRUE(first);
    auto review = reviewNewCard(*first);

    backend.enqueue("processPayment", Reply::json(checkouttest::refusedReply("Card declined", "TX-9")));
    ASSERT_TRUE(driver.tapText("Confirm and Pay"));
    waitFor("NOTIFICATION_PROCESS_PAYMENT_FAIL");
    auto failed = top<InStoreUnsuccessfulController>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->title(), "Checkout");
    EXPECT_EQ(text(failed->failedDescription), "Card declined");
    EXPECT_EQ(text(failed->storeID), "Main Street, WA");
    // Both amounts are the ones reviewNewCard copied from the first review.
    EXPECT_EQ(text(failed->taxes), "$1.60");
    EXPECT_EQ(text(failed->totalPrice), "$21.60");
    EXPECT_EQ(text(failed->transID), "TX-9");
    // Table cells are made during layout, so the pass has to run before visibleCells is read.
    driver.layout();
    auto table = failed->productListTable.lock();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // The table is given room for its three rows, which is why three visible cells can be expected
    // below.
    EXPECT_EQ(failed->productTableViewHeight.lock()->constant(), 3 * InStoreUnsuccessfulController::kRowHeight);
    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 3u);
    auto firstRow = std::dynamic_pointer_cast<CheckoutUnsuccessfulCell>(cells[0]);
    EXPECT_EQ(text(firstRow->name), "Phone & Case");
    EXPECT_EQ(text(std::dynamic_pointer_cast<CheckoutUnsuccessfulCell>(cells[1])->price), "$4.80");

    // Retry goes back to the review, which pays again.
    ASSERT_TRUE(driver.tapText("Retry Payment"));
    settle();
    // The same review object has to be on top again. It still holds its card, so the second
    // confirmation needs no new input.
    ASSERT_EQ(cartNav->topViewController(), review);
    backend.enqueue("processPayment", Reply::json(checkouttest::paidReply("ORD-78")));
    ASSERT_TRUE(driver.tapText("Confirm and Pay"));
    waitFor("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
    auto receipt = top<InStoreReceiptViewController>();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(text(receipt->orderNumberLabel), "ORD-78");
    // One request for the refused payment and one for the retry.
    EXPECT_EQ(backend.requests("processPayment").size(), 2u);

    // The receipt's back button leaves the checkout as its home button does.
    ASSERT_TRUE(driver.tapBarButtonItem(receipt->navigationItem()->leftBarButtonItem()));
    settle();
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(CheckoutFlowTest, CancellingARefusedOrderGoesBackToTheCart) {
    fillCart({{"A", 1}, {"B", 2}});
    auto first = checkOut();
    ASSERT_TRUE(first);
    // The returned review is not kept, since this test leaves by way of the cart and does not come
    // back to it.
    reviewNewCard(*first);
    // No answer at all: the failure screen without a reason or transaction.
    backend.enqueue("processPayment", Reply::reset());
    ASSERT_TRUE(driver.tapText("Confirm and Pay"));
    // A lost connection arrives as the same notification as a refusal; the two differ in the
    // texts, which are empty here.
    waitFor("NOTIFICATION_PROCESS_PAYMENT_FAIL");
    auto failed = top<InStoreUnsuccessfulController>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(text(failed->failedDescription), "");
    EXPECT_EQ(text(failed->transID), "");

    ASSERT_TRUE(driver.tapText("Cancel Order"));
    settle();
    EXPECT_TRUE(top<InStoreCarttProductViewController>());
    // An unpaid order leaves the cart as it was, with both items in their old order.
    EXPECT_EQ(cartSkus(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
