// A new payment card as the customer typed it on the billing form: six texts taken as they stand.
// The review screen it is handed to owns it; it is never written anywhere, and none of its texts
// may go to the console log.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class InStoreCreditCardInformation : public fnd::Object {
public:
    std::string name;
    std::string cardNumber;               // 15 to 20 digits
    std::string cardExpiryMonth;          // "01" to "12"
    std::string cardExpiryYear;           // four digits
    std::string cardVerificationNumber;   // 3 or 4 digits
    std::string zipCode;
};
using InStoreCreditCardInformationRef = std::shared_ptr<InStoreCreditCardInformation>;
