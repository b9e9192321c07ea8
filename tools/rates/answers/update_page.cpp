#include "tools/rates/answers/update_page.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tools/rates/answers/query_string.h"

namespace rates {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string_view> VersionParts(std::string_view version) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t point = version.find('.');
        std::string_view part = version.substr(0, point);
        part.remove_prefix(std::min(part.find_first_not_of('0'), part.size()));
        parts.push_back(part);
        if (point == std::string_view::npos) {
            return parts;
        }
        version.remove_prefix(point + 1);
    }
}

// Digit runs without leading zeros, compared as whole numbers of any length.
int CompareNumbers(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

struct Asker {
    std::string identifier;
    std::string version;
};

std::optional<Asker> ReadAsker(std::string_view query) {
    const std::optional<std::vector<QueryParameter>> parameters = SplitQuery(query);
    if (!parameters) {
        return std::nullopt;
    }
    const std::string* qq = nullptr;
    for (const QueryParameter& parameter : *parameters) {
        if (parameter.name == "qq") {
            if (qq != nullptr) {
                return std::nullopt;
            }
            qq = &parameter.value;
        }
    }
    if (qq == nullptr) {
        return std::nullopt;
    }
    const size_t split = std::find_if_not(qq->begin(), qq->end(), IsAsciiLetter) - qq->begin();
    Asker asker{qq->substr(0, split), qq->substr(split)};
    if (asker.identifier.empty() || asker.identifier.size() > kMaxIdentifierChars ||
        asker.version.size() > kMaxVersionChars || !IsVersionText(asker.version)) {
        return std::nullopt;
    }
    return asker;
}

std::string Page(std::string_view title, const std::vector<std::string>& paragraphs) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    page += title;
    page += "</title>\n</head>\n<body>\n<h1>";
    page += title;
    page += "</h1>\n";
    for (const std::string& paragraph : paragraphs) {
        page += "<p>" + paragraph + "</p>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace

bool IsVersionText(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

int CompareVersions(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> left = VersionParts(a);
    const std::vector<std::string_view> right = VersionParts(b);
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int order = CompareNumbers(i < left.size() ? left[i] : std::string_view{},
                                         i < right.size() ? right[i] : std::string_view{});
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

HttpAnswer AnswerUpdatePage(std::string_view query, std::string_view latestVersion) {
    const std::optional<Asker> asker = ReadAsker(query);
    if (!asker) {
        return {400, std::string(kHtmlContentType),
                Page("软件更新", {"无法识别的查询。地址应为 /?qq= 加上程序标识和版本号，例如 "
                                  "/?qq=Quorrel1.01.20150422。"}),
                Freshness::NoStore};
    }
    const std::string name = HtmlEscape(asker->identifier);
    const int order = CompareVersions(asker->version, latestVersion);
    std::string verdict;
    if (order < 0) {
        verdict = "有新版本可用，请更新到 " + HtmlEscape(latestVersion) + "。";
    } else if (order == 0) {
        verdict = "您使用的已是最新版本，无需更新。";
    } else {
        verdict = "您的版本比这里所知的最新版本还新，无需更新。";
    }
    return {200, std::string(kHtmlContentType),
            Page(name + " 软件更新", {"程序：" + name, "您的版本：" + HtmlEscape(asker->version),
                                      "最新版本：" + HtmlEscape(latestVersion), verdict}),
            Freshness::Page};
}

std::string HtmlEscape(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
                break;
        }
    }
    return escaped;
}

}  // namespace rates
