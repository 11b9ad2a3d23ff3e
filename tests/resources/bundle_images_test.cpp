// The application's bundle holds a real picture for every image name its code asks for. The names
// are read from the sources: every `Image::named` call, its texts and the text constants it names
// (each branch of a choice), and every text constant named "...Image..."; a call whose name is
// computed is followed through the table below, which says where that call's names are written.
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The test data folder lies two levels below the root of the sources. The paths in this test are
// relative to that root.
const fs::path kRoot = fs::path(MYORVANE_TEST_DATA) / ".." / "..";
const char* const kAppFolders[] = {"services", "app", "instore", "catalogue", "checkout",
                                   "devicewall", "booking", "datameter", "resources"};

// Calls whose argument is computed: the texts matching `pattern` in `source` are the names it
// takes. An empty pattern marks names that come from outside (a server's reply), not from the code.
struct Followed {
    // Path from the root with forward slashes, the form readSources uses for its keys, because the
    // two are compared as plain text.
    const char* file;
    // The argument spelled exactly as in the call, without outer spaces. For a choice this is one
    // branch, so each computed branch needs its own row.
    const char* argument;
    // The file to search. It can differ from the one with the call: two checkout screens take
    // their trivo_ names from checkout/CheckoutStyle.cpp.
    const char* source;
    // Has to match a whole text, not part of one: Header-Icon-.* takes "Header-Icon-X" but not
    // "My-Header-Icon-X".
    const char* pattern;
};
// The table is checked both ways: a computed call without a row is a problem, and so is a row that
// no call used.
const Followed kFollowed[] = {
    {"services/WebServiceManager+Images.cpp", "urlString", "", ""},
    {"app/SplashScreenViewController.cpp", "layout->image", "app/SplashScreenViewController.cpp", R"(Default.*\.png)"},
    {"app/MyOrvaneHybridClientAppDelegate.cpp", "imageName", "app/MyOrvaneHybridClientAppDelegate.cpp", R"(.*\.png)"},
    {"instore/InStoreBackAndCloseControllers.cpp", "image", "instore/InStoreBackAndCloseControllers.cpp",
     R"(Header-Icon-.*)"},
    {"instore/InStoreMapViewController.cpp", "image", "instore/InStoreMapViewController.cpp", R"(map_button_.*)"},
    {"instore/InStoreCartButton.cpp", "look.emptyImage", "instore/InStoreCartButton.h", R"(Navigation-Icon-Cart-.*)"},
    {"instore/InStoreViewController.cpp", "name", "instore/InStoreViewController.cpp", R"(Navigation-Icon-.*\.png)"},
    {"catalogue/InStoreReviewScores.cpp", "barImageName(rating)", "catalogue/InStoreReviewScores.cpp",
     R"(Product-Reviews-Bar-25-\w+)"},
    {"catalogue/InStoreProductCommonCardView.cpp", "image", "catalogue/InStoreProductCommonCardView.cpp",
     R"(Product-Icon-\w+-32)"},
    {"checkout/CheckoutStyle.h", "image", "checkout/CheckoutStyle.h", R"(Header-Icon-.*)"},
    {"checkout/InStoreSavedCreditCardViewController.cpp", "*name", "checkout/CheckoutStyle.cpp", R"(trivo_\w+)"},
    {"checkout/InStoreReviewOrderViewController.cpp", "*name", "checkout/CheckoutStyle.cpp", R"(trivo_\w+)"},
    {"devicewall/DeviceWallDeviceCell.cpp", "icon", "devicewall/DeviceWallPagesCell.h", R"(Icon-Compare-.*)"},
    {"devicewall/DeviceWallCollectionViewCell.cpp", "icon", "devicewall/DeviceWallCollectionViewCell.cpp",
     R"(Icon-OS-\w+)"},
    {"devicewall/InStoreRatingGauges.cpp", "maskImage", "devicewall/InStoreRatingGauges.h", R"(\w+Mask)"},
};

