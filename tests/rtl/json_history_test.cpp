// A document of realistic size: a reference rate history as JSON, one object
// per day, in the shape of the ECB's history file (a date, then 41 rates,
// N/A where a currency has none). Every rate keeps its text, and the entry
// text of the whole document is the compact text it was built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/json.h"
#include "platform/rtl/text.h"

namespace {

struct History {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

constexpr std::size_t kDays = 6500;
constexpr const char* kCurrencies[] = {
    "USD", "JPY", "BGN", "CYP", "CZK", "DKK", "EEK", "GBP", "HUF", "LTL", "LVL",
    "MTL", "PLN", "ROL", "RON", "SEK", "SIT", "SKK", "CHF", "ISK", "NOK", "HRK",
    "RUB", "TRL", "TRY", "AUD", "BRL", "CAD", "CNY", "HKD", "IDR", "ILS", "INR",
    "KRW", "MXN", "MYR", "NZD", "PHP", "SGD", "THB", "ZAR"};

// The same history on every run: rates with one to five decimals and
// magnitudes from 0.1 to 10,000, trailing zeros kept, a currency in nine
// without a rate.
History MakeHistory() {
    History history;
    history.columns.push_back("Date");
    history.columns.insert(history.columns.end(), std::begin(kCurrencies), std::end(kCurrencies));
    std::uint32_t seed = 20260220;
    for (std::size_t day = 0; day < kDays; ++day) {
        std::vector<std::string> row;
        row.push_back(std::to_string(2026 - static_cast<int>(day / 365)) + "-" +
                      std::to_string(10 + day % 3) + "-" + std::to_string(10 + day % 19));
        for (std::size_t c = 1; c < history.columns.size(); ++c) {
            seed = seed * 1664525u + 1013904223u;
            if (seed % 9 == 0) {
                row.push_back("N/A");
                continue;
            }
            const std::string whole = std::to_string((seed >> 8) % (c % 5 == 0 ? 10000 : 10));
            const std::string fraction = std::to_string(100000 + (seed >> 12) % 100000);
            row.push_back(whole + "." + fraction.substr(1, 1 + (seed >> 20) % 5));
        }
        history.rows.push_back(std::move(row));
    }
    history.rows.front().front() = "2026-02-20";
    return history;
}

// Dates and N/A as strings, rates as numbers.
std::string HistoryJson(const History& history) {
    std::string json = "[";
    for (size_t r = 0; r < history.rows.size(); ++r) {
        if (r != 0) {
            json += ",";
        }
        json += "{";
        const std::vector<std::string>& row = history.rows[r];
        for (size_t c = 0; c < row.size() && c < history.columns.size(); ++c) {
            if (c != 0) {
                json += ",";
            }
            const bool text = c == 0 || row[c] == "N/A";
            json += "\"" + history.columns[c] + "\":" + (text ? "\"" + row[c] + "\"" : row[c]);
        }
        json += "}";
    }
    return json + "]";
}

TEST(JsonHistory, EveryRateKeepsItsText) {
    const History history = MakeHistory();
    ASSERT_GT(history.rows.size(), 6000u);
    const std::u16string json = rtl::Utf8ToUtf16(HistoryJson(history));
    const auto document = rtl::JsonDocument::Parse(json);
    ASSERT_TRUE(document);
    const rtl::JsonValue days = document->Root();
    ASSERT_EQ(days.Count(), history.rows.size());
    for (size_t r = 0; r < history.rows.size(); ++r) {
        const rtl::JsonValue day = days.Element(r);
        const std::vector<std::string>& row = history.rows[r];
        ASSERT_EQ(day.Count(), std::min(row.size(), history.columns.size())) << r;
        for (size_t c = 0; c < day.Count(); ++c) {
            const rtl::JsonValue value = day.MemberValue(c);
            const std::u16string_view text =
                value.Kind() == rtl::JsonKind::Number ? value.NumberText() : value.String();
            ASSERT_EQ(rtl::Utf16ToUtf8(day.MemberName(c)), history.columns[c]) << r;
            ASSERT_EQ(rtl::Utf16ToUtf8(text), row[c]) << r << " " << c;
        }
    }
    EXPECT_EQ(days.Element(0).Find(u"Date")->String(), u"2026-02-20");
    EXPECT_EQ(rtl::JsonText(days), json);
}

}  // namespace
