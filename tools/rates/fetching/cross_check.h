// The official sources checked against each other, day by day, before a
// fetched file's days are taken: a unit multiplier or a euro row read wrongly
// moves a whole day of a source's rates by one factor, and a decimal comma
// taken for a separator moves one row, far from what the other sources (or
// the source itself on the days around) say. What is far off is left out,
// for its day or its row alone; the file's other days are taken.
#pragma once

#include <string>
#include <vector>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"

namespace rates {

// A day's scale: the median, over the currencies the day shares with other
// sources, of how far its rate is from theirs, may be this far on the same
// day (as a factor above 1, compared in log terms, so either way round).
inline constexpr double kMaxScaleApart = 1.05;
// A day's scale is judged only over at least this many shared currencies;
// with fewer, each row is judged by itself.
inline constexpr std::size_t kMinScaleCurrencies = 3;
// One row (a currency on a day) may be this far from the others' rate, or
// from the source's own rates of the days around when no other source has
// the currency.
inline constexpr double kMaxRowApart = 3.0;
// Each day between a rate and the other source's nearest earlier one allows
// this much more (as a factor, multiplied in per day).
inline constexpr double kMoreApartPerDay = 1.02;

// How far apart (|ln a − ln b|) two rates may be when `base` is allowed on
// the same day and the rate compared with is `daysBetween` days older.
double AllowedLogDistance(double base, int daysBetween);

// The median of `logs` (natural logarithms), the mean of the two middle ones
// for an even count, so that it is the same, negated, for the values negated.
// `logs` must not be empty; its order changes.
double MedianOf(std::vector<double>& logs);

// A rate, or a whole day of rates, that is left out.
struct LeftOutRate {
    // Whose rate it is: the source judged, or another that stands apart.
    RatesSource source = RatesSource::Ecb;
    std::string day;
    std::string currency;
    // The whole day: its scale is off. `currency` and `rate` then name the
    // currency at the median.
    bool wholeDay = false;
    // Its rate, units per euro.
    double rate = 0;
    // What it was compared with: "ecb's 1.1617 of 2026-05-28".
    std::string comparedWith;
    // How far apart they may be, as the factor allowed.
    double allowed = 0;

    // "norges-bank's USD 116.17 per euro on 2026-05-28, ecb's 1.1617 of
    // 2026-05-28: more than 3 times apart"
    std::string Describe() const;
};

// Judges the rates `perEuro` of `source` (units per euro: what it held with
// the fetched file merged in) on `days` (the file's days) against `held`
// (what the service holds of `source`, units per euro; null for nothing)
// and every other official source of `others` (units per euro; the
// snapshots and `source` itself take no part). Only the rates of those
// days that `held` lacks or has otherwise are judged; each catalogue
// currency but EUR on its own:
// - with the rates of every other source that has it on the same day, else
//   on its nearest earlier day within kRateWindowDays (the bound widened by
//   kMoreApartPerDay for each day between);
// - first the day's scale, the median over the currencies it shares with
//   others of how far it is from them (at least kMinScaleCurrencies of
//   them): beyond kMaxScaleApart the whole day is left out;
// - then each row: with one other source, beyond kMaxRowApart the row is
//   left out (the rate served stays); with more, each rate that stands
//   beyond kMaxRowApart from the median of all of them is left out, be it
//   `source`'s or, of the same day, another's;
// - a currency no other source has near the day, with `source`'s own rates
//   of it on the other days within kRateWindowDays either side (their
//   median; days left out whole take no part), beyond kMaxRowApart.
// Whatever is left out, in day order.
std::vector<LeftOutRate> CrossCheck(RatesSource source, const RateHistory& perEuro,
                                    const RateHistory* held, const std::vector<std::string>& days,
                                    const SourceHistories& others);

// `quoted` (rates of `source` as it quotes them) without what `leftOut`
// says of `source`: a whole day, or one currency of a day. The quote
// currency (kroner, roubles) per euro is the day's euro row, so it goes
// with the whole day.
RateHistory WithoutLeftOut(RatesSource source, const RateHistory& quoted,
                           const std::vector<LeftOutRate>& leftOut);

// Whether `history` holds nothing that `held` lacks or has otherwise.
bool AddsNothing(const RateHistory& history, const RateHistory* held);

// The days of `history`, oldest first.
std::vector<std::string> DaysOf(const RateHistory& history);

}  // namespace rates
