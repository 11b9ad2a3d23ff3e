// Image download: the fetch queue's limit, the disk cache, the session cookie's reach, the
// broadcast that web image views filter, and the per-row downloader.
#include "services/IconDownloader.h"
#include "services/ImageArrivalIndex.h"
#include "services/InStoreGlobals.h"
#include "services/InStoreWebImageView.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Image.h"

#include "platform/foundation/Files.h"

#include "tests/support/ImageHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ImageHost;
using testsupport::Reply;

// Written as 0xRRGGBB, the form colourOf() returns, so the two can be compared directly.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

// The manager is shared by the whole process, while the host is a member and so is new for each
// test, with its request counts starting at zero. Tests ask the manager for an image, let the host
// answer, and read the result from the broadcast or from the cache folder.
class ImageDownloadTest : public testsupport::AppTest {
protected:
    WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }
    // The path is put together here and not asked of the manager, whose getImageStoragePath()
    // creates the folder again. That would spoil the checks that the folder is gone.
    std::string cacheFolder() { return fnd::files::join(fnd::Home::caches(), "MyFolder"); }

    // Asks for one image and returns the object of the broadcast that answers it.
    fnd::Value download(const std::string& url) {
        // The wait matches on the notification's name alone, so this helper suits a moment when no
        // other fetch is under way; otherwise it could return another image's broadcast. Failures
        // arrive under the same name, with an empty dictionary.
        manager().downloadImageWithURLString(url);
        return waitForNotification(WebServiceManager::kImageDownloadSuccess).object;
    }
    // The red, green and blue of an image's first pixel, as 0xRRGGBB; -1 for no image.
    static long colourOf(const fnd::Value& broadcast) { return colourOf(broadcast["image"].objectAs<ui::Image>()); }
    static long colourOf(const ui::ImageRef& image) {
        // Four bytes make one RGBA pixel, so a shorter buffer has no first pixel to read. Real
        // colours lie between 0 and 0xFFFFFF and cannot be mistaken for -1.
        if (!image || image->rgba().size() < 4) return -1;
        const auto& p = image->rgba();
        // Alpha is left out. The bytes 255, 0, 0, 255 give 0xFF0000.
        return (long(p[0]) << 16) | (long(p[1]) << 8) | long(p[2]);
    }

    ImageHost host;
};

TEST_F(ImageDownloadTest, TwentyImagesAreFetchedAtMostEightAtATime) {
    // Holding the replies back makes the requests pile up at the host, so the limit becomes
    // visible. Quick answers could finish before a ninth request was even due.
    host.setFallback([](const testsupport::RecordedRequest&) { return Reply::neverAnswers(); });
    std::vector<std::string> urls;
    for (int i = 0; i < 20; ++i) {
        urls.push_back(host.url("img/" + std::to_string(i) + ".png"));
        manager().downloadImageWithURLString(urls.back());
    }
    // Eight requests reach the host and stay open, while the other twelve wait in the manager's
    // queue.
    ASSERT_TRUE(host.waitForHeld(8));
    const std::string png = ImageHost::png(4, 4, kGreen);
    for (int answered = 0; answered < 20; ++answered) {
        // Each answer frees a slot that a queued fetch may take. Waiting for one held request
        // before answering keeps the loop from running ahead of the refill, and index 0 exists
        // whenever the wait succeeds.
        ASSERT_TRUE(host.waitForHeld(1)) << answered;
        ASSERT_TRUE(host.answerHeld(0, Reply::bytes(png, "image/png")));
    }
    std::vector<std::string> announced;
    for (int i = 0; i < 20; ++i) {
        fnd::Value broadcast = waitForNotification(WebServiceManager::kImageDownloadSuccess).object;
        EXPECT_EQ(colourOf(broadcast), kGreen);
        announced.push_back(broadcast["imageURL"].str());
    }
    // Transfers may finish in another order than they were asked for, so both lists are sorted
    // before they are compared. Equal lists mean that no URL was lost or announced twice.
    std::sort(announced.begin(), announced.end());
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(announced, urls);
    EXPECT_EQ(host.requestCount(), 20u);
    // The highest number of requests open at once must be exactly eight: the limit is reached as
    // well as kept.
    EXPECT_EQ(host.maxInFlight(), 8u);
    EXPECT_EQ(manager().imageOperationQueue->maxConcurrentOperationCount(), 8);
}

