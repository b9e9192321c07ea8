// The lines of a text in pieces: the bound on a line counts the same bytes
// (never its CR LF, nor the first line's byte-order mark) however the text
// is cut into pieces, and a text that ends inside a line is refused.
#include "tools/rates/sources/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rates {
namespace {

constexpr std::size_t kBound = 8;
const std::string kMark = "\xEF\xBB\xBF";

// What reading gives: the lines, or the line of the refusal.
struct Reading {
    std::vector<std::string> lines;
    std::size_t refusedAt = 0;

    bool operator==(const Reading&) const = default;
};

Reading Read(const std::vector<std::string_view>& pieces) {
    Reading reading;
    TextLines lines(kBound);
    try {
        for (const std::string_view piece : pieces) {
            lines.Take(piece,
                       [&reading](std::string_view line) { reading.lines.emplace_back(line); });
        }
        lines.Finish();
    } catch (const RatesFormatError& error) {
        reading.refusedAt = error.line;
    }
    return reading;
}

TEST(TextLinesTest, CountsTheSameBytesInEveryCutIntoPieces) {
    const std::string eight(kBound, 'x');
    const struct {
        std::string text;
        std::size_t refusedAt;
    } cases[] = {
        {eight + "\n", 0},
        {eight + "\r\n", 0},
        {eight + "x\n", 1},
        {eight + "x\r\n", 1},
        {eight + "\rx\n", 1},
        {"ab\n" + eight + "\r\n" + eight + "\r\n", 0},
        {"ab\n" + eight + "\r\n" + eight + "x\r\n", 3},
        // The mark is no part of the first line; on a later line it is text.
        {kMark + eight + "\r\n", 0},
        {kMark + eight + "x\r\n", 1},
        {"ab\n" + kMark + eight.substr(3) + "\r\n", 0},
        {"ab\n" + kMark + eight.substr(2) + "\r\n", 2},
        {eight + "\r\r\n", 1},
    };
    for (const auto& c : cases) {
        const Reading whole = Read({c.text});
        EXPECT_EQ(whole.refusedAt, c.refusedAt) << c.text;
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            const std::string_view text(c.text);
            EXPECT_EQ(Read({text.substr(0, cut), text.substr(cut)}), whole)
                << c.text << " cut at " << cut;
        }
        std::vector<std::string_view> bytes;
        for (std::size_t at = 0; at < c.text.size(); ++at) {
            bytes.push_back(std::string_view(c.text).substr(at, 1));
        }
        EXPECT_EQ(Read(bytes), whole) << c.text << " a byte at a time";
    }
}

TEST(TextLinesTest, RefusesATextEndingInsideALine) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
        std::size_t refusedAt;
    } cases[] = {
        {"", {}, 0},
        {"a,1.17\n", {"a,1.17"}, 0},
        {"a,1.17\n  \t", {"a,1.17"}, 0},
        {"a,1.17\n\r", {"a,1.17"}, 0},
        {kMark, {}, 0},
        {"a,1.17", {}, 1},
        {"a,1.17\r", {}, 1},
        {"a\nb,1.", {"a"}, 2},
        {kMark + "a", {}, 1},
    };
    for (const auto& c : cases) {
        const Reading reading = Read({c.text});
        EXPECT_EQ(reading.refusedAt, c.refusedAt) << c.text;
        EXPECT_EQ(reading.lines, c.lines) << c.text;
    }
}

}  // namespace
}  // namespace rates
