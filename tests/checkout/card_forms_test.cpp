// The new-card form, the checkout sign-in and the saved-card picker, driven from the order review
// as a customer goes through them, against the in-store backend: the field checks and their marks,
// the expiry lists and Continue's alerts, both kinds of sign-in with their refusals, and every way
// of paying ending on a receipt.
#include "checkout/InStoreCheckOutBillingViewController.h"
#include "checkout/InStoreLogInControllerViewController.h"
#include "checkout/InStoreSavedCreditCardViewController.h"

#include "platform/foundation/Log.h"

#include "tests/checkout/CheckoutTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Reply;

// Walks a customer from the cart to a receipt, an alert or the failure screen by tapping visible
// texts and answering commands with queued replies. choose leads to one of the payment choices,
// openForm and openSignIn return the screen it opens, and confirmToReceipt finishes the paths that
// pass through a second review. A reply has to be queued before the tap that sends its command,
// and the outcome notification awaited before the next screen is read. The tests share the cart
// and the log capture that SetUp prepares.
fnd::Value storedCard(const std::string& label, const std::string& last4, const std::string& type) {
    return fnd::Value::dictionary({{"displayLabel", label},
                                   {"last4DigitCreditCardNumber", last4},
                                   {"expiryDate", "08/2029"},
                                   {"nickName", "mine"},
                                   {"creditCardType", type}});
}

// The list goes in as given, so an empty array makes a successful answer that offers no card.
std::string storedCardsReply(const fnd::Value& cards) {
    return checkouttest::reply(fnd::Value::dictionary(
        {{"cmd", "getStoredCreditCards"}, {"statuscode", "200"}, {"storedCcInfoList", cards}}));
}

class CardFormsTest : public checkouttest::CheckoutTest {
protected:
    void SetUp() override {
        CheckoutTest::SetUp();
        for (const char* name : {"Input-Text-Icon-30-Error", "Icon-Check-Red-16", "trivo_visa", "trivo_mast",
                                 "trivo_disc", "trivo_amex"})
            ui::Image::registerNamed(name, ui::Size{16, 16});
        fillCart({{"A", 1, "10", "0", "10", "Phone"}, {"B", 2, "5", "1", "6", "Case"}});
        // Capturing starts before a test types anything, so expectNoSecretLogged can look back
        // over the whole walk.
        fnd::Log::startCapture();
    }

