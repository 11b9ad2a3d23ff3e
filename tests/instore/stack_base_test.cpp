// The stack card base: the downloaded image by URL, the shorter card of the iPhone 4S, the
// device-list failure alert made once and reused, and the default success handler that opens the
// device list over the in-store root.
#include "devicewall/DeviceWallDevicesViewController.h"
#include "instore/InStoreCardStackBase.h"
#include "services/WebServiceManager.h"

#include "platform/device/Device.h"
#include "platform/ui/NavigationController.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/ImageHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::ImageHost;

// The tests use cards without a nib or a stack around them. card() builds one with its outlets
// filled in, and the tests then either let the download manager post its notifications or call the
// card's request handlers directly.
class StackBaseTest : public instoretest::InStoreScreenTest {
protected:
    // A card of the nib's design size in a container of the stack's, as the stack makes them.
    std::shared_ptr<InStoreCardStackBase> card(const std::string& url) {
        // The container is smaller than the card, 260 by 300 against 280 by 360, so the expected
        // frames show which view each size was taken from.
        auto parent = std::make_shared<ui::View>(ui::Rect{0, 0, 260, 300});
        auto made = std::make_shared<InStoreCardStackBase>(ui::Rect{0, 0, 280, 360});
        auto image = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 280, 296});
        auto strip = std::make_shared<ui::View>(ui::Rect{0, 296, 280, 64});
        made->addSubview(image);
        made->addSubview(strip);
        parent->addSubview(made);
        // The outlets, the container and the URL are set before awakeFromNib() and initBaseCard(),
        // as those calls find them in place when a nib and a stack make the card.
        made->imageView = image;
        made->bottomView = strip;
        made->parentView = parent;
        made->setImageUrl(url);
        made->awakeFromNib();
        made->initBaseCard();
        // The card refers to its container only weakly, so the fixture has to keep the container
        // alive for the rest of the test.
        parents.push_back(parent);
        return made;
    }
    static ui::ImageRef imageOf(const std::shared_ptr<InStoreCardStackBase>& c) { return c->imageView.lock()->image(); }
    static fnd::Notification failure(const fnd::Value& object) {
        return {"NOTIFICATION_GETDWITEMS_FAIL", object, {}};
    }

    std::vector<ui::ViewRef> parents;
};

TEST_F(StackBaseTest, ACardTakesOnlyTheImageOfItsOwnURL) {
    ImageHost host;
    host.addImage("/zone.png", ImageHost::Format::Png, 4, 4);
    host.addImage("/other.png", ImageHost::Format::Png, 4, 4);
    auto first = card(host.url("zone.png"));
    auto second = card(host.url("zone.png"));
    auto other = card(host.url("elsewhere.png"));

    // The test starts the download through the shared manager, not through a card. The cards must
    // pick out their own image from the notification that all of them can hear.
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(host.url("other.png"));
    waitForNotification(WebServiceManager::kImageDownloadSuccess);
    EXPECT_FALSE(imageOf(first));
    EXPECT_FALSE(imageOf(other));

    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(host.url("zone.png"));
    fnd::Value arrived = waitForNotification(WebServiceManager::kImageDownloadSuccess).object;
    ASSERT_TRUE(imageOf(first));
    // Compares the objects themselves: the card shows the very image that arrived, and the second
    // card with the same URL shares it.
    EXPECT_EQ(imageOf(first), arrived["image"].objectAs<ui::Image>());
    EXPECT_EQ(imageOf(second), imageOf(first));
    EXPECT_FALSE(imageOf(other));

    // A failed download names no URL and changes nothing.
    WebServiceManager::sharedWebServiceManager().downloadImageWithURLString(host.url("missing.png"));
    // The host has no such picture, and the failure still arrives under the success notification,
    // so a card cannot take the name alone as proof of an image.
    waitForNotification(WebServiceManager::kImageDownloadSuccess);
    EXPECT_EQ(imageOf(first), arrived["image"].objectAs<ui::Image>());
}

struct ModelCase {
    const char* name;
    const char* model;
    bool shorter;
};

