// The checkout sign-in: the account's user id and password before billing to the account ("AC")
// or paying with a stored card ("CR"). The order review opens it with the order and the payment
// type. Main thread only.
#pragma once

#include "instore/InStoreRotationController.h"

#include "platform/foundation/Value.h"

#include <string>

class InStoreLogInControllerViewController : public InStoreRotationController {
public:
    // "AC" bills the account, "CR" pays with a stored card.
    std::string paymentType;
    // The order as the review has it: amounts as the server sent them, and the cart list itself.
    fnd::Value taxes;
    fnd::Value totalPrice;
    fnd::Value products;
};