    // The cart, its checkOut, and one of the review's payment choices.
    void choose(const std::string& choice) {
        // A failed ASSERT here leaves only choose, not the test that called it. openForm and
        // openSignIn then find another screen on top and return null, which is why their callers
        // assert the result first.
        ASSERT_TRUE(openCart());
        // All three conditions are enabled, so the review offers every payment choice and the same
        // walk serves each of them.
        backend.enqueue("checkOut", Reply::json(checkouttest::checkOutReply(true, true, true)));
        ASSERT_TRUE(driver.tapText("Checkout"));
        waitFor("NOTIFICATION_SELF_CHECKOUT_SUCCESS");
        ASSERT_TRUE(driver.tapText("Confirm and Pay"));
        ASSERT_TRUE(driver.tapText(choice));
        settle();
    }
    std::shared_ptr<InStoreCheckOutBillingViewController> openForm() {
        choose("Pay with a new card");
        return top<InStoreCheckOutBillingViewController>();
    }
    std::shared_ptr<InStoreLogInControllerViewController> openSignIn(const std::string& choice) {
        choose(choice);
        return top<InStoreLogInControllerViewController>();
    }
    // Empties the field first, so it ends up holding just the given text, whatever an earlier row
    // or the screen itself put there, such as the user name the sign-in screen fills in.
    void typeInto(const std::weak_ptr<ui::TextField>& field, const std::string& text) {
        auto f = field.lock();
        ASSERT_TRUE(f);
        f->setText("");
        ASSERT_TRUE(driver.type(f, text));
    }
    // marked and cleared are not opposites: a field with a border but no icon is neither. The
    // tests check both, so a mark that is only half set or half removed fails. A field that no
    // longer exists gives false in both.
    static bool marked(const std::weak_ptr<ui::TextField>& field) {
        auto f = field.lock();
        return f && f->layer()->borderWidth() == 1 && f->isRightViewShown();
    }
    static bool cleared(const std::weak_ptr<ui::TextField>& field) {
        auto f = field.lock();
        return f && f->layer()->borderWidth() == 0 && !f->rightView();
    }
    void tapAccessible(const std::string& id) {
        ASSERT_TRUE(driver.tap(driver.findByAccessibility(id)));
        settle();
    }
    // Makes the four typed fields valid but leaves month and year alone, so Continue still has the
    // expiry to ask for. The number has 16 digits and ends in 1234, the part the review shows.
    void fillValidCard(InStoreCheckOutBillingViewController& form) {
        typeInto(form.creditCardTextField, "4111111111111234");
        typeInto(form.creditCardVerificationTextField, "321");
        typeInto(form.nameOnCardTextField, "Ana Ruiz");
        typeInto(form.billingAddressTextField, "98101");
    }
    // Returns right after the tap without waiting for an answer, which lets a test look at the
    // screen while the command is still running. The caller queues the reply beforehand and waits
    // afterwards.
    void signIn(InStoreLogInControllerViewController& screen, const std::string& user, const std::string& password) {
        typeInto(screen.userNameTextField, user);
        typeInto(screen.passwordTextField, password);
        ASSERT_TRUE(driver.tapText("Sign in"));
    }
    // Pays on the review now on top and waits for the receipt.
    std::shared_ptr<InStoreReceiptViewController> confirmToReceipt() {
        backend.enqueue("processPayment", Reply::json(checkouttest::paidReply("ORD-5", "21.60", "1.60")));
        // EXPECT is used because ASSERT cannot return from a function with a result. If the
        // payment does not lead to a receipt, the caller gets null.
        EXPECT_TRUE(driver.tapText("Confirm and Pay"));
        waitFor("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
        return top<InStoreReceiptViewController>();
    }
    // No card number, security code or password ever reaches the console.
    void expectNoSecretLogged(const std::vector<std::string>& secrets) {
        // This is a substring search, so a secret is found inside a longer line too. It suits
        // long, distinctive values; a short one such as 321 could match unrelated output.
        for (const std::string& line : fnd::Log::captured())
            for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
};

TEST_F(CardFormsTest, EachFieldIsCheckedOnEveryKeystroke) {
    auto form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "Checkout");
    EXPECT_TRUE(form->creditCardVerificationTextField.lock()->secureTextEntry);
    using Field = std::weak_ptr<ui::TextField> InStoreCheckOutBillingViewController::*;
    using Flag = bool InStoreCheckOutBillingViewController::*;
    // Each row names a text field and its validity flag through member pointers, so one loop can
    // check four fields of the form.
    struct Case {
        Field field;
        Flag flag;
        std::string text;
        bool valid;
    };
    using B = InStoreCheckOutBillingViewController;
    // The rows fix the limits: a card number is 15 to 20 digits without separators, a security
    // code 3 or 4 digits, and a name anything not empty, even one space. A ZIP code is five
    // digits, optionally followed by one hyphen or space and exactly four more, so 981011234 fails
    // for want of a separator.
    const Case cases[] = {
        {&B::creditCardTextField, &B::isCreditCardValid, "41111111111111", false},          // 14 digits
        {&B::creditCardTextField, &B::isCreditCardValid, "411111111111111", true},          // 15
        {&B::creditCardTextField, &B::isCreditCardValid, "41111111111111111111", true},     // 20
        {&B::creditCardTextField, &B::isCreditCardValid, "411111111111111111111", false},   // 21
        {&B::creditCardTextField, &B::isCreditCardValid, "4111 1111 1111 1111", false},
        {&B::creditCardTextField, &B::isCreditCardValid, "4111-1111-1111-1111", false},
        {&B::creditCardVerificationTextField, &B::isCreditCardVerificationValid, "12", false},
        {&B::creditCardVerificationTextField, &B::isCreditCardVerificationValid, "123", true},
        {&B::creditCardVerificationTextField, &B::isCreditCardVerificationValid, "1234", true},
        {&B::creditCardVerificationTextField, &B::isCreditCardVerificationValid, "12345", false},
        {&B::creditCardVerificationTextField, &B::isCreditCardVerificationValid, "12a", false},
        {&B::nameOnCardTextField, &B::isNameOnCardValid, " ", true},
        {&B::billingAddressTextField, &B::isZipCodeValid, "98101", true},
        {&B::billingAddressTextField, &B::isZipCodeValid, "98101-1234", true},
        {&B::billingAddressTextField, &B::isZipCodeValid, "98101 1234", true},
        {&B::billingAddressTextField, &B::isZipCodeValid, "9810", false},
        {&B::billingAddressTextField, &B::isZipCodeValid, "981011234", false},
        {&B::billingAddressTextField, &B::isZipCodeValid, "98101-123", false},
        {&B::billingAddressTextField, &B::isZipCodeValid, "98101--1234", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        typeInto((*form).*c.field, c.text);
        // The flag and the mark are read straight after typing, with no Continue and no change of
        // field, so the check has to run on the keystrokes themselves.
        EXPECT_EQ((*form).*c.flag, c.valid);
        EXPECT_EQ(marked((*form).*c.field), !c.valid);
        EXPECT_EQ(cleared((*form).*c.field), c.valid);
    }
    // Correcting a field clears its mark at the next keystroke; emptying the name marks it.
    typeInto(form->creditCardVerificationTextField, "12");
    ASSERT_TRUE(marked(form->creditCardVerificationTextField));
    // Adds a single character to the "12" already there, which makes the valid "123". typeInto
    // would start again from an empty field and would not show a correction.
    ASSERT_TRUE(form->creditCardVerificationTextField.lock()->insertText("3"));
    EXPECT_TRUE(cleared(form->creditCardVerificationTextField));
    auto name = form->nameOnCardTextField.lock();
    // The tap starts editing so that the deletion counts as a keystroke. The name still holds the
    // single space from its row above, so deleting one character empties it.
    ASSERT_TRUE(driver.tap(name));
    ASSERT_TRUE(name->deleteBackward());
    EXPECT_FALSE(form->isNameOnCardValid);
    EXPECT_TRUE(marked(form->nameOnCardTextField));
}

TEST_F(CardFormsTest, ContinueWantsValidFieldsThenAMonthAndAYear) {
    auto form = openForm();
    ASSERT_TRUE(form);
    // Nothing typed: every checked field is marked, without an alert.
    ASSERT_TRUE(driver.tapText("Continue"));
    EXPECT_FALSE(driver.hasAlert());
    for (auto field : {form->creditCardTextField, form->creditCardVerificationTextField, form->nameOnCardTextField,
                       form->billingAddressTextField})
        EXPECT_TRUE(marked(field));
    // Continue must not have moved on, although no alert explains why.
    EXPECT_EQ(top<InStoreCheckOutBillingViewController>(), form);

    fillValidCard(*form);
    struct Case {
        std::string month, year, message;
    };
    const Case cases[] = {
        {"", "", "Select valid month and year!"},
        {"Mar", "", "Select valid year!"},
        {"", "2027", "Select valid month!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both fields are written directly in every row, so nothing carries over: the "Mar" of the
        // second row is gone when the third tests a missing month.
        form->monthTextField.lock()->setText(c.month);
        form->yearTextField.lock()->setText(c.year);
        ASSERT_TRUE(driver.tapText("Continue"));
        ASSERT_TRUE(driver.hasAlert());
        EXPECT_EQ(driver.alertTitle(), "");
        EXPECT_EQ(driver.alertMessage(), c.message);
        EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"Cancel"});
        ASSERT_TRUE(driver.pressAlertButton("Cancel"));
        settle();
        // The form has to stay on top after the alert, because the next row presses its Continue
        // again.
        EXPECT_EQ(top<InStoreCheckOutBillingViewController>(), form);
    }
}

TEST_F(CardFormsTest, TheExpiryListsFillTheirFields) {
    auto form = openForm();
    ASSERT_TRUE(form);
    // The manual clock stands in December 2026.
    EXPECT_EQ(form->yearPickerData, (std::vector<std::string>{"2026", "2027", "2028", "2029", "2030", "2031"}));

    // A background tap closes the panel and fills nothing.
    tapAccessible("selectMonth");
    EXPECT_TRUE(shows(form->pickerBackroundView));
    // Month and year share one panel, and opening it for one must hide the list of the other. The
    // year half is checked further down.
    EXPECT_TRUE(shows(form->quantityPicketView));
    EXPECT_FALSE(shows(form->yearPickerView));
    ASSERT_TRUE(driver.tapAt({160, 100}));
    // The background tap closes the panel over time, so the clock has to move before the panel
    // counts as hidden. After Done it is checked with no such wait.
    advance(0.5);
    settle();
    EXPECT_FALSE(shows(form->pickerBackroundView));
    EXPECT_EQ(form->monthTextField.lock()->text(), "");

    // Done on an untouched list takes its first entry.
    tapAccessible("selectMonth");
    ASSERT_TRUE(driver.tapText("Done"));
    EXPECT_FALSE(shows(form->pickerBackroundView));
    EXPECT_EQ(form->monthTextField.lock()->text(), "Jan");
    tapAccessible("selectYear");
    EXPECT_TRUE(shows(form->yearPickerView));
    EXPECT_FALSE(shows(form->quantityPicketView));
    ASSERT_TRUE(driver.tapText("Done"));
    EXPECT_EQ(form->yearTextField.lock()->text(), "2026");

    // A spin writes the row at once; Done keeps a field that has text.
    tapAccessible("selectMonth");
    // Rows count from 0, so row 2 is "Mar". The field held "Jan" from the step before, so the new
    // text can only come from the spin.
    form->quantityPicketView.lock()->simulateSpinToRow(2, 0);
    EXPECT_EQ(form->monthTextField.lock()->text(), "Mar");
    ASSERT_TRUE(driver.tapText("Done"));
    EXPECT_EQ(form->monthTextField.lock()->text(), "Mar");
    tapAccessible("selectYear");
    // Row 1 is the second year, 2027. If Done took the first entry regardless, the field would
    // fall back to 2026.
    form->yearPickerView.lock()->simulateSpinToRow(1, 0);
    ASSERT_TRUE(driver.tapText("Done"));
    EXPECT_EQ(form->yearTextField.lock()->text(), "2027");
}

TEST_F(CardFormsTest, ANewCardIsReviewedAndPaidToAReceipt) {
    auto form = openForm();
    ASSERT_TRUE(form);
    fillValidCard(*form);
    tapAccessible("selectMonth");
    // The lists are left at "Mar" and "2027", which the checks below follow through the review and
    // into the payment command.
    form->quantityPicketView.lock()->simulateSpinToRow(2, 0);
    ASSERT_TRUE(driver.tapText("Done"));
    tapAccessible("selectYear");
    form->yearPickerView.lock()->simulateSpinToRow(1, 0);
    ASSERT_TRUE(driver.tapText("Done"));
    ASSERT_TRUE(driver.tapText("Continue"));
    settle();

    auto review = top<InStoreReviewOrderViewController>();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->cardInformationViewType, InStoreReviewOrderViewController::kNewCard);
    ASSERT_TRUE(review->inStoreCreditCardInformation);
    // The form shows a month name, but the card information carries a two-digit number: "Mar"
    // becomes "03".
    EXPECT_EQ(review->inStoreCreditCardInformation->cardExpiryMonth, "03");
    EXPECT_EQ(review->inStoreCreditCardInformation->cardExpiryYear, "2027");
    EXPECT_EQ(review->inStoreCreditCardInformation->name, "Ana Ruiz");
    // The label's text ends in a space, and the comparison is exact.
    EXPECT_EQ(text(review->fullCardExpiry), "03/2027 ");
    // The review shows only the last four of the sixteen digits, while the payment command below
    // still carries the whole number.
    EXPECT_EQ(text(review->fullCardNumber), "xxx xxxx xxxx 1234");
    EXPECT_TRUE(review->products.sameAs(gCartItems));

