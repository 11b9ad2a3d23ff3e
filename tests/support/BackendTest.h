// The fixture of tests that drive the application's backend clients: the loopback in-store
// backend as the in-store server root, and every backend notification ("NOTIFICATION_...")
// posted since SetUp kept in order, so a test can see which ones a command's outcome posted.
#pragma once

#include "services/InStoreGlobals.h"

#include "platform/device/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"

#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

class BackendTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        kInStoreServerRoot.set(backend.baseUrl());
        token_ = fnd::NotificationCenter::defaultCenter().addObserver("", [this](const fnd::Notification& n) {
            if (fnd::text::hasPrefix(n.name, "NOTIFICATION_")) seen.push_back(n);
        });
    }

    // The carrier token, bundle version and system name the backend commands send.
    static void setCarrierPhone() {
        dev::Device::update([](dev::DeviceFacts& f) {
            f.carrierToken = fnd::Bytes{'5', '5', '5', '0', '0', '0', '1', '1', '1', '1', 'X', 'Y'};
            f.bundleVersion = "4.1.7";
            f.systemName = "iPhone OS";
        });
    }

    // Sends, waits until the operation has finished (its handler has run by then) and returns
    // the backend notifications posted meanwhile.
    template <class Send>
    std::vector<fnd::Notification> outcome(const Send& send) {
        seen.clear();
        auto op = send();
        EXPECT_TRUE(op);
        EXPECT_TRUE(runUntil([&] { return !op || op->isFinished(); }));
        return seen;
    }

    InStoreBackend backend;
    std::vector<fnd::Notification> seen;

private:
    fnd::ObserverTokenRef token_;
};

}  // namespace testsupport