// A file that cannot be opened gives an empty text, not an error.
std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source without its comments; texts stay as they are.
std::string withoutComments(const std::string& source) {
    std::string out;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // Quoted texts and characters are copied whole, so the slashes in "a//b" do not start a
        // comment. A backslash skips the next character, which keeps an escaped quote from ending
        // the text early.
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            for (++i; i < source.size() && source[i] != c; ++i)
                if (source[i] == '\\') ++i;
            out.append(source, start, i - start + 1);
        } else if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
            // The loop above stops on the line break and the outer loop steps over it, so it is
            // put back here to keep the lines apart.
            out += '\n';
        } else if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            // Leaves i on the closing slash, which the outer loop then steps over. A comment that
            // never closes swallows the rest of the source.
            i = end == std::string::npos ? source.size() : end + 1;
        } else {
            out += c;
        }
    }
    return out;
}

// The texts of the code, and where each starts.
std::vector<std::pair<std::string, std::size_t>> textsIn(const std::string& code) {
    std::vector<std::pair<std::string, std::size_t>> out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Character literals are passed over, as the quote in '"' would otherwise open a text.
        if (code[i] == '\'') {
            for (++i; i < code.size() && code[i] != '\''; ++i)
                if (code[i] == '\\') ++i;
        } else if (code[i] == '"') {
            const std::size_t start = i;
            for (++i; i < code.size() && code[i] != '"'; ++i)
                if (code[i] == '\\') ++i;
            // The text is kept as written, with its escapes unresolved. The position is that of
            // the opening quote, from which constantBefore walks backwards.
            out.push_back({code.substr(start + 1, i - start - 1), start});
        }
    }
    return out;
}

// The constant a text initialises: "kName = \"...\"" (or "kName[] = ..."); empty for any other text.
std::string constantBefore(const std::string& code, std::size_t text) {
    // Reads backwards from the opening quote: spaces, the equals sign, spaces, an optional [],
    // then the name. Line breaks count as spaces, so a value on the line after its constant is
    // found too.
    std::size_t i = text;
    auto skipSpace = [&] {
        while (i > 0 && (code[i - 1] == ' ' || code[i - 1] == '\n')) --i;
    };
    skipSpace();
    // A comparison such as kName == "x" passes this check, but the character before is then
    // another equals sign, so the name comes out empty.
    if (i == 0 || code[i - 1] != '=') return "";
    --i;
    skipSpace();
    if (i >= 2 && code.compare(i - 2, 2, "[]") == 0) i -= 2;
    const std::size_t end = i;
    while (i > 0 && (std::isalnum(static_cast<unsigned char>(code[i - 1])) || code[i - 1] == '_')) --i;
    const std::string name = code.substr(i, end - i);
    // Only a k followed by a capital counts as a constant: kTitle is returned, while key or title
    // gives the empty string.
    return name.size() >= 2 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1])) ? name : "";
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n");
    // A text of nothing but spaces has no first character, and substr would throw on that
    // position.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The values an argument can take: the branches of a choice (`c ? a : b`), else the argument.
std::vector<std::string> branches(const std::string& argument) {
    // Only a question mark outside all brackets splits the argument, so a choice within a nested
    // call's arguments stays part of that call.
    int depth = 0;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        // Jumps to the closing quote, so that brackets and question marks inside a text are not
        // counted.
        if (c == '"') i = argument.find('"', i + 1);
        if (depth != 0 || c != '?') continue;
        for (std::size_t j = i + 1; j < argument.size(); ++j) {
            if (argument[j] == '"') j = argument.find('"', j + 1);
            else if (argument[j] == ':' && argument[j + 1] != ':' && argument[j - 1] != ':') {
                // The condition is dropped and both sides are split again. For a ? "x" : b ? "y" :
                // "z" the result is "x", "y" and "z". A colon that belongs to :: was passed over
                // above, so a qualified name stays in one piece.
                std::vector<std::string> out = branches(argument.substr(i + 1, j - i - 1));
                for (auto& more : branches(argument.substr(j + 1))) out.push_back(more);
                return out;
            }
        }
    }
    return {trimmed(argument)};
}

// An image name and the file reported with it when the name turns out to have no picture.
struct Use {
    std::string name, where;
};

struct Sources {
    std::map<std::string, std::string> files;                // path from the root -> code
    std::map<std::string, std::set<std::string>> constants;  // kName -> its texts
    std::vector<Use> imageConstants;                         // the texts of constants named k...Image
};