TEST_F(ImageDownloadTest, TheDiskCacheServesRepeatsAndKeepsEveryURLApart) {
    host.addImage("/a/pic.png", ImageHost::Format::Png, 2, 2, kRed);
    host.addImage("/b/pic.png", ImageHost::Format::Jpeg, 2, 2, kGreen);
    const std::string a = host.url("a/pic.png"), b = host.url("b/pic.png");

    EXPECT_EQ(colourOf(download(a)), kRed);
    // Same last path component, another image (green, give or take the JPEG's rounding).
    const long green = colourOf(download(b));
    // The first shift leaves the red channel. In the next check ">>" binds tighter than "&", so it
    // leaves the green one: 0x00FF00 >> 8 is 0x00FF, and masked that is 255.
    EXPECT_LT(green >> 16, 8);
    EXPECT_GT(green >> 8 & 0xFF, 0xF0);
    // One request for each of the two URLs. A cache keyed by "pic.png" alone would have answered
    // the second from the first one's file.
    EXPECT_EQ(host.requestCount(), 2u);
    EXPECT_EQ(colourOf(download(a)), kRed);
    EXPECT_EQ(download(a)["imageURL"], fnd::Value(a));
    EXPECT_EQ(host.requestCount(), 2u);   // served from disk

    // Cache files are PNG whatever the source; one that no longer decodes, or was torn by a crash
    // (the cache writes without flushes), is fetched again.
    auto files = fnd::files::contentsOfDirectory(cacheFolder());
    ASSERT_EQ(files.size(), 2u);
    // It does not matter which file belongs to which URL, as both get damaged, one cut in half and
    // the other overwritten with text, and both must be fetched again.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string path = fnd::files::join(cacheFolder(), files[i]);
        fnd::Bytes bytes;
        ASSERT_TRUE(fnd::files::read(path, bytes));
        // Bytes 1 to 3 of a PNG file spell its name. The size is tested first so that the indexing
        // stays within the buffer, and the JPEG source must pass this too.
        EXPECT_TRUE(bytes.size() > 4 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') << files[i];
        // The first half keeps the PNG signature, so looking at the start of the file would not
        // reveal the damage; the image has to be decoded.
        const std::string torn(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
        ASSERT_TRUE(fnd::files::writeAtomically(path, i == 0 ? torn : std::string("not an image")));
    }
    EXPECT_EQ(colourOf(download(a)), kRed);
    EXPECT_GT(colourOf(download(b)) >> 8 & 0xFF, 0xF0);
    // Two earlier requests and one more for each damaged file make four.
    EXPECT_EQ(host.requestCount(), 4u);
    EXPECT_EQ(colourOf(download(a)), kRed);
    EXPECT_GT(colourOf(download(b)) >> 8 & 0xFF, 0xF0);
    // Still four, so the repeated fetches have replaced the damaged files with readable ones.
    EXPECT_EQ(host.requestCount(), 4u);

    // After a store exit empties the cache, the next download fetches and recreates it.
    manager().deleteAllLocalCacheImages();
    EXPECT_FALSE(fnd::files::exists(cacheFolder()));
    EXPECT_EQ(colourOf(download(a)), kRed);
    EXPECT_EQ(host.requestCount(), 5u);
    // One file, since only the first URL was asked for after the folder was emptied.
    EXPECT_EQ(fnd::files::contentsOfDirectory(cacheFolder()).size(), 1u);
}

TEST_F(ImageDownloadTest, AFetchAskedForBeforeAStoreExitWritesNothingAfterIt) {
    host.setFallback([](const testsupport::RecordedRequest&) { return Reply::neverAnswers(); });
    const std::string before = host.url("img/before.png"), after = host.url("img/after.png");
    // The order matters: this fetch must already be open at the host when the cache is emptied,
    // and the second one must start afterwards, so that the two fall on either side of the exit.
    manager().downloadImageWithURLString(before);
    ASSERT_TRUE(host.waitForHeld(1));
    manager().deleteAllLocalCacheImages();   // the store exit
    manager().downloadImageWithURLString(after);
    ASSERT_TRUE(host.waitForHeld(2));

    const std::string png = ImageHost::png(2, 2, kGreen);
    // Index 0 is the request held longest, here the one from before the exit. Once it is answered,
    // the later request moves up to index 0, which is why the second answer uses the same index.
    ASSERT_TRUE(host.answerHeld(0, Reply::bytes(png, "image/png")));
    fnd::Value late = waitForNotification(WebServiceManager::kImageDownloadSuccess).object;
    EXPECT_EQ(late["imageURL"], fnd::Value(before));
    EXPECT_EQ(colourOf(late), kGreen) << "the image is still handed to its waiting views";
    // Not even an empty folder may come back because of the late image.
    EXPECT_FALSE(fnd::files::exists(cacheFolder()));

    // A fetch of the new visit fills the cache as ever.
    ASSERT_TRUE(host.answerHeld(0, Reply::bytes(png, "image/png")));
    EXPECT_EQ(waitForNotification(WebServiceManager::kImageDownloadSuccess).object["imageURL"], fnd::Value(after));
    EXPECT_EQ(fnd::files::contentsOfDirectory(cacheFolder()).size(), 1u);
    // The same image and URL can be stored by a direct call now. What is barred is the write by
    // the fetch from before the exit, not the URL itself, so the count rises from one to two.
    manager().cacheDownloadedImage(late["image"].objectAs<ui::Image>(), before);
    EXPECT_EQ(fnd::files::contentsOfDirectory(cacheFolder()).size(), 2u);
}

TEST_F(ImageDownloadTest, NoURLTextNamesAFileOutsideTheCache) {
    const std::string png = ImageHost::png(1, 1, kRed);
    host.setFallback([png](const testsupport::RecordedRequest&) { return Reply::bytes(png, "image/png"); });
    // Listed before the first download, so the cache folder itself will account for one new entry.
    const auto before = fnd::files::contentsOfDirectory(fnd::Home::caches());
    // The texts try encoded slashes, plain "../" steps in a query, an encoded ".." as the last
    // component, and no path at all. Each has to end up as one file directly inside the cache
    // folder.
    const std::string urls[] = {
        host.url("x/..%2F..%2F..%2Fescaped.png"),
        host.url("x/pic.png?name=../../../escaped.png"),
        host.url("x/%2e%2e"),
        host.url(""),
    };
    // The colour shows that these URLs are still fetched and delivered; they are not simply
    // refused.
    for (const std::string& url : urls) EXPECT_EQ(colourOf(download(url)), kRed) << url;
    auto after = fnd::files::contentsOfDirectory(fnd::Home::caches());
    EXPECT_EQ(after.size(), before.size() + 1);   // only the cache folder is new
    // Four texts, four files: none of them shares a name with another, and the URL with an empty
    // path gets a file as well.
    EXPECT_EQ(fnd::files::contentsOfDirectory(cacheFolder()).size(), 4u);
}

TEST_F(ImageDownloadTest, WithoutAnImageTheBroadcastIsEmptyAndNothingIsCached) {
    // The four replies fail in different ways: an error status, a body that is no image, a cut
    // connection and a PNG that ends too early.
    host.reply("GET", "/missing.png", Reply::text("not found", 404));
    host.reply("GET", "/page.png", Reply::html("<html>not an image</html>"));
    host.reply("GET", "/reset.png", Reply::reset());
    host.reply("GET", "/half.png", Reply::truncatedBody(Reply::bytes(ImageHost::png(8, 8, kRed), "image/png")));
    // The texts after the host's own URLs never yield a reply to decode: a scheme without a host,
    // a port that refuses, a name not in the bundle, nothing at all, and a text shorter than
    // "http".
    const std::string texts[] = {
        host.url("missing.png"), host.url("page.png"), host.url("reset.png"), host.url("half.png"),
        "http://", "https://127.0.0.1:1/unreachable.png", "no-such-bundle-image", "", "ht",
    };
    for (const std::string& text : texts) {
        // A failure is announced under the success name too, so the wait ends for each text. The
        // empty dictionary is what tells a listener that no image came.
        fnd::Value broadcast = download(text);
        EXPECT_TRUE(broadcast.isDictionary()) << text;
        EXPECT_EQ(broadcast.count(), 0u) << text;
    }
    EXPECT_TRUE(fnd::files::contentsOfDirectory(cacheFolder()).empty());

    // A name of the application bundle gives its image, never cached.
    ui::Image::registerNamed("Loader_000.png", ui::Image::imageWithSize({3, 3}, ui::Color::redColor()));
    // A text that is the name of a registered image is looked up and not fetched. The broadcast
    // carries the name exactly as it was asked for, so views can match it like a URL.
    fnd::Value bundled = download("Loader_000.png");
    EXPECT_EQ(colourOf(bundled), kRed);
    EXPECT_EQ(bundled["imageURL"], fnd::Value("Loader_000.png"));
    EXPECT_TRUE(fnd::files::contentsOfDirectory(cacheFolder()).empty());
}

TEST_F(ImageDownloadTest, TheSessionCookieGoesToTheBackendOriginAndNowhereElse) {
    ImageHost backend;   // another port: another origin
    backend.addImage("/img/b.png", ImageHost::Format::Png, 1, 1);
    host.addImage("/img/h.png", ImageHost::Format::Png, 1, 1);
    host.addImage("/img/icon.png", ImageHost::Format::Png, 1, 1);
    backend.addImage("/img/icon.png", ImageHost::Format::Png, 1, 1);
    // This root decides which origin counts as the backend, so it has to be set before the first
    // download.
    kInStoreServerRoot.set(backend.baseUrl());

    // No cookie yet: the backend gets exactly one, empty, "Cookie" header.
    download(backend.url("img/b.png"));
    gInStoreSessionCookie.set("JSESSIONID=abc123; Path=/");
    // The added query makes a text that the disk cache does not know. Without it the image would
    // come from disk and no second request would reach the backend.
    download(backend.url("img/b.png?again"));
    download(host.url("img/h.png"));

    // The row downloader builds its own requests apart from the manager's queue, so the cookie
    // rule is checked on this path as well. A failed ASSERT_TRUE leaves the lambda only, not the
    // test.
    auto fetchIcon = [&](const std::string& url) {
        auto downloader = std::make_shared<IconDownloader>();
        bool done = false;
        downloader->imageURLString = url;
        downloader->completionHandler = [&done] { done = true; };
        downloader->startDownload();
        ASSERT_TRUE(runUntil([&] { return done; })) << url;
        EXPECT_TRUE(downloader->image) << url;
    };
    fetchIcon(backend.url("img/icon.png"));
    fetchIcon(host.url("img/icon.png"));

    auto toBackend = backend.requests();
    // In order: the download before the cookie was known, the one with the query, and the icon.
    // The first differs from the rest, so the loop below starts at 1.
    ASSERT_EQ(toBackend.size(), 3u);
    EXPECT_EQ(toBackend[0].headerCount("Cookie"), 1u);
    EXPECT_EQ(toBackend[0].header("Cookie"), "");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(toBackend[i].headerCount("Cookie"), 1u) << toBackend[i].target;
        EXPECT_EQ(toBackend[i].header("Cookie"), "JSESSIONID=abc123; Path=/") << toBackend[i].target;
    }
    auto toHost = host.requests();
    ASSERT_EQ(toHost.size(), 2u);
    // What must not leak is the value, so the check searches for it and says nothing about whether
    // an empty header was sent.
    for (const auto& request : toHost)
        EXPECT_EQ(request.header("Cookie").find("abc123"), std::string::npos) << request.target;
}

