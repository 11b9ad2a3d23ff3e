// The search service's two reply shapes as records, the two URL templates as filled for a request,
// and the inset of a result row.
#include "catalogue/InStoreSearchProduct.h"
#include "catalogue/InStoreSearchURL.h"
#include "catalogue/SearchTableCell.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Device.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SearchRepliesTest = testsupport::AppTest;

// Text that does not parse fails the test with the text in the message, but the helper still
// returns, since EXPECT does not end the function.
fnd::Value json(const std::string& text) {
    fnd::Value v = fnd::json::parse(text);
    EXPECT_FALSE(v.isAbsent()) << text;
    return v;
}

// The names alone are enough for the broken replies, where the question is whether the list is
// empty.
std::vector<std::string> suggestionNames(const std::string& reply) {
    std::vector<std::string> names;
    for (const auto& s : InStoreSearchProduct::parseSearchResponseWithDict(json(reply)))
        names.push_back(s->sku_displayName.stringValue());
    return names;
}

TEST_F(SearchRepliesTest, ATypeAheadReplyGivesTheSuggestionsOfItsFirstGroup) {
    // The path takes the first entry at each level: contents, autoSuggest, dimensionSearchGroups,
    // and then all values of that group. The names "second group" and "second" lie beside that
    // path and must not turn up.
    auto suggestions = InStoreSearchProduct::parseSearchResponseWithDict(json(R"({"contents": [{"autoSuggest": [
        {"dimensionSearchGroups": [
            {"dimensionSearchValues": [
                {"properties": {"DateAvailable": "2015-01-01", "sku.seoDisplayName": "red-case",
                                "content.type": "accessory", "product.repositoryId": "acc100", "Price": "19.99",
                                "sku.imageName": "red.png", "sku.displayName": "Red &amp; Black Case"}},
                {"properties": {"sku.displayName": "Blue Case"}},
                {"no properties": 1}]},
            {"dimensionSearchValues": [{"properties": {"sku.displayName": "second group"}}]}]},
        {"dimensionSearchGroups": [{"dimensionSearchValues": [{"properties": {"sku.displayName": "second"}}]}]}]},
        {"autoSuggest": []}]})"));
    // The value without properties still counts, as a suggestion whose fields are absent. Three
    // entries therefore give three records.
    ASSERT_EQ(suggestions.size(), 3u);
    const InStoreSearchProduct& first = *suggestions[0];
    EXPECT_EQ(first.DateAvailable, fnd::Value("2015-01-01"));
    EXPECT_EQ(first.sku_seoDisplayName, fnd::Value("red-case"));
    EXPECT_EQ(first.content_type, fnd::Value("accessory"));
    EXPECT_EQ(first.product_repositoryId, fnd::Value("acc100"));
    EXPECT_EQ(first.Price, fnd::Value("19.99"));
    EXPECT_EQ(first.sku_imageName, fnd::Value("red.png"));
    // The HTML entity is kept as it came; parsing does not decode it.
    EXPECT_EQ(first.sku_displayName, fnd::Value("Red &amp; Black Case"));
    // A key the reply lacks stays absent.
    EXPECT_TRUE(suggestions[1]->product_repositoryId.isAbsent());
    EXPECT_TRUE(suggestions[2]->sku_displayName.isAbsent());
}

TEST_F(SearchRepliesTest, ABrokenTypeAheadPathGivesNoSuggestions) {
    // The path breaks one level deeper from reply to reply, first by missing or empty parts, then
    // by parts of the wrong type. Each must end in an empty list and not in an error.
    for (const char* reply : {
             R"({})",
             R"({"contents": []})",
             R"({"contents": [{"autoSuggest": []}]})",
             R"({"contents": [{"autoSuggest": [{"dimensionSearchGroups": []}]}]})",
             R"({"contents": [{"autoSuggest": [{"dimensionSearchGroups": [{"dimensionSearchValues": []}]}]}]})",
             R"({"contents": {"autoSuggest": "x"}})",
             R"({"contents": [{"autoSuggest": [{"dimensionSearchGroups": [{"dimensionSearchValues": 7}]}]}]})",
             R"([1, 2])",
         }) {
        SCOPED_TRACE(reply);
        EXPECT_TRUE(suggestionNames(reply).empty());
    }
}

