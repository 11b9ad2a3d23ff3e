// HTML read as plain text: entities, markup, white space, line breaks, and hostile markup.
#include "platform/ui/HTMLText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HTMLTextTest, MarkupAndEntitiesBecomeTheTextAPersonReads) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"Orvane One", "Orvane One"},
        {"Orvane &amp; Sons", "Orvane & Sons"},
        {"Orvane&trade; One&reg;", "Orvane\u2122 One\u00ae"},
        {"&#8482; &#x2122; &lt;b&gt;", "\u2122 \u2122 <b>"},
        {"<b>Bold</b> and <i>italic</i>", "Bold and italic"},
        {"  many   spaces\n\tand lines  ", "many spaces and lines"},
        {"one<br>two<br/>three", "one\ntwo\nthree"},
        {"<p>first</p><p>second</p>", "first\nsecond"},
        {"<ul><li>a</li><li>b</li></ul>", "a\nb"},
        {"before<script>alert('x')</script><style>p{}</style>after", "beforeafter"},
        {"<pre>keep  this\n  layout</pre>", "keep  this\n  layout"},
        {"unclosed <b>tag", "unclosed tag"},
        {"&bogus; &#xZZ;", "&bogus; &#xZZ;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(ui::plainTextFromHTML(c.html), c.text);
    }
}

TEST(HTMLTextTest, HostileNestingIsReadOnlyUpToTheTagLimit) {
    auto nested = [](std::size_t levels) {
        std::string html;
        for (std::size_t i = 0; i < levels; ++i) html += "<span>";
        return html + "core";
    };
    EXPECT_EQ(ui::plainTextFromHTML(nested(ui::kMaxTags)), "core");
    // Far deeper markup would stall the parser: the text after the limit is left out.
    EXPECT_EQ(ui::plainTextFromHTML(nested(200000) + "<b>x</b>"), "");
    EXPECT_EQ(ui::plainTextFromHTML(std::string("a\0b", 3)), "ab");
    // References past the last character: the parser itself once left a stray byte of them.
    EXPECT_EQ(ui::plainTextFromHTML("a&#xccccccccccccccc;b"), "a\uFFFDb");
    EXPECT_EQ(ui::plainTextFromHTML("x&#xcccccccccc"), "x\uFFFD");
}

}  // namespace
