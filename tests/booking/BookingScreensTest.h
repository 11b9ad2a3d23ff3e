// The fixture of the booking screens' tests: the loopback backend as the in-store server, a store
// visit with its customer and the phone's subscriber number, and a window whose root presents the
// booking flow, as the in-store root does.
#pragma once

#include "instore/InStoreVisit.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Device.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "platform/foundation/Json.h"

#include "tests/support/InStoreBackend.h"
#include "tests/support/TestEnvironment.h"

#include <memory>

class BookingScreensTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        kInStoreServerRoot.set(backend.baseUrl());
        gInStoreStoreId = "1234";
        gInStoreCustomerInfo = fnd::json::parse(R"({"firstname":"Ana","lastname":"Lee","emailid":"ana@example.com"})");
        dev::Device::update([](dev::DeviceFacts& f) {
            f.carrierToken = fnd::Bytes{'5', '5', '5', '0', '0', '0', '1', '1', '1', '1'};
        });
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        home = std::make_shared<ui::ViewController>();
        window->setRootViewController(home);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window->setHidden(true);
        AppTest::TearDown();
    }

    testsupport::InStoreBackend backend;
    ui::WindowRef window;
    std::shared_ptr<ui::ViewController> home;
    ui::TestDriver driver;
};
