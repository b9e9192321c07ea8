// The pegs as data: a peg answers from its first day on, on an anchor that
// may itself be pegged whatever the order of the rows, and pegs that go
// round are refused.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/rates/book/currency_pegs.h"
#include "tools/rates/book/rate_book.h"
#include "tools/rates/sources/ecb_source.h"
#include "tools/rates/sources/source_registry.h"

namespace rates {
namespace {

// One source with USD at 1.25 per euro on two days, and `pegs` after it.
RateBook BookOf(const std::vector<CurrencyPeg>& pegs, const std::string& date) {
    auto order = std::make_shared<SourceOrder>();
    order->facts.push_back(RatesSourceFacts{.name = "one"});
    order->pegsPlace = 1;
    order->pegs = pegs;
    auto history = std::make_shared<RateHistory>();
    history->Add(
        {DailyRates{"2026-02-19", {{"USD", 1.25}}}, DailyRates{"2026-02-20", {{"USD", 1.25}}}});
    SourceHistories sources(order);
    sources[RatesSource{}] = history;
    return RateBook(sources, date);
}

TEST(CurrencyPegsTest, AnswerFromTheirFirstDayOnAndOnPeggedAnchorsInAnyOrder) {
    const CurrencyPeg onUsd{"XAA", "USD", 3.0, "2026-02-20", "a test"};
    const CurrencyPeg onPeg{"XBB", "XAA", 2.0, "1999-01-04", "a test"};
    const CurrencyPeg onEuro{"XCC", "EUR", 4.0, "1999-01-04", "a test"};
    struct Case {
        const char* name;
        std::vector<CurrencyPeg> pegs;
        std::string date;
        std::string code;
        // 0 for no rate.
        double perEuro;
    };
    const Case cases[] = {
        {"on its first day", {onUsd}, "2026-02-20", "XAA", 3.75},
        {"the day before it", {onUsd}, "2026-02-19", "XAA", 0},
        {"a peg on a peg, the anchor's row first", {onUsd, onPeg}, "2026-02-20", "XBB", 7.5},
        {"a peg on a peg, the anchor's row last", {onPeg, onUsd}, "2026-02-20", "XBB", 7.5},
        {"a peg on a peg before the anchor's first day", {onPeg, onUsd}, "2026-02-19", "XBB", 0},
        {"on the euro", {onEuro}, "2026-02-19", "XCC", 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RateBook book = BookOf(c.pegs, c.date);
        if (c.perEuro == 0) {
            EXPECT_EQ(book.Standing(c.code), CodeStanding::Unsupported);
        } else {
            ASSERT_EQ(book.Standing(c.code), CodeStanding::Available);
            EXPECT_DOUBLE_EQ(book.CrossRate("EUR", c.code), c.perEuro);
            EXPECT_EQ(book.DayOf("EUR", c.code), c.date);
        }
    }
}

TEST(CurrencyPegsTest, RefusesPegsThatGoRoundOrAreNoPegs) {
    const CurrencyPeg aOnB{"XAA", "XBB", 2.0, "1999-01-04", "a test"};
    const CurrencyPeg bOnC{"XBB", "XCC", 2.0, "1999-01-04", "a test"};
    const CurrencyPeg cOnA{"XCC", "XAA", 2.0, "1999-01-04", "a test"};
    const std::vector<std::vector<CurrencyPeg>> refused = {
        {aOnB, bOnC, cOnA},
        {{"XAA", "XAA", 1.0, "1999-01-04", "a test"}},
        {aOnB, {"XAA", "USD", 1.0, "1999-01-04", "a test"}},
        {{"XAA", "USD", 0.0, "1999-01-04", "a test"}},
        {{"XAA", "USD", 1.0, "1999-1-4", "a test"}},
    };
    for (const std::vector<CurrencyPeg>& pegs : refused) {
        EXPECT_THROW(CheckPegs(pegs), std::invalid_argument);
        EXPECT_THROW(
            SourceRegistry({RegistryRow::Source(MakeEcbSource()), RegistryRow::Pegs(pegs)}),
            std::invalid_argument);
    }
    EXPECT_NO_THROW(CheckPegs({aOnB, bOnC}));
    EXPECT_NO_THROW(CheckPegs(StatedPegs()));
    // A book never goes round, even on pegs never checked.
    EXPECT_EQ(BookOf({aOnB, bOnC, cOnA}, "2026-02-20").Standing("XAA"), CodeStanding::Unsupported);
}

TEST(CurrencyPegsTest, TheRegistryRefusesTwoSourcesOfOneName) {
    EXPECT_THROW(SourceRegistry(
                     {RegistryRow::Source(MakeEcbSource()), RegistryRow::Source(MakeEcbSource())}),
                 std::invalid_argument);
    EXPECT_THROW(SourceRegistry({}), std::invalid_argument);
}

}  // namespace
}  // namespace rates