    auto receipt = confirmToReceipt();
    ASSERT_TRUE(receipt);
    fnd::Value sent = backend.lastCommand("processPayment");
    EXPECT_EQ(sent["unCardNumber"], fnd::Value("4111111111111234"));
    // Month and year are joined with a slash, "03" and "2027" giving "03/2027", without the space
    // that ends the label.
    EXPECT_EQ(sent["unexpirationDate"], fnd::Value("03/2027"));
    EXPECT_EQ(sent["uncvvNumber"], fnd::Value("321"));
    EXPECT_EQ(sent["unzipCode"], fnd::Value("98101"));
    EXPECT_EQ(text(receipt->orderNumberLabel), "ORD-5");
    expectNoSecretLogged({"4111111111111234"});
}

TEST_F(CardFormsTest, EmptyCredentialsAreNotSent) {
    auto screen = openSignIn("Bill to my account");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Sign in");
    // The user name starts as whatever mdn returns, so the password is the field this test relies
    // on being empty.
    EXPECT_EQ(screen->userNameTextField.lock()->text(), Utils::sharedUtilsManager().mdn());
    EXPECT_EQ(screen->passwordTextField.lock()->text(), "");
    EXPECT_TRUE(screen->passwordTextField.lock()->secureTextEntry);
    ASSERT_TRUE(driver.tapText("Sign in"));
    ASSERT_TRUE(driver.hasAlert());
    EXPECT_EQ(driver.alertMessage(), "Username or password is empty!");
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    // Straight back to the cart, without animation.
    EXPECT_EQ(cartNav->viewControllers().size(), 1u);
    EXPECT_TRUE(backend.lastCommand("processPayment").isAbsent());
}