TEST_F(SearchRepliesTest, AResultReplyTakesTheFirstTextOfEachAttribute) {
    // In this shape every attribute is an array and its first text counts, so the price is 24.5
    // and not 30. A plain text in place of an array, or an empty array, leaves the field absent.
    // Records outside the first contents entry are ignored.
    auto results = InStoreSearchDetailProduct::parseSearchResponseWithDict(json(R"({"contents": [{"records": [
        {"attributes": {"sku.PrdFullRtlStartsAtPrice": ["24.5", "30"], "sku.displayName": ["Case"],
                        "sku.imageName": ["case.png"], "thumbnailImageUrl": ["https://img.example/case.png"],
                        "product.repositoryId": ["acc7"], "other": ["x"]}},
        {"attributes": {"sku.displayName": "not an array", "product.repositoryId": []}},
        {}]}, {"records": [{"attributes": {"sku.displayName": ["second contents"]}}]}]})"));
    // The empty record gives a result too, so the list stays as long as the service's.
    ASSERT_EQ(results.size(), 3u);
    const InStoreSearchDetailProduct& first = *results[0];
    EXPECT_EQ(first.sku_PrdFullRtlStartsAtPrice, fnd::Value("24.5"));
    EXPECT_EQ(first.sku_displayName, fnd::Value("Case"));
    EXPECT_EQ(first.sku_imageName, fnd::Value("case.png"));
    EXPECT_EQ(first.thumbnailImageUrl, fnd::Value("https://img.example/case.png"));
    EXPECT_EQ(first.product_repositoryId, fnd::Value("acc7"));
    EXPECT_TRUE(first.sku_PrdFullRtlFinalDiscountPrice.isAbsent());
    EXPECT_TRUE(results[1]->sku_displayName.isAbsent());
    EXPECT_TRUE(results[1]->product_repositoryId.isAbsent());
    EXPECT_TRUE(results[2]->thumbnailImageUrl.isAbsent());

    // As with the suggestions, a missing, empty or wrongly typed records part gives no results.
    for (const char* reply : {R"({})", R"({"contents": []})", R"({"contents": [{"records": []}]})",
                              R"({"contents": [{"records": {"a": 1}}]})"}) {
        SCOPED_TRACE(reply);
        EXPECT_TRUE(InStoreSearchDetailProduct::parseSearchResponseWithDict(json(reply)).empty());
    }
}

class SearchURLTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // These two globals are what the URL code puts in for $MDN$ and $STOREID$, so the expected
        // URLs contain them.
        gInStoreMdn = "5550142210";
        gInStoreStoreId = "1234";
    }
    // The templates are stored where the app keeps its configuration reply, under links. An empty
    // argument leaves its key out, and each call replaces the whole stored object, so no template
    // of an earlier call remains.
    static void setTemplates(const std::string& typeAhead, const std::string& results) {
        fnd::Value links = fnd::Value::dictionary();
        if (!typeAhead.empty()) links.set("searchtypeaheadios", typeAhead);
        if (!results.empty()) links.set("searchaccessoriesios", results);
        fnd::UserDefaults::standard().setObject("inStoreConfigResponse", fnd::Value::dictionary({{"links", links}}));
    }
};

