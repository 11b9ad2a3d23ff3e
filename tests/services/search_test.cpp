// Search requests against the loopback search service: the cookie rule, escaping the filled
// template once, and how answers become the two notification pairs.
#include "services/InStoreGlobals.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Json.h"

#include "tests/support/SearchService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ValuePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RecordedRequest;
using testsupport::Reply;
using testsupport::SearchService;

WebServiceManager& manager() { return WebServiceManager::sharedWebServiceManager(); }

class SearchTest : public testsupport::AppTest {
protected:
    // The default answer is valid JSON with status 200, so a path without a reply of its own ends
    // in the success notification that suggest() waits for.
    void SetUp() override {
        AppTest::SetUp();
        service.setDefault(Reply::json(R"({"results":[]})"));
    }

    // Sends a type-ahead request and returns it as the service received it.
    RecordedRequest suggest(const std::string& pathAndQuery) {
        // The count taken before the call shows that one call sends exactly one request, and that
        // the last one recorded belongs to it.
        std::size_t before = service.requestCount();
        manager().searchSuggestion(service.url(pathAndQuery));
        waitForNotification("NOTIFICATION_SEARCH_SUGGESTION_SUCCESS");
        std::vector<RecordedRequest> all = service.requests();
        EXPECT_EQ(all.size(), before + 1);
        // The count check does not stop the test, so an empty list is handled here and back() is
        // not called on it.
        return all.empty() ? RecordedRequest{} : all.back();
    }

    SearchService service;
};

TEST_F(SearchTest, TheCookieGoesOnlyWhenTheLastQueryValueReadsTrue) {
    // The rule looks at the text after the last "=", whatever its key. "price|asc" does not read
    // as true and "Yes" does. "007" counts because a digit other than zero follows the leading
    // zeros, while "0" and an empty value do not.
    struct Case {
        const char* pathAndQuery;
        bool sendsCookie;
    } cases[] = {
        {"s?q=case&rpp=10&session=true", true},
        {"s?q=case&rpp=10&session=true", true},   // still one header after earlier calls
        {"s?q=case&rpp=10&session=false", false},
        {"s?q=case&sort=price|asc", false},       // a sort field: a letter other than Y or T
        {"s?q=case&sort=Yes", true},
        {"s?q=case&c=007", true},
        {"s?q=case&c=0", false},
        {"s?q=case&c=", false},
        {"s?session=YES", true},                  // no "&": the text after the last "="
    };
    // Two things are kept apart here: the query decides whether the header is sent, and the stored
    // cookie decides what it contains. Before a cookie is known, the header still goes out, but
    // empty.
    for (bool known : {false, true}) {
        gInStoreSessionCookie.set(known ? "JSESSIONID=abc" : "");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pathAndQuery) + (known ? " with a cookie" : " without a cookie"));
            RecordedRequest r = suggest(c.pathAndQuery);
            EXPECT_EQ(r.headerCount("Cookie"), c.sendsCookie ? 1u : 0u);
            if (c.sendsCookie) EXPECT_EQ(r.header("Cookie"), known ? "JSESSIONID=abc" : "");
        }
    }
}

TEST_F(SearchTest, TheRequestIsAPlainGetWithItsFixedHeaders) {
    RecordedRequest r = suggest("typeahead?q=ca");
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.header("Content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
}

TEST_F(SearchTest, TheFilledTemplateIsEscapedOnceAndKeepsItsStructure) {
    // Escapes already present are kept, so "%20" does not become "%2520". In "100%&n=1" the "%" is
    // followed by "&n", which are not two hex digits, so it becomes "%25". The characters that
    // give the URL its structure pass through, while "|" and a space are escaped.
    struct Case {
        const char* filled;
        const char* target;   // as received
    } cases[] = {
        {"s?q=red%20case&n=10", "/s?q=red%20case&n=10"},   // an escaped term stays as it came
        {"s?q=red case&f=a|b", "/s?q=red%20case&f=a%7Cb"},
        {"s?q=caf\xC3\xA9", "/s?q=caf%C3%A9"},             // outside ASCII: as UTF-8
        {"s?q=100%&n=1", "/s?q=100%25&n=1"},               // a lone "%" is not an escape
        {"a/b:c?x=1&y=2", "/a/b:c?x=1&y=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filled);
        EXPECT_EQ(suggest(c.filled).target, c.target);
    }
}

TEST_F(SearchTest, AnswersBecomeTheNotificationOfTheirOperation) {
    // Each row gets a path of its own, so its reply and its request URL cannot be confused with
    // those of another row.
    struct Case {
        bool detail;   // result page, else type-ahead
        Reply reply;
        bool success;
    } cases[] = {
        {false, Reply::json(R"({"suggestions":["case"]})"), true},
        {true, Reply::json(R"({"records":[1,2]})"), true},
        {true, Reply::json(R"({"error":"down"})", 500), false},   // an error status is a failure
        {false, Reply::json(R"({"error":"none"})", 404), false},
        {true, Reply::html("<html></html>"), false},
        {false, Reply::withStatus(200), false},                   // empty body
        {true, Reply::reset(), false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        // The counter moves on while the URL is built, so the next line uses i - 1 for the same
        // row: row 0 asks for "r0?q=x" and its reply is set for "/r0". Replies are found by path,
        // without the query.
        std::string url = service.url("r" + std::to_string(i++) + "?q=x");
        service.reply("/r" + std::to_string(i - 1), c.reply);
        if (c.detail) manager().searchSuggestionDetail(url);
        else manager().searchSuggestion(url);
        std::string stem = c.detail ? "NOTIFICATION_SEARCH_DETAIL_" : "NOTIFICATION_SEARCH_SUGGESTION_";
        fnd::Notification n = waitForNotification(stem + (c.success ? "SUCCESS" : "FAIL"));
        // The URL comes back with success and failure alike, exactly as it was passed in, so a
        // listener can tell which request was answered.
        EXPECT_EQ(n.userInfo[WebServiceManager::kRequestURLKey].str(), url);
        if (c.success) EXPECT_EQ(n.object, fnd::json::parse(c.reply.body));
        else EXPECT_TRUE(n.object.isAbsent());
    }
    // Five of the seven rows fail. A row that succeeded and also posted a failure, or one that
    // failed twice, would push the total past five.
    EXPECT_TRUE(postedNotifications("NOTIFICATION_SEARCH_SUGGESTION_FAIL").size() +
                    postedNotifications("NOTIFICATION_SEARCH_DETAIL_FAIL").size() ==
                5u);
}

TEST_F(SearchTest, ASearchTimesOutAfterTenSecondsOfTheClock) {
    service.reply("/slow", Reply::neverAnswers());
    manager().searchSuggestionDetail(service.url("slow?q=x"));
    // The request has to be open before the clock moves, or the time could pass before its timeout
    // has started.
    ASSERT_TRUE(service.waitForHeld(1));
    advance(9.5);
    EXPECT_TRUE(postedNotifications("NOTIFICATION_SEARCH_DETAIL_FAIL").empty());
    // Together with the step before, this makes 10.5 seconds, so the two checks stand on either
    // side of the limit.
    advance(1.0);
    EXPECT_TRUE(waitForNotification("NOTIFICATION_SEARCH_DETAIL_FAIL").object.isAbsent());
    service.releaseHeld();
}

}  // namespace
