/*
 * Gives the three POST endpoints their default JSON answer as soon as the gateway exists.
 */
#include "tests/support/DataMeterGateway.h"

namespace testsupport {

DataMeterGateway::DataMeterGateway(Transport transport) : LoopbackServer(transport) {
    for (const char* path : {kDeliveryReceipt, kDeregistration, kDataUsage}) reply("POST", path, Reply::json("{}"));
}

}  // namespace testsupport