TEST_F(SearchURLTest, TheTypeAheadTemplateIsDecodedAndFilled) {
    // The template is decoded first and the typed term is escaped as it is filled in. The order
    // matters: 50% becomes 50%25, and decoding after that would undo it. Escaping also turns a
    // typed $MDN$ into %24MDN%24, so it is not mistaken for a placeholder and replaced by the
    // number.
    struct Case {
        const char* templ;
        const char* term;
        const char* url;
    } cases[] = {
        {"https://s.example/ta?q=$SEARCHTERM$&t=$TIMESTAMP$&m=$MDN$&s=$STOREID$", "case",
         "https://s.example/ta?q=case&t=1797000000000&m=5550142210&s=1234"},
        // Percent-decoded first, so the request layer escapes what it holds once.
        {"https%3A%2F%2Fs.example%2Fta%3Fq%3D%24SEARCHTERM%24%26f%3Da%7Cb", "case", "https://s.example/ta?q=case&f=a|b"},
        {"https://s.example/ta?q=$SEARCHTERM$&again=$SEARCHTERM$", "red", "https://s.example/ta?q=red&again=red"},
        // The result list's placeholder is not the type-ahead's.
        {"https://s.example/ta?q=$SEARCHTERM$&n=$RECORDPERPAGE$", "a", "https://s.example/ta?q=a&n=$RECORDPERPAGE$"},
        // Typed text stays one query value.
        {"https://s.example/ta?q=$SEARCHTERM$&m=$MDN$", "a&b=c?d e", "https://s.example/ta?q=a%26b%3Dc%3Fd%20e&m=5550142210"},
        {"https://s.example/ta?q=$SEARCHTERM$&m=$MDN$", "$MDN$", "https://s.example/ta?q=%24MDN%24&m=5550142210"},
        {"https://s.example/ta?q=$SEARCHTERM$", "50%", "https://s.example/ta?q=50%25"},
        {"https://s.example/ta?q=$SEARCHTERM$", "caf\xC3\xA9", "https://s.example/ta?q=caf%C3%A9"},
        // A template that does not decode gives no URL.
        {"https://s.example/ta?q=$SEARCHTERM$&p=100%", "case", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        setTemplates(c.templ, "");
        // The time is passed in by the caller, which keeps the expected URL fixed.
        EXPECT_EQ(search::typeAheadURL(c.term, "1797000000000"), c.url);
    }
    // With no stored configuration there is no template, and the result is an empty URL, as for a
    // template that does not decode.
    fnd::UserDefaults::standard().removeObjectForKey("inStoreConfigResponse");
    EXPECT_EQ(search::typeAheadURL("case", "1"), "");
}

TEST_F(SearchURLTest, TheResultTemplateTakesTheOffsetAndTheSortSuffix) {
    // In this template $RECORDPERPAGE$ receives the offset of the first record, such as 20, and
    // not the size of a page.
    setTemplates("", "https://s.example/r?Ntt=$SEARCHTERM$&No=$RECORDPERPAGE$&ts=$TIMESTAMP$&s=$STOREID$&c=true");
    struct Case {
        int offset;
        const char* sortBy;
        // The key counts only together with a field to sort by. With an empty sortBy neither 1 nor
        // 0 adds anything; with one, the suffix joins both, as in &Ns=rating|1.
        int sortKey;
        const char* url;
    } cases[] = {
        {0, "", 1, "https://s.example/r?Ntt=case&No=0&ts=17&s=1234&c=true"},
        {20, "", 0, "https://s.example/r?Ntt=case&No=20&ts=17&s=1234&c=true"},
        {10, "sku.PrdFullRtlFinalDiscountPrice", 0,
         "https://s.example/r?Ntt=case&No=10&ts=17&s=1234&c=true&Ns=sku.PrdFullRtlFinalDiscountPrice|0"},
        {0, "rating", 1, "https://s.example/r?Ntt=case&No=0&ts=17&s=1234&c=true&Ns=rating|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(search::resultPageURL("case", "17", c.offset, c.sortBy, c.sortKey), c.url);
    }
}

// The inset is taken from both sides: 10 before version 7 leaves 320 - 20 = 300, and 18 from
// version 7 on leaves 320 - 36 = 284. As text, "10.3" would sort before "7.0" and get the smaller
// inset.
TEST_F(SearchRepliesTest, AResultRowStandsInsetFromTheTablesSides) {
    struct Case {
        const char* systemVersion;
        ui::Rect frame;
    } cases[] = {
        {"6.1", {10, 0, 300, 70}},
        {"7.0", {18, 0, 284, 70}},
        {"8.1", {18, 0, 284, 70}},
        {"10.3", {18, 0, 284, 70}},   // compared as numbers, not as texts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemVersion);
        // The version is set before the cell is made and given its frame, since the inset depends
        // on it.
        dev::Device::update([&](dev::DeviceFacts& f) { f.systemVersion = c.systemVersion; });
        ProductTableCell cell(ui::Rect{0, 0, 320, 70});
        // The cell is given the full row and moves its own sides in, so the frame read back
        // differs from the one set.
        cell.setFrame({0, 0, 320, 70});
        EXPECT_EQ(cell.frame(), c.frame);
    }
}

}  // namespace
