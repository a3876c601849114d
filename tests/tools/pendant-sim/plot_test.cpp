// Texts in the session report: the markup characters and the double quote (the report puts texts
// into attribute values in double quotes) become references; everything else stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "tools/pendant-sim/plot.h"

namespace pendant_sim {
namespace {

TEST(ReportText, MarkupCharactersAndQuotesBecomeReferences) {
    struct Case {
        const char* text;
        const char* html;
    };
    const Case cases[] = {
        {"", ""},
        {"Ref X", "Ref X"},
        {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
        {"title=\"x\"", "title=&quot;x&quot;"},
        {"&amp;", "&amp;amp;"},
        {"it's\r\n\t", "it's\r\n\t"},
        {"\xc2\xb0 C", "\xc2\xb0 C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Html(c.text), c.html) << c.text;
    }
}

}  // namespace
}  // namespace pendant_sim
