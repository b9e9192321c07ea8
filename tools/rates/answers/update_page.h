// The update page, GET /?qq=<identifier><version>, which the tool opens in
// the user's browser ("qq=Quorrel1.01.20150422"): a small Chinese HTML page
// that names the program, the version asked about and the newest version the
// service knows, and says whether the asker is up to date.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/rates/answers/http_answer.h"

namespace rates {

inline constexpr std::string_view kDefaultLatestVersion = "1.01.20150422";
// Longest identifier and longest version taken from qq.
inline constexpr std::size_t kMaxIdentifierChars = 64;
inline constexpr std::size_t kMaxVersionChars = 64;

// Runs of digits joined by single points: "1.01.20150422".
bool IsVersionText(std::string_view text);

// Compares two version texts part by part as whole numbers, a missing part
// counting as 0 ("1.01" equals "1.1.0"); negative, zero or positive.
int CompareVersions(std::string_view a, std::string_view b);

// The page for the raw query of "/". A qq that is missing, given twice, or
// not ASCII letters followed by a version text gets a page with status 400
// that says what is expected.
HttpAnswer AnswerUpdatePage(std::string_view query, std::string_view latestVersion);

// Escapes &, <, >, " and ' for HTML text and attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace rates
