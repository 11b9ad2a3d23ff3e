// The new-card billing form: the card the customer types, handed to the order review in its
// new-card mode. The review opens it with the order. Main thread only.
#pragma once

#include "instore/InStoreRotationController.h"

#include "platform/foundation/Value.h"

class InStoreCheckOutBillingViewController : public InStoreRotationController {
public:
    // The order as the review has it: amounts as the server sent them, and the cart list itself.
    fnd::Value taxes;
    fnd::Value totalPrice;
    fnd::Value products;
};