class StackBaseModelTest : public StackBaseTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(StackBaseModelTest, OnlyTheIphone4sGetsTheShorterCard) {
    const ModelCase& c = GetParam();
    // The model must be set before the card is made, because the card takes its sizes while it is
    // set up. A null model stands for a device that reports none.
    dev::Device::update([&](dev::DeviceFacts& f) {
        f.modelIdentifier = c.model ? std::optional<std::string>(c.model) : std::nullopt;
    });
    auto made = card("cover");
    EXPECT_EQ(made->isIphone4s, c.shorter);
    // The cut of 85 points applies to the image and the container alike: the image goes from 296
    // to 211 high, the strip moves up from 296 to 211, and the container shrinks from 300 to 215.
    const double cut = c.shorter ? 85 : 0;
    EXPECT_EQ(made->imageView.lock()->frame(), (ui::Rect{0, 0, 280, 296 - cut}));
    // The strip moves up and takes the container's width.
    const ui::Rect strip = c.shorter ? ui::Rect{0, 211, 260, 64} : ui::Rect{0, 296, 280, 64};
    EXPECT_EQ(made->bottomView.lock()->frame(), strip);
    EXPECT_EQ(made->parentView.lock()->frame(), (ui::Rect{0, 0, 260, 300 - cut}));
    // On every model the card ends up with its container's frame: 260 by 300 normally, 260 by 215
    // when shorter.
    EXPECT_EQ(made->frame(), made->parentView.lock()->frame());
}

// The two iPhone 4 models guard against matching too widely, and an unknown model counts as not
// shorter. The names go straight into the test names, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Models, StackBaseModelTest,
                         ::testing::Values(ModelCase{"Iphone4s", "iPhone4,1", true},
                                           ModelCase{"Iphone4", "iPhone3,1", false},
                                           ModelCase{"Iphone4Cdma", "iPhone3,3", false},
                                           ModelCase{"Iphone6", "iPhone7,2", false},
                                           ModelCase{"Unknown", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackBaseTest, TheFailureAlertIsMadeOnceAndReused) {
    auto made = card("cover");
    made->startIndicator();
    ASSERT_TRUE(made->customActivityIndicatorView);
    // The indicator is added to the container, not to the card. A failure takes it out of the view
    // tree, but the card keeps the object.
    EXPECT_EQ(made->customActivityIndicatorView->superview(), made->parentView.lock());

    made->requestStartCompareFailed(failure(fnd::Value::dictionary({{"statusmessage", "The wall is resting"}})));
    EXPECT_FALSE(made->customActivityIndicatorView->superview());
    ASSERT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    EXPECT_EQ(driver.alertTitle(), "");
    EXPECT_EQ(driver.alertMessage(), "The wall is resting");
    EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"OK"}));

    // A second failure while the alert shows adds none.
    made->requestStartCompareFailed(failure(fnd::Value::dictionary({{"statusmessage", "Other"}})));
    EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_FALSE(driver.hasAlert());

    // A later one shows the same alert with its first message.
    made->requestStartCompareFailed(failure({}));
    EXPECT_EQ(driver.alertMessage(), "The wall is resting");
}

TEST_F(StackBaseTest, AFailureWithoutAMessageSaysToTryLater) {
    // No object, an empty message and a number in place of a text all count as having no message.
    for (const fnd::Value& object : {fnd::Value(), fnd::Value::dictionary({{"statusmessage", ""}}),
                                     fnd::Value::dictionary({{"statusmessage", 500}})}) {
        // A new card for each case, because a card keeps its alert with the first message and
        // would hide the result of the later cases.
        auto made = card("cover");
        made->requestStartCompareFailed(failure(object));
        EXPECT_EQ(driver.alertMessage(), "Unable to process. Please try later.");
        ASSERT_TRUE(driver.pressAlertButton("OK"));
    }
}

TEST_F(StackBaseTest, TheDefaultSuccessOpensAnEmptyDeviceListOverTheInStoreRoot) {
    ui::Storyboard::registerScene("InStoreDeviceWall", "deviceWall",
                                  {[](ui::NibLoader& loader) { return loader.make<DeviceWallDevicesViewController>(); },
                                   nullptr,
                                   {}});
    // The handler presents over this global, so it has to name the root of the test before the
    // handler runs.
    gInStoreRootController = root;
    driver.layout();
    auto made = card("cover");
    made->startIndicator();
    made->requestStartCompareSucccess({"NOTIFICATION_GETDWITEMS_SUCCESS", fnd::Value::dictionary(), {}});
    EXPECT_FALSE(made->customActivityIndicatorView->superview());
    advance(ui::ViewController::kTransitionDuration);

    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    ASSERT_TRUE(presented);
    ASSERT_EQ(presented->viewControllers().size(), 1u);
    auto list = std::dynamic_pointer_cast<DeviceWallDevicesViewController>(presented->viewControllers().front());
    ASSERT_TRUE(list);
    // The list must receive the dictionary even though it is empty: a null value would fail here,
    // while a count of 0 alone might not show the difference.
    EXPECT_TRUE(list->deviceWallJsons.isDictionary());
    EXPECT_EQ(list->deviceWallJsons.count(), 0u);
}

}  // namespace