TEST_F(ImageDownloadTest, AWebImageViewTakesOnlyTheImageOfItsOwnURL) {
    host.addImage("/a.png", ImageHost::Format::Png, 2, 2, kRed);
    host.addImage("/b.png", ImageHost::Format::Png, 2, 2, kGreen);
    // No nib loads these views, so awakeFromNib() is called by hand, before the URL is set.
    auto makeView = [](const std::string& url) {
        auto view = std::make_shared<InStoreWebImageView>(ui::Rect(0, 0, 50, 50));
        view->awakeFromNib();
        view->setCurrentImageUrl(url);
        return view;
    };
    const std::string a = host.url("a.png"), b = host.url("b.png");
    // The last view is released before any broadcast, so the downloads below also show that an
    // arrival copes with a view that has gone.
    auto first = makeView(a), second = makeView(a), other = makeView(b), unset = makeView("");
    auto freed = makeView(a);
    freed.reset();

    download(a);   // one broadcast serves both views waiting for it
    ASSERT_TRUE(first->image());
    // Both views hold the same image object; it is not decoded once per view.
    EXPECT_EQ(first->image(), second->image());
    EXPECT_FALSE(other->image());
    EXPECT_FALSE(unset->image());

    // Views compare the URL as text, so a query is enough to make it a different image.
    download(host.url("a.png?other"));   // a different text, even for the same picture
    download(host.url("missing.png"));   // an empty broadcast
    EXPECT_FALSE(other->image());
    // An empty broadcast has no "imageURL", and a view with an empty URL must not take that as a
    // match.
    EXPECT_FALSE(unset->image());

    download(b);
    ASSERT_TRUE(other->image());
    EXPECT_NE(other->image(), first->image());
    EXPECT_EQ(colourOf(first->image()), kRed);
    EXPECT_EQ(colourOf(other->image()), kGreen);
}