Sources readSources() {
    Sources sources;
    for (const char* folder : kAppFolders)
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            // Relative and with forward slashes on every platform, so that the paths written in
            // kFollowed can be compared with it.
            const std::string file = fs::relative(entry.path(), kRoot).generic_string();
            const std::string code = withoutComments(read(entry.path()));
            sources.files[file] = code;
            for (const auto& [text, at] : textsIn(code)) {
                const std::string name = constantBefore(code, at);
                if (name.empty()) continue;
                // Constants are pooled by bare name across all files. If two files each define one
                // with the same name, a call using it is checked against both texts.
                sources.constants[name].insert(text);
                // The length test leaves out the bare name kImage, which has 6 characters;
                // kLogoImage passes.
                if (name.size() > 6 && name.compare(name.size() - 5, 5, "Image") == 0)
                    sources.imageConstants.push_back({text, file});
            }
        }
    return sources;
}

class BundleImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sources = readSources();
        // Without this check a wrong root with few or no sources would leave hardly any names to
        // look up. A failure here keeps the test body from running.
        ASSERT_GT(sources.files.size(), 100u) << "the application's sources are not at " << kRoot;
    }

    // Every image name the code asks for, with where it asks; the problems of following them.
    std::vector<Use> namesUsed(std::vector<std::string>& problems, std::set<std::string>& followedUsed) {
        std::vector<Use> uses;
        // Strips any qualifiers and captures the constant: Look::kEmptyImage gives kEmptyImage,
        // the form used as key in the pooled constants.
        static const std::regex qualified(R"(^(?:\w+::)*(k[A-Z]\w*)$)");
        for (const auto& [file, code] : sources.files) {
            for (std::size_t at = code.find("Image::named("); at != std::string::npos;
                 at = code.find("Image::named(", at + 1)) {
                // Position of the opening bracket. The loop below walks from it to the bracket
                // that closes the call, so nested calls in the argument are taken in whole.
                const std::size_t open = at + std::string("Image::named").size();
                std::size_t close = open;
                for (int depth = 0; close < code.size(); ++close) {
                    // Skips to the closing quote, since a bracket inside a text must not change
                    // the depth.
                    if (code[close] == '"') close = code.find('"', close + 1);
                    if (code[close] == '(') ++depth;
                    if (code[close] == ')' && --depth == 0) break;
                }
                const std::string argument = code.substr(open + 1, close - open - 1);
                for (const std::string& value : branches(argument)) {
                    std::smatch m;
                    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                        uses.push_back({value.substr(1, value.size() - 2), file});
                    } else if (std::regex_match(value, m, qualified) && sources.constants.count(m[1])) {
                        // A constant can stand for several texts, and each of them becomes a use
                        // of its own.
                        for (const std::string& name : sources.constants[m[1]]) uses.push_back({name, file});
                    } else {
                        // Neither a plain text nor a known constant, so the name is computed and
                        // the table has to say where it is written.
                        follow(file, value, uses, problems, followedUsed);
                    }
                }
            }
        }
        // These are added even when no call names them, so a constant that reaches Image::named
        // through a variable is checked as well.
        uses.insert(uses.end(), sources.imageConstants.begin(), sources.imageConstants.end());
        return uses;
    }

    // Resolves a computed argument through the first row that matches both file and argument.
    // Names found are added to the uses with the calling file; a failure to find them goes into
    // the problems.
    void follow(const std::string& file, const std::string& value, std::vector<Use>& uses,
                std::vector<std::string>& problems, std::set<std::string>& followedUsed) {
        for (const Followed& f : kFollowed) {
            if (file != f.file || value != f.argument) continue;
            // Marked before the pattern is looked at, so a row for names from outside also counts
            // as used.
            followedUsed.insert(std::string(f.file) + ": " + f.argument);
            if (!*f.pattern) return;
            const std::regex pattern(f.pattern);
            std::size_t found = 0;
            auto source = sources.files.find(f.source);
            if (source != sources.files.end())
                for (const auto& [text, at] : textsIn(source->second))
                    if (std::regex_match(text, pattern)) {
                        uses.push_back({text, file});
                        ++found;
                    }
            // A row that finds nothing would otherwise pass unnoticed, for example after the names
            // moved to another file.
            if (found == 0) problems.push_back(file + ": no name of Image::named(" + value + ") is in " + f.source);
            return;
        }
        // Reached only when no row fits, so a new computed call fails the test until it is given a
        // row.
        problems.push_back(file + ": Image::named(" + value +
                           ") takes a computed name; add where its names are written to this test's table");
    }

    Sources sources;
};

