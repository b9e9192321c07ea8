#include "tools/rates/answers/update_page.h"

#include <gtest/gtest.h>

namespace rates {
namespace {

TEST(UpdatePageTest, SaysTheAskerIsUpToDate) {
    const HttpAnswer answer = AnswerUpdatePage("qq=Quorrel1.01.20150422", "1.01.20150422");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/html; charset=utf-8");
    for (const char* part :
         {"<meta charset=\"utf-8\">", "<title>Quorrel 软件更新</title>", "<p>程序：Quorrel</p>",
          "<p>您的版本：1.01.20150422</p>", "<p>最新版本：1.01.20150422</p>", "已是最新版本"}) {
        EXPECT_NE(answer.body.find(part), std::string::npos) << part;
    }
}

TEST(UpdatePageTest, ComparesVersionsPartByPart) {
    EXPECT_NE(
        AnswerUpdatePage("qq=Quorrel1.01.20150101", "1.01.20150422").body.find("有新版本可用"),
        std::string::npos);
    EXPECT_NE(AnswerUpdatePage("qq=Quorrel1.2", "1.01.20150422").body.find("还新"),
              std::string::npos);
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    for (const Case& c : {Case{"1.01", "1.1", 0}, Case{"1.1.0", "1.1", 0}, Case{"1.9", "1.10", -1},
                          Case{"2", "1.99.99", 1}, Case{"1.01.20150422", "1.01.20150423", -1},
                          Case{"99999999999999999999", "99999999999999999998", 1}}) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
}

TEST(UpdatePageTest, AnUnreadableQueryGetsAnExplainingPage) {
    for (const char* query :
         {"", "qq=", "qq=Quorrel", "qq=1.01", "qq=Quorrel1..01", "qq=Quorrel1.01.", "qq=%3Cb%3E1.0",
          "qq=Quorrel1.0&qq=Quorrel1.0", "qq=Quorrel1.0%"}) {
        const HttpAnswer answer = AnswerUpdatePage(query, "1.01.20150422");
        EXPECT_EQ(answer.status, 400) << query;
        EXPECT_NE(answer.body.find("无法识别的查询"), std::string::npos) << query;
        EXPECT_EQ(answer.body.find("<b>"), std::string::npos) << query;
    }
}

TEST(UpdatePageTest, EscapesHtml) {
    EXPECT_EQ(HtmlEscape(R"(<a href="x">&'</a>)"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

}  // namespace
}  // namespace rates