TEST_F(CardFormsTest, BillingTheAccountEndsOnAReceipt) {
    auto screen = openSignIn("Bill to my account");
    ASSERT_TRUE(screen);
    backend.enqueue("processPayment", Reply::json(checkouttest::paidReply("ORD-9", "21.60", "1.60")));
    signIn(*screen, "ana", "s3cret-pw");
    // While the payment runs there is no way back.
    EXPECT_TRUE(screen->isPaymentPending());
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem()->enabled);
    waitFor("NOTIFICATION_PROCESS_PAYMENT_SUCCESS");
    fnd::Value sent = backend.lastCommand("processPayment");
    EXPECT_EQ(sent["userId"], fnd::Value("ana"));
    EXPECT_EQ(sent["unpassword"], fnd::Value("s3cret-pw"));
    // A payment billed to the account is told apart in the command by the type "AC", sent along
    // with the user's credentials.
    EXPECT_EQ(sent["paymentType"], fnd::Value("AC"));
    auto receipt = top<InStoreReceiptViewController>();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(text(receipt->orderNumberLabel), "ORD-9");
    // The amount is the one in the payment reply, with a dollar sign put in front.
    EXPECT_EQ(text(receipt->totalPriceLable), "$21.60");
    expectNoSecretLogged({"s3cret-pw"});
}

