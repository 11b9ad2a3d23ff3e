// The catalogue and commerce commands: product lookups, stored cards and payments, the
// subscriber's lines, device-wall pages, checkout, the receipt e-mail and device comparison.
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// The lookup's own fields; a code type other than 111, 222 or 333 sends no code at all.
fnd::Value productLookupFields(const std::string& code, int type) {
    fnd::Value fields = fnd::Value::dictionary();
    if (type == 111) fields.set("sku", code);
    else if (type == 222) fields.set("upc", code);
    else if (type == 333) fields.set("accid", code);
    fields.set("iteminfocardonly", false);
    fields.set("imagesize", "2x");
    return fields;
}

}  // namespace

WebServiceManager::OperationRef WebServiceManager::getDetailsForProductWithUPC(const std::string& upc, int producutType) {
    return send({.cmd = "getOptProductDetailsPageInfo", .fields = productLookupFields(upc, producutType)});
}

WebServiceManager::OperationRef WebServiceManager::getDetailsForProductBannerWithUPC(const std::string& upc,
                                                                                     int producutType,
                                                                                     const fnd::Value& requestToken) {
    return send({.cmd = "getOptProductDetailsPageInfo",
                 .fields = productLookupFields(upc, producutType),
                 .requestToken = requestToken,
                 .bannerLookup = true});
}

WebServiceManager::OperationRef WebServiceManager::getStoredCreditCardsForUserID(const std::string& userId,
                                                                                 const std::string& andPassword) {
    return send({.cmd = "getStoredCreditCards",
                 .fields = fnd::Value::dictionary({{"userId", userId}, {"unpassword", andPassword}})});
}

WebServiceManager::OperationRef WebServiceManager::paymentProcessForStoredCreditCardWithDetails(const fnd::Value& details) {
    // The caller's entries go in after the common fields and replace any of the same name.
    return send({.cmd = "processPayment", .fields = details.isDictionary() ? details : fnd::Value::dictionary()});
}

WebServiceManager::OperationRef WebServiceManager::paymentProcessForBillToOrvane(const std::string& userId,
                                                                                 const std::string& andPassword) {
    return send({.cmd = "processPayment",
                 .fields = fnd::Value::dictionary({{"userId", userId}, {"unpassword", andPassword}, {"paymentType", "AC"}}),
                 .logsTimeOut = true});
}

WebServiceManager::OperationRef WebServiceManager::getMtnList() {
    return send({.cmd = "getMtnList", .fields = fnd::Value::dictionary()});
}

WebServiceManager::OperationRef WebServiceManager::getDWItemsForBeaconTypes(const fnd::Value& beaconTypes, int page,
                                                                            const std::string& mdn,
                                                                            const fnd::Value& requestToken) {
    // Read at every call: a new store entry may have changed the page size. Wide arithmetic, so a
    // page size from the configuration cannot overflow the first index.
    long long nrpp =
        fnd::UserDefaults::standard().dictionaryForKey("inStoreConfigResponse")["devicewalltabs"]["nrpp"].intValue();
    return send({.cmd = "getDWItems",
                 .fields = fnd::Value::dictionary({
                     {"mdn", mdn},
                     {"nrpp", fnd::format("%lld", nrpp)},
                     {"no", fnd::format("%lld", nrpp * (static_cast<long long>(page) - 1))},
                     {"type", beaconTypes},
                 }),
                 .objectToPass = beaconTypes,
                 .requestToken = requestToken});
}

WebServiceManager::OperationRef WebServiceManager::getCheckout(const fnd::Value& skuList) {
    return send({.cmd = "checkOut", .fields = fnd::Value::dictionary({{"skuList", skuList}})});
}

WebServiceManager::OperationRef WebServiceManager::sendEmail(const std::string& emailId) {
    return send({.cmd = "sendEmail", .fields = fnd::Value::dictionary({{"emailId", emailId}}), .logsTimeOut = true});
}

WebServiceManager::OperationRef WebServiceManager::compareDevices(const fnd::Value& devices) {
    return send({.cmd = "compareDevices",
                 .fields = fnd::Value::dictionary({{"devices", devices}}),
                 .logsTimeOut = true,
                 .logsRequest = true});
}
