// The data-meter gateway: JSON POSTs for delivery receipts, deregistration and the usage poll.
// Each endpoint answers 200 "{}" until scripted with the LoopbackServer calls and the paths below.
#pragma once

#include "tests/support/LoopbackServer.h"

#include <vector>

namespace testsupport {

class DataMeterGateway : public LoopbackServer {
public:
    static constexpr const char* kDeliveryReceipt = "/KJPGateway/WidgetUtils/deliveryReceipt";
    static constexpr const char* kDeregistration = "/KJPGateway/WidgetUtils/dmDeregistration";
    static constexpr const char* kDataUsage = "/KJPGateway/WidgetUtils/getDataUsage";

    explicit DataMeterGateway(Transport transport = Transport::Plain);

    std::vector<RecordedRequest> deliveryReceipts() const { return requests("POST", kDeliveryReceipt); }
    std::vector<RecordedRequest> deregistrations() const { return requests("POST", kDeregistration); }
    std::vector<RecordedRequest> dataUsagePolls() const { return requests("POST", kDataUsage); }
};

}  // namespace testsupport