TEST_F(CardFormsTest, ARefusedAccountPaymentIsToldByItsMessage) {
    struct Case {
        Reply reply;
        std::string alert;     // empty: no alert
        bool failureScreen;
    };
    // Only the second row's message leads to an alert. The third, which differs in its capitals
    // and its ending, and the empty one open the failure screen, and neither raises an alert.
    const Case cases[] = {
        // No answer: the outcome is unknown, so nothing is claimed and Sign in works again.
        {Reply::reset(), "", false},
        {Reply::json(checkouttest::refusedReply("Account Information is incomplete")),
         "Account Information is incomplete", false},
        {Reply::json(checkouttest::refusedReply("account information missing")), "", true},
        {Reply::json(checkouttest::refusedReply("")), "", true},
    };
    // One sign-in screen serves all rows, so each row has to end with it on top and ready for
    // another attempt.
    auto screen = openSignIn("Bill to my account");
    ASSERT_TRUE(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        backend.enqueue("processPayment", c.reply);
        signIn(*screen, "ana", "pw");
        // A refusal and a broken connection post the same notification, so the screen has to tell
        // them apart by what came with it.
        waitFor("NOTIFICATION_PROCESS_PAYMENT_FAIL");
        EXPECT_FALSE(screen->customActivityIndicatorView);
        EXPECT_EQ(driver.hasAlert(), !c.alert.empty());
        if (!c.alert.empty()) {
            EXPECT_EQ(driver.alertMessage(), c.alert);
            ASSERT_TRUE(driver.pressAlertButton("Ok"));
            settle();
        }
        if (c.failureScreen) {
            auto failed = top<InStoreUnsuccessfulController>();
            ASSERT_TRUE(failed);
            // The refusal carries no amounts. Tax and total come from the earlier checkOut reply,
            // whose defaults are 1.60 and 21.60.
            EXPECT_EQ(failed->strTaxs, fnd::Value("1.60"));
            EXPECT_EQ(failed->strTotalPrice, fnd::Value("21.60"));
            // Uncovers the sign-in screen again, as the checks below and the next row need it on
            // top.
            cartNav->popViewControllerAnimated(false);
            settle();
        }
        EXPECT_EQ(top<InStoreLogInControllerViewController>(), screen);
        // The password survives a failed payment, so the customer can try again without retyping
        // it.
        EXPECT_EQ(screen->passwordTextField.lock()->text(), "pw");
        EXPECT_FALSE(screen->isPaymentPending());
    }
    // Four rows must have made exactly four requests: a failed payment is not repeated by itself,
    // not even when the connection broke and the outcome is unknown.
    EXPECT_EQ(backend.requests("processPayment").size(), std::size(cases));
}