// What the bundle holds under a name: a missing image, a transparent placeholder or a picture.
std::string lack(const std::string& name) {
    // An empty result means a real picture; any other result is worded to fit into the problem
    // report.
    ui::ImageRef image = ui::Image::named(name);
    if (!image) return "missing";
    const auto& px = image->rgba();
    // Four bytes per pixel are expected, so a 4 by 4 image needs 64. The cast makes the
    // multiplication run in size_t.
    if (image->pixelWidth() <= 0 || px.size() != static_cast<std::size_t>(image->pixelWidth()) * image->pixelHeight() * 4)
        return "a placeholder without pixels";
    // Starts at the first alpha byte and steps from pixel to pixel. One pixel that is not fully
    // transparent is enough.
    for (std::size_t i = 3; i < px.size(); i += 4)
        if (px[i] != 0) return "";
    return "a transparent placeholder";
}

TEST_F(BundleImagesTest, EveryImageNameTheCodeAsksForIsARealPicture) {
    std::vector<std::string> problems;
    std::set<std::string> followedUsed;
    const std::vector<Use> uses = namesUsed(problems, followedUsed);
    std::set<std::string> checked;
    for (const Use& use : uses) {
        // Each name is looked up once, so a problem names only the first place that asked for it.
        if (!checked.insert(use.name).second) continue;
        const std::string what = lack(use.name);
        if (!what.empty()) problems.push_back(use.where + ": \"" + use.name + "\" is " + what + " in the bundle");
    }
    // The reverse check: a row whose call is gone or was reworded is reported, which keeps the
    // table in step with the code.
    for (const Followed& f : kFollowed)
        if (!followedUsed.count(std::string(f.file) + ": " + f.argument))
            problems.push_back(std::string("this test follows Image::named(") + f.argument + ") in " + f.file +
                               ", which no longer calls it");
    // The problems are gathered into one message, so a single run shows them all.
    std::string report;
    for (const std::string& problem : problems) report += "\n  " + problem;
    EXPECT_TRUE(problems.empty()) << report;
    // The walk found the names the screens are known to use.
    for (const char* name : {"Loader_000.png", "Header-Icon-Arrow-Up-White-16-Normal.png", "Product-Reviews-Bar-25-Five",
                             "trivo_amex", "Icon-OS-Apple", "batteryFillMask", "Default-736h.png", "map_button_2nd_select"})
        EXPECT_TRUE(checked.count(name)) << name;
}

// The check itself tells a picture from the placeholders of a size that the bundle once held.
TEST(BundleImages, APlaceholderOrAMissingNameIsNoPicture) {
    ui::Image::registerNamed("Placeholder-Of-A-Size", ui::Size{16, 16});
    ui::Image::registerNamed("Transparent-Pixels", ui::Image::imageWithSize(ui::Size{16, 16}));
    ui::Image::registerNamed("One-Dot", [] {
        auto pixels = std::vector<std::uint8_t>(4 * 4 * 4, 0);
        // Byte 23 of 64 is the alpha of pixel 5, the second pixel of the second row. It becomes
        // the only one that can be seen.
        pixels[4 * 5 + 3] = 255;
        return std::make_shared<ui::Image>(4, 4, 2, std::move(pixels));
    });
    EXPECT_EQ(lack("Placeholder-Of-A-Size"), "a placeholder without pixels");
    EXPECT_EQ(lack("Transparent-Pixels"), "a transparent placeholder");
    EXPECT_EQ(lack("No-Such-Image"), "missing");
    // Registered without an extension and asked for with .png, so this also shows that both
    // spellings reach the same image.
    EXPECT_EQ(lack("One-Dot.png"), "");
}

}  // namespace
