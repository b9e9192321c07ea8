// The sources of the rates and the order in which they answer. The sources
// in use are a SourceOrder, made by the registry of sources (sources/): for
// each currency and day they are asked in its order, with the fixed pegs at
// their place in it, and the first that has a rate for the currency on that
// day, or on one of the kRateWindowDays days before it, gives it. Every
// source's rates are held as units per euro, each turned into that through
// the source's own euro quote of the same day.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/currency_pegs.h"
#include "tools/rates/book/publication_facts.h"
#include "tools/rates/book/rate_history.h"

namespace rates {

// A source by its place in a SourceOrder.
struct RatesSource {
    std::size_t index = 0;

    bool operator==(const RatesSource&) const = default;
};

// A rate answers for its day and this many days after it.
inline constexpr int kRateWindowDays = 7;

struct RatesSourceFacts {
    // On the command line (--source NAME=URL), in the log, in /healthz and
    // in the names of its saved files.
    std::string_view name = {};
    std::string_view publisher = {};
    std::string_view terms = {};
    // When it publishes its daily file; none for a source that is looked at
    // every refresh interval (or never fetched).
    std::optional<PublicationFacts> publishes = std::nullopt;
    // The currency of its quoted rates: a unit of each costs that many; empty
    // for a source that quotes units per euro.
    std::string_view quoteCurrency = {};
    // The first day of its data that the service takes.
    std::string_view firstDay = {};
    // Where it is fetched from unless the command line says otherwise; empty
    // for a source that is never fetched.
    std::string_view defaultAddress = {};
    // Official sources check each other's files; the snapshots take no part.
    bool official = true;
    // How many days after today's date by UTC its newest day may be: a day
    // later than that cannot have been published yet, and is never served.
    int daysAheadAtMost = 1;
};

// The sources in use, in the order in which they answer, and the place of
// the pegs among them.
struct SourceOrder {
    std::vector<RatesSourceFacts> facts;
    // The pegs answer after the sources before this place and before the
    // others: a peg is exact, so it goes before any cross rate of a later
    // source.
    std::size_t pegsPlace = 0;
    std::vector<CurrencyPeg> pegs;

    std::size_t Count() const { return facts.size(); }
    const RatesSourceFacts& FactsOf(RatesSource source) const { return facts[source.index]; }
};

// Each source's rates as units per euro, by day, in the places of their
// order; null where a source has none.
class SourceHistories {
  public:
    explicit SourceHistories(std::shared_ptr<const SourceOrder> order)
        : order_(std::move(order)), histories_(order_->Count()) {}

    std::shared_ptr<const RateHistory>& operator[](RatesSource source) {
        return histories_[source.index];
    }
    const std::shared_ptr<const RateHistory>& operator[](RatesSource source) const {
        return histories_[source.index];
    }
    std::size_t Count() const { return histories_.size(); }
    const SourceOrder& Order() const { return *order_; }
    const std::shared_ptr<const SourceOrder>& SharedOrder() const { return order_; }

    auto begin() const { return histories_.begin(); }
    auto end() const { return histories_.end(); }

  private:
    std::shared_ptr<const SourceOrder> order_;
    std::vector<std::shared_ptr<const RateHistory>> histories_;
};

// The date `days` days before an ISO date (YYYY-MM-DD, a real calendar date).
std::string DaysBefore(std::string_view isoDate, int days);
// How many days `later` is after `earlier` (both ISO dates, real calendar
// dates); negative when it is before.
int DaysBetween(std::string_view earlier, std::string_view later);

// The ISO date of `now` by UTC.
std::string DateOf(std::chrono::system_clock::time_point now);

// The latest day a file of a source with `facts` can be dated when today's
// date by UTC is `today`.
std::string LatestPublishableDay(const RatesSourceFacts& facts, std::string_view today);

}  // namespace rates
