// A document of realistic size: the ECB reference rate history as JSON, one
// object per day. Every rate keeps its text, and the entry text of the whole
// document is the compact text it was built from.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/json.h"
#include "platform/rtl/text.h"

namespace {

// Splits on every comma, with no quoting. getline drops a final empty field, so "Date,USD," gives
// two fields.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ',')) fields.push_back(field);
    return fields;
}

struct History {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// The history is kept packed with gzip.
std::string Unpacked(const char* path) {
    std::string text;
    const gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        return text;
    }
    char buffer[64 * 1024];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    gzclose(file);
    return text;
}

History ReadHistory() {
    // The first line names the columns, and each further line becomes one row.
    std::istringstream file(Unpacked(VANTELLE_RATES_HISTORY));
    History history;
    std::string line;
    if (std::getline(file, line))
        history.columns = SplitFields(line);
    while (std::getline(file, line)) history.rows.push_back(SplitFields(line));
    return history;
}

// Dates and N/A as strings, rates as numbers.
std::string HistoryJson(const History& history) {
    std::string json = "[";
    for (size_t r = 0; r < history.rows.size(); ++r) {
        if (r != 0)
            json += ",";
        json += "{";
        const std::vector<std::string>& row = history.rows[r];
        for (size_t c = 0; c < row.size() && c < history.columns.size(); ++c) {
            if (c != 0)
                json += ",";
            const bool text = c == 0 || row[c] == "N/A";
            json += "\"" + history.columns[c] + "\":" + (text ? "\"" + row[c] + "\"" : row[c]);
        }
        json += "}";
    }
    return json + "]";
}

TEST(JsonHistory, EveryRateKeepsItsText) {
    const History history = ReadHistory();
    // A floor on the row count, so a missing or truncated history fails here rather than passing
    // on little data.
    ASSERT_GT(history.rows.size(), 6000u);
    const std::u16string json = rtl::Utf8ToUtf16(HistoryJson(history));
    const auto document = rtl::JsonDocument::Parse(json);
    ASSERT_TRUE(document);
    const rtl::JsonValue days = document->Root();
    ASSERT_EQ(days.Count(), history.rows.size());
    for (size_t r = 0; r < history.rows.size(); ++r) {
        const rtl::JsonValue day = days.Element(r);
        const std::vector<std::string>& row = history.rows[r];
        // Must match the clamp in HistoryJson, which writes no more members than there are
        // columns.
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
    // The entry text equals the input because HistoryJson writes no whitespace and no escapes.
    EXPECT_EQ(rtl::JsonText(days), json);
}

}  // namespace
