// Shared by the data meter's tests: a subscriber whose carrier token carries a number, the
// loopback gateway as the gateway root, and usage records by sample time.
#pragma once

#include "datameter/GatewayRequest.h"
#include "datameter/QRLDataMeterUsageCache.h"

#include "tests/support/DataMeterGateway.h"
#include "tests/support/TestEnvironment.h"

#include "platform/device/Device.h"
#include "platform/foundation/Date.h"

#include <optional>
#include <string>

namespace datametertest {

constexpr const char* kMdn = "5551234567";
// 72 characters, with the Base64 characters a token carries.
constexpr const char* kToken = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5+/==";

// A valid record of a sample taken at `time` ("2015/03/01 10:15:00 AM"): 1.5 GB of a shared 4 GB.
inline std::string record(const std::string& time) { return "//QRLDMNEW;" + time + ";1.5;x;4;GB;x;Shared Data;"; }

inline double dateOf(const std::string& time) {
    fnd::DateFormatter f;
    f.setDateFormat("yyyy/MM/dd hh:mm:ss a");
    f.setLocale("en_US_POSIX");
    f.setTimeZone("GMT");
    return f.dateFromString(time).value_or(0);
}

class DataMeterTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setCarrierToken(std::string(kMdn) + kToken);
        setDataMeterGatewayRoot(gateway.baseUrl());
    }
    void TearDown() override {
        gateway.stop();
        AppTest::TearDown();
    }

    // 82 characters carry the number in front of the token; any other length is the token alone.
    static void setCarrierToken(const std::optional<std::string>& token) {
        dev::Device::update([&](dev::DeviceFacts& f) {
            f.carrierToken = token ? std::optional<fnd::Bytes>(fnd::Bytes(token->begin(), token->end())) : std::nullopt;
        });
    }

    QRLDataMeterUsageCache cache;
    testsupport::DataMeterGateway gateway;
};

}  // namespace datametertest