TEST_F(ImageDownloadTest, ArrivalsReachTheViewsOfTheirURLAndEveryOtherObserverInOrder) {
    host.reply("GET", "/held.png", Reply::neverAnswers());
    host.addImage("/b.png", ImageHost::Format::Png, 2, 2, kGreen);
    const std::string held = host.url("held.png"), b = host.url("b.png");
    std::vector<std::string> heard;
    auto& centre = fnd::NotificationCenter::defaultCenter();
    // One plain observer is added before the view and one after it. Their entries in "heard" show
    // whether the view's filtering disturbs the order in which others are told.
    auto before = centre.addObserver(WebServiceManager::kImageDownloadSuccess,
                                     [&](const fnd::Notification& n) { heard.push_back("before " + n.object["imageURL"].str()); });
    auto view = std::make_shared<InStoreWebImageView>(ui::Rect(0, 0, 50, 50));
    view->awakeFromNib();
    view->setCurrentImageUrl(held);
    auto after = centre.addObserver(WebServiceManager::kImageDownloadSuccess,
                                    [&](const fnd::Notification& n) { heard.push_back("after " + n.object["imageURL"].str()); });
    ImageArrivalIndex& index = ImageArrivalIndex::shared();
    EXPECT_EQ(index.countWaitingFor(held), 1u);

    // The view moves on while its first image is on the way: that image is not shown.
    manager().downloadImageWithURLString(held);
    ASSERT_TRUE(host.waitForHeld(1));
    // Changing the URL moves the view in the index at once, so the count for the old URL drops
    // before its image has arrived.
    view->setCurrentImageUrl(b);
    EXPECT_EQ(index.countWaitingFor(held), 0u);
    ASSERT_TRUE(host.answerHeld(0, Reply::bytes(ImageHost::png(2, 2, kRed), "image/png")));
    waitForNotification(WebServiceManager::kImageDownloadSuccess);
    // The red image was delivered under the old URL, so the view, now waiting for the other one,
    // stays empty.
    EXPECT_FALSE(view->image());
    download(b);
    EXPECT_EQ(colourOf(view->image()), kGreen);
    // Two arrivals reach two observers, which makes four entries, each pair in the order of
    // registration.
    EXPECT_EQ(heard, (std::vector<std::string>{"before " + held, "after " + held, "before " + b, "after " + b}));

    // A flood for URLs nobody shows changes nothing and leaves nothing behind.
    for (int i = 0; i < 50; ++i)
        centre.post(WebServiceManager::kImageDownloadSuccess,
                    fnd::Value::dictionary({{"image", view->image()}, {"imageURL", host.url("nobody/" + std::to_string(i))}}));
    // Four entries so far plus fifty posts heard by two observers: 4 + 50 * 2 = 104.
    EXPECT_EQ(heard.size(), 104u);
    EXPECT_EQ(colourOf(view->image()), kGreen);

    // The index keeps no view alive, and a freed view leaves it.
    const std::size_t receivers = index.count();
    // A weak reference shows whether anything else, such as the index, still owns the view after
    // the last strong one is dropped.
    std::weak_ptr<InStoreWebImageView> gone = view;
    view.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(index.count(), receivers - 1);
    EXPECT_EQ(index.countWaitingFor(b), 0u);
    manager().downloadImageWithURLString(b);
    // One more arrival adds two entries, 104 + 2 = 106. Delivery still works for the others after
    // a receiver has left the index.
    EXPECT_TRUE(runUntil([&] { return heard.size() == 106u; }));
}

