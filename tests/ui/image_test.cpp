/*
 * Takes images through their whole life: made from a colour, written as PNG, decoded from PNG and
 * JPEG bytes, and looked up by name. Damaged or cut-off data must give a null image, never a
 * partly filled one. The last test also covers what an image view takes over from its image and
 * that a changed rendering mode belongs to a new image.
 */
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include "platform/foundation/Files.h"
#include "tests/support/ImageHost.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

class ImageTest : public testsupport::AppTest {};

TEST_F(ImageTest, PngWrittenAndReadBackKeepsItsPixels) {
    auto original = Image::imageWithSize(Size{4, 3}, Color::colorWithRed(1, 0.5, 0, 1));
    ASSERT_TRUE(original);
    fnd::Bytes png = original->pngRepresentation();
    // The PNG signature alone is 8 bytes, so this also guards the read of png[1] below.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    auto decoded = Image::imageWithData(png, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 4);
    EXPECT_EQ(decoded->pixelHeight(), 3);
    // The second argument of the decode is the scale: 4 by 3 pixels at scale 2 measure 2 by 1.5
    // points.
    EXPECT_EQ(decoded->size(), (Size{2, 1.5}));
    EXPECT_EQ(decoded->rgba(), original->rgba());
    // Pixels are four bytes in the order red, green, blue, alpha, so index 1 is the first pixel's
    // green: 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(decoded->rgba()[1], 128);
}

TEST_F(ImageTest, JpegBytesDecode) {
    fnd::Bytes jpeg;
    ASSERT_TRUE(fnd::files::read(std::string(MYORVANE_TEST_DATA) + "/ui/red_3x2.jpg", jpeg));
    auto image = Image::imageWithData(jpeg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{3, 2}));
    EXPECT_GT(image->rgba()[0], 240);   // red, give or take the compression
    EXPECT_LT(image->rgba()[1], 16);
    EXPECT_EQ(image->rgba()[3], 255);
    // Every row there but the end marker missing: nothing of the picture is lost.
    EXPECT_TRUE(Image::imageWithData(fnd::Bytes(jpeg.begin(), jpeg.end() - 2)));
}

TEST_F(ImageTest, BadBytesGiveNoImage) {
    fnd::Bytes jpeg, photo;
    ASSERT_TRUE(fnd::files::read(std::string(MYORVANE_TEST_DATA) + "/ui/red_3x2.jpg", jpeg));
    ASSERT_TRUE(fnd::files::read(std::string(MYORVANE_TEST_DATA) + "/barcode-upca-photo.jpg", photo));
    fnd::Bytes png = Image::imageWithSize(Size{2, 2})->pngRepresentation();
    // Must encode to at least 4096 bytes, because the last case copies that many from its start.
    const std::string large = testsupport::ImageHost::jpeg(4000, 4000, 0x3366CC);
    struct Case {
        const char* name;
        fnd::Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 't', 'm', 'l', '>', '<'}},
        {"truncated jpeg", fnd::Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2))},
        {"jpeg header only", fnd::Bytes(jpeg.begin(), jpeg.begin() + 4)},
        {"truncated png", fnd::Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"png signature only", fnd::Bytes(png.begin(), png.begin() + 8)},
        // A download torn inside the picture, and a few kilobytes of a 16-million-pixel one: the
        // missing rows would be made up.
        {"jpeg cut inside its picture", fnd::Bytes(photo.begin(), photo.begin() + static_cast<long>(photo.size() * 3 / 4))},
        {"large jpeg cut after its first rows", fnd::Bytes(large.begin(), large.begin() + 4096)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Image::imageWithData(c.bytes), nullptr);
    }
}

TEST_F(ImageTest, BundleImagesByNameWithOrWithoutTheExtension) {
    // Registered with a size alone, this name has no pixels behind it but is still found and
    // measured; the next one gets a real image.
    Image::registerNamed("Loader_000.png", Size{30, 30});
    Image::registerNamed("Header-Icon-Close-Grey-24-Normal", Image::imageWithSize(Size{24, 24}));
    for (const char* name : {"Loader_000.png", "Loader_000", "Header-Icon-Close-Grey-24-Normal",
                             "Header-Icon-Close-Grey-24-Normal.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Image::named(name));
    }
    EXPECT_EQ(Image::named("Loader_001.png"), nullptr);
    EXPECT_EQ(Image::named(""), nullptr);
    // A lookup without the extension still returns the image under the name it was registered
    // with.
    EXPECT_EQ(Image::named("Loader_000")->name(), "Loader_000.png");

    auto view = std::make_shared<ImageView>(Image::named("Loader_000"));
    // The view takes its size from the image's points and sits at the origin.
    EXPECT_EQ(view->frame(), (Rect{0, 0, 30, 30}));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    auto original = Image::named("Loader_000")->imageWithRenderingMode(ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(original->renderingMode(), ImageRenderingMode::AlwaysOriginal);
    // The shared image under the name must keep its mode, or one caller's change would show up for
    // all others.
    EXPECT_EQ(Image::named("Loader_000")->renderingMode(), ImageRenderingMode::Automatic);
    EXPECT_FALSE(original->pngRepresentation().empty()) << "a placeholder writes as transparent";
}

}  // namespace
