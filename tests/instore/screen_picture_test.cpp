// The store home as drawn, compared with the picture kept under tests/data.
#include "tests/instore/HomeTest.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

namespace {

using instoretest::HomeTest;

TEST_F(HomeTest, TheStoreHomeLooksAsKept) {
    dev::Screen::mainScreen().usePreset(dev::ScreenPreset::Phone4);
    auto screen = openHome(storeEntry());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(testsupport::screenMatchesKeptPicture(*ui::Window::keyWindow(), "pictures/store-home"));
}

}  // namespace