TEST_F(ImageDownloadTest, TheRowDownloaderReportsFinishedTransfersOnly) {
    host.addImage("/icon.png", ImageHost::Format::Jpeg, 3, 3, kRed);
    host.reply("GET", "/text", Reply::text("no picture"));
    host.reply("GET", "/reset", Reply::reset());
    host.reply("GET", "/held", Reply::neverAnswers());

    auto downloader = std::make_shared<IconDownloader>();
    int completions = 0;
    downloader->completionHandler = [&completions] { ++completions; };
    // The wait is for the connection to go away and not for the handler, because a failed transfer
    // never runs the handler and a wait for it would time out. The buffer exists as soon as the
    // download starts and is gone with the connection.
    auto fetch = [&](const std::string& path) {
        downloader->imageURLString = host.url(path);
        downloader->startDownload();
        EXPECT_TRUE(downloader->activeDownload);
        EXPECT_TRUE(runUntil([&] { return !downloader->imageConnection; })) << path;
        EXPECT_FALSE(downloader->activeDownload) << path;
    };

    fetch("icon.png");
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(downloader->image);
    EXPECT_EQ(downloader->image->size(), (ui::Size{3, 3}));

    fetch("reset");   // a failure runs nothing and keeps the earlier image
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(downloader->image);

    // The transfer itself succeeded, so the handler runs, but the earlier icon is replaced by no
    // image.
    fetch("text");    // finished, but no picture
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(downloader->image);

    downloader->imageURLString = host.url("held");
    downloader->startDownload();
    ASSERT_TRUE(host.waitForHeld(1));
    // The request is known to be open at this point, so this cancels a running transfer.
    // Connection and buffer are gone when the call returns, without a turn of the run loop.
    downloader->cancelDownload();
    EXPECT_FALSE(downloader->imageConnection);
    EXPECT_FALSE(downloader->activeDownload);
    // A late answer is offered and the run loop is given its turn, so that a callback surviving
    // the cancel would show up as a third completion.
    host.answerHeld(0, Reply::bytes(ImageHost::png(1, 1, kRed), "image/png"));
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(completions, 2);

    // An owner that drops a running downloader frees it.
    downloader->startDownload();
    ASSERT_TRUE(host.waitForHeld(1));
    std::weak_ptr<IconDownloader> weak = downloader;
    downloader.reset();
    // The running transfer holds no strong reference to its downloader; if it did, dropping the
    // owner's reference would leave it alive.
    EXPECT_TRUE(weak.expired());
}

}  // namespace