TEST_F(CardFormsTest, NoStoredCardsLeadsBackToTheCart) {
    struct Case {
        std::string name;
        Reply reply;
        bool failureScreen;
    };
    // A reply without the list is treated like an empty one, as a success with nothing to choose
    // from. Only the broken connection reaches the failure screen.
    const Case cases[] = {
        {"empty list", Reply::json(storedCardsReply(fnd::Value::array())), false},
        {"no list", Reply::json(checkouttest::reply(fnd::Value::dictionary({{"statuscode", "200"}}))), false},
        {"transport failure", Reply::reset(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row walks from the cart again, since the previous one ended with the cart emptied
        // of its later screens or with the failure screen on top.
        auto screen = openSignIn("Pay with a saved card");
        ASSERT_TRUE(screen);
        backend.enqueue("getStoredCreditCards", c.reply);
        signIn(*screen, "ana", "pw");
        waitFor(c.failureScreen ? "NOTIFICATION_GET_STORED_CREDIT_CARD_FAIL" : "NOTIFICATION_GET_STORED_CREDIT_CARD_SUCCESS");
        if (c.failureScreen) {
            auto failed = top<InStoreUnsuccessfulController>();
            ASSERT_TRUE(failed);
            // With no answer from the backend there is no message to hand on, so the failure
            // screen gets no description.
            EXPECT_TRUE(failed->strDescription.isAbsent());
        } else {
            ASSERT_TRUE(driver.hasAlert());
            EXPECT_EQ(driver.alertTitle(), "Error");
            EXPECT_EQ(driver.alertMessage(), InStoreLogInControllerViewController::kNoStoredCards);
            ASSERT_TRUE(driver.pressAlertButton("OK"));
            EXPECT_EQ(cartNav->viewControllers().size(), 1u);
        }
        // Takes down the whole navigation stack, because openCart in the next row presents a new
        // one over the same root.
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(CardFormsTest, ASavedCardIsChosenCheckedAndPaidToAReceipt) {
    auto screen = openSignIn("Pay with a saved card");
    ASSERT_TRUE(screen);
    // The three cards differ in type and in last digits, so each later check can tell which one
    // was taken. The first label contains an HTML entity, which the cell has to show as a plain
    // ampersand.
    backend.enqueue("getStoredCreditCards",
                    Reply::json(storedCardsReply(fnd::Value::array({storedCard("Visa &amp; Co", "1111", "VI"),
                                                                    storedCard("Discover", "2222", "DI"),
                                                                    storedCard("Other", "3333", "AX")}))));
    signIn(*screen, "ana", "pw-77");
    waitFor("NOTIFICATION_GET_STORED_CREDIT_CARD_SUCCESS");
    EXPECT_EQ(backend.lastCommand("getStoredCreditCards")["unpassword"], fnd::Value("pw-77"));
    auto picker = top<InStoreSavedCreditCardViewController>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Saved Credit Card");
    EXPECT_TRUE(picker->creditCardVerificationNumberTextFeild.lock()->secureTextEntry);

    // The cells are fetched anew on every call, after a layout, so a check made after a selection
    // does not read cells held from before it.
    auto cells = [&] {
        std::vector<CreditCardCollectionCellViewRef> out;
        driver.layout();
        for (auto& cell : picker->creditCardCollectionView.lock()->visibleCells())
            if (auto c = std::dynamic_pointer_cast<CreditCardCollectionCellView>(cell)) out.push_back(c);
        return out;
    };
    // Gives one entry per cell in list order, true where the check mark is visible, so a single
    // comparison also shows that no second card is checked.
    auto checked = [&] {
        std::vector<bool> out;
        for (auto& cell : cells()) out.push_back(!cell->checkBoxImageView.lock()->isHidden());
        return out;
    };
    ASSERT_EQ(cells().size(), 3u);
    EXPECT_EQ(text(cells()[0]->title), "Visa & Co");
    EXPECT_EQ(cells()[1]->iconImageView.lock()->image(), ui::Image::named("trivo_disc"));
    // trivo_amex is registered in SetUp, so the missing icon on the AX card comes from the cell's
    // own choice and not from an image that could not be found.
    EXPECT_FALSE(cells()[2]->iconImageView.lock()->image());
    // The first card is selected without any tap, and the labels below the list already describe
    // it.
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(text(picker->creditCardNumberLabel), "xxx xxxx xxx 1111");
    // The height constraint follows the content, so the list is as tall as its three cards need.
    EXPECT_EQ(picker->collectionViewHeightContraint.lock()->constant(),
              picker->creditCardCollectionView.lock()->collectionViewContentSize().height);

    // Continue waits for both fields; breaking either disables it again.
    auto continueButton = picker->continueButton.lock();
    EXPECT_FALSE(continueButton->isEnabled());
    typeInto(picker->creditCardVerificationNumberTextFeild, "12");
    EXPECT_TRUE(marked(picker->creditCardVerificationNumberTextFeild));
    typeInto(picker->creditCardVerificationNumberTextFeild, "1234");
    // The code "1234" is valid by now, but the ZIP code is still empty, and one good field is not
    // enough.
    EXPECT_FALSE(continueButton->isEnabled());
    typeInto(picker->zipCodeTextField, "98101-1234");
    EXPECT_TRUE(continueButton->isEnabled());
    typeInto(picker->zipCodeTextField, "9810");
    EXPECT_FALSE(continueButton->isEnabled());
    typeInto(picker->zipCodeTextField, "98101");
    EXPECT_TRUE(continueButton->isEnabled());

    // While a field is edited a tap only ends the editing; then another card takes the check mark
    // and the labels, and the typed texts stay.
    ASSERT_TRUE(driver.tap(cells()[1]));
    EXPECT_FALSE(picker->zipCodeTextField.lock()->isEditing());
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    ASSERT_TRUE(driver.tap(cells()[1]));
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(text(picker->creditCardNumberLabel), "xxx xxxx xxx 2222");
    EXPECT_EQ(text(picker->creditCardTypeLabel), "DI");
    EXPECT_EQ(text(picker->creditCardExpiryLabel), "08/2029");
    EXPECT_EQ(picker->zipCodeTextField.lock()->text(), "98101");
    EXPECT_TRUE(continueButton->isEnabled());

    ASSERT_TRUE(driver.tapText("Continue"));
    settle();
    auto review = top<InStoreReviewOrderViewController>();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->cardInformationViewType, InStoreReviewOrderViewController::kSavedCard);
    // The review gets the model the picker has selected, while the code and the ZIP code typed
    // there travel as separate values.
    EXPECT_EQ(review->inStoreCreditCardModel, picker->selectedInStoreCreditCardModel);
    EXPECT_EQ(review->creditCardVerificationNumber, "1234");
    EXPECT_EQ(review->zipCode, "98101");

    auto receipt = confirmToReceipt();
    ASSERT_TRUE(receipt);
    fnd::Value sent = backend.lastCommand("processPayment");
    // The payment names the card by its last four digits. 2222 belongs to the second card, which
    // proves that the tapped choice was sent and not the 1111 selected at the start.
    EXPECT_EQ(sent["last4DigitCcNumber"], fnd::Value("2222"));
    EXPECT_EQ(sent["cvvNumber"], fnd::Value("1234"));
    EXPECT_EQ(text(receipt->orderNumberLabel), "ORD-5");
    expectNoSecretLogged({"pw-77"});
}

}  // namespace
