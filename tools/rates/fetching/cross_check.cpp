#include "tools/rates/fetching/cross_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "tools/rates/book/catalogue_codes.h"
#include "tools/rates/sources/bank_of_russia_reader.h"
#include "tools/rates/sources/norges_bank_reader.h"

namespace rates {

namespace {

std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Another source's rate of a currency near the day judged.
struct OtherRate {
    RatesSource source = RatesSource::Ecb;
    double rate = 0;
    std::string date;
    // Days from `date` to the day judged.
    int daysBetween = 0;
};

// "ecb's 1.1617 of 2026-05-28 and bank-of-russia's 1.16 of 2026-05-27"
std::string Named(const std::vector<OtherRate>& rates) {
    std::string named;
    for (const OtherRate& other : rates) {
        if (!named.empty()) {
            named += " and ";
        }
        named += std::string(FactsOf(other.source).name) + "'s " + Figure(other.rate) + " of " +
                 other.date;
    }
    return named;
}

double MedianLogOf(const std::vector<OtherRate>& rates) {
    std::vector<double> logs;
    logs.reserve(rates.size());
    for (const OtherRate& other : rates) {
        logs.push_back(std::log(other.rate));
    }
    return MedianOf(logs);
}

int WidestGapOf(const std::vector<OtherRate>& rates) {
    int widest = 0;
    for (const OtherRate& other : rates) {
        widest = std::max(widest, other.daysBetween);
    }
    return widest;
}

// Every other official source's rate of `code` on `day`, or on its nearest
// earlier day within the window.
std::vector<OtherRate> OthersOf(RatesSource source, const std::string& code, const std::string& day,
                                const SourceHistories& others) {
    std::vector<OtherRate> found;
    for (const RatesSourceFacts& facts : kRatesSourceFacts) {
        const RateHistory* other = others[IndexOf(facts.source)].get();
        if (facts.source == source || !facts.official || other == nullptr || other->Empty()) {
            continue;
        }
        if (const std::optional<DatedRate> theirs =
                other->RateOnOrBefore(code, day, DaysBefore(day, kRateWindowDays))) {
            found.push_back(
                {facts.source, theirs->rate, theirs->date, DaysBetween(theirs->date, day)});
        }
    }
    return found;
}

// A rate of the day judged with the other sources' near it, and the log of
// the rate it is judged by: the other's with one other source, else the
// median of all of them, the judged one among them, so that one that stands
// apart moves it little whichever it is.
struct Row {
    std::string code;
    double rate = 0;
    std::vector<OtherRate> others;
    double reference = 0;

    double Apart() const { return std::log(rate) - reference; }
};

// The catalogue's rates of `day` (but EUR's) that `held` lacks or has
// otherwise, each with the other sources' near it.
std::vector<Row> RowsToJudge(RatesSource source, const std::string& day, const PerEuroRates& rates,
                             const RateHistory* held, const SourceHistories& others) {
    const std::optional<PerEuroRates> before = held != nullptr ? held->RatesOn(day) : std::nullopt;
    std::vector<Row> rows;
    for (const auto& [code, rate] : rates) {
        if (code == "EUR" || !CatalogueCodes().contains(code)) {
            continue;
        }
        if (before) {
            if (const auto known = before->find(code);
                known != before->end() && known->second == rate) {
                continue;
            }
        }
        Row row{code, rate, OthersOf(source, code, day, others), 0};
        if (row.others.size() == 1) {
            row.reference = std::log(row.others.front().rate);
        } else if (!row.others.empty()) {
            std::vector<OtherRate> all = row.others;
            all.push_back({source, rate, day, 0});
            row.reference = MedianLogOf(all);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The day's scale left out when the median of its shared rows is too far.
std::optional<LeftOutRate> ScaleLeftOut(RatesSource source, const std::string& day,
                                        const std::vector<Row>& rows) {
    std::vector<const Row*> shared;
    for (const Row& row : rows) {
        if (!row.others.empty()) {
            shared.push_back(&row);
        }
    }
    if (shared.size() < kMinScaleCurrencies) {
        return std::nullopt;
    }
    std::vector<double> aparts;
    int widest = 0;
    for (const Row* row : shared) {
        aparts.push_back(row->Apart());
        widest = std::max(widest, WidestGapOf(row->others));
    }
    const double scale = MedianOf(aparts);
    const double allowed = AllowedLogDistance(std::log(kMaxScaleApart), widest);
    if (std::abs(scale) <= allowed) {
        return std::nullopt;
    }
    const Row* median = *std::min_element(shared.begin(), shared.end(), [&](auto* a, auto* b) {
        return std::abs(a->Apart() - scale) < std::abs(b->Apart() - scale);
    });
    return LeftOutRate{
        source, day, median->code, true, median->rate, Named(median->others), std::exp(allowed)};
}

// A shared row judged against the other sources': what stands apart.
void JudgeSharedRow(RatesSource source, const std::string& day, const Row& row,
                    std::vector<LeftOutRate>& leftOut) {
    const double allowed = AllowedLogDistance(std::log(kMaxRowApart), WidestGapOf(row.others));
    const std::string median =
        row.others.size() == 1 ? "" : "the median " + Figure(std::exp(row.reference)) + " of ";
    if (std::abs(row.Apart()) > allowed) {
        leftOut.push_back({source, day, row.code, false, row.rate, median + Named(row.others),
                           std::exp(allowed)});
        return;
    }
    if (row.others.size() < 2) {
        return;
    }
    // Three or more: another source's rate of the same day that stands apart
    // from their median goes, whichever of them was fetched last.
    std::vector<OtherRate> all = row.others;
    all.push_back({source, row.rate, day, 0});
    for (const OtherRate& other : row.others) {
        if (other.daysBetween == 0 && std::abs(std::log(other.rate) - row.reference) > allowed) {
            leftOut.push_back({other.source, day, row.code, false, other.rate, median + Named(all),
                               std::exp(allowed)});
        }
    }
}

// A row no other source has near its day, against the source's own rates
// of the days around it.
void JudgeOwnRow(RatesSource source, const std::string& day, const Row& row,
                 const RateHistory& perEuro, const std::set<std::string>& wholeDaysLeftOut,
                 std::vector<LeftOutRate>& leftOut) {
    const std::string earliest = DaysBefore(day, kRateWindowDays);
    std::vector<double> logs;
    std::string first;
    std::string last;
    for (std::optional<std::string> around =
             perEuro.DayOnOrBefore(DaysBefore(day, -kRateWindowDays));
         around && *around >= earliest; around = perEuro.DayOnOrBefore(DaysBefore(*around, 1))) {
        if (*around == day || wholeDaysLeftOut.contains(*around)) {
            continue;
        }
        if (const std::optional<DatedRate> own =
                perEuro.RateOnOrBefore(row.code, *around, *around)) {
            logs.push_back(std::log(own->rate));
            first = *around;
            if (last.empty()) {
                last = *around;
            }
        }
    }
    if (logs.empty()) {
        return;
    }
    const double median = MedianOf(logs);
    const double allowed = std::log(kMaxRowApart);
    if (std::abs(std::log(row.rate) - median) > allowed) {
        leftOut.push_back(
            {source, day, row.code, false, row.rate,
             "its own median " + Figure(std::exp(median)) + " of " + first + " to " + last,
             kMaxRowApart});
    }
}

std::string Apart(double factor) {
    if (factor < 2) {
        return "more than " + Figure((factor - 1) * 100) + " % apart";
    }
    return "more than " + Figure(factor) + " times apart";
}

}  // namespace

double AllowedLogDistance(double base, int daysBetween) {
    return base + std::max(daysBetween, 0) * std::log(kMoreApartPerDay);
}

double MedianOf(std::vector<double>& logs) {
    std::sort(logs.begin(), logs.end());
    const std::size_t middle = logs.size() / 2;
    return logs.size() % 2 == 1 ? logs[middle] : (logs[middle - 1] + logs[middle]) / 2;
}

std::string LeftOutRate::Describe() const {
    const std::string name(FactsOf(source).name);
    if (wholeDay) {
        return name + "'s whole day " + day + " (its " + currency + " " + Figure(rate) +
               " per euro at the median of the currencies shared, " + comparedWith +
               "): " + Apart(allowed);
    }
    return name + "'s " + currency + " " + Figure(rate) + " per euro on " + day + ", " +
           comparedWith + ": " + Apart(allowed);
}

std::vector<std::string> DaysOf(const RateHistory& history) {
    std::vector<std::string> days;
    if (history.Empty()) {
        return days;
    }
    days.reserve(history.DayCount());
    for (std::optional<std::string> day = history.NewestDate(); day;
         day = history.DayOnOrBefore(DaysBefore(*day, 1))) {
        days.push_back(*day);
    }
    std::reverse(days.begin(), days.end());
    return days;
}

std::vector<LeftOutRate> CrossCheck(RatesSource source, const RateHistory& perEuro,
                                    const RateHistory* held, const std::vector<std::string>& days,
                                    const SourceHistories& others) {
    const std::set<std::string> judged(days.begin(), days.end());
    std::vector<LeftOutRate> leftOut;
    std::set<std::string> wholeDaysLeftOut;
    std::vector<std::pair<std::string, std::vector<Row>>> rowsOfDays;
    for (const std::string& day : judged) {
        const std::optional<PerEuroRates> rates = perEuro.RatesOn(day);
        if (!rates) {
            continue;
        }
        std::vector<Row> rows = RowsToJudge(source, day, *rates, held, others);
        if (std::optional<LeftOutRate> scale = ScaleLeftOut(source, day, rows)) {
            leftOut.push_back(std::move(*scale));
            wholeDaysLeftOut.insert(day);
            continue;
        }
        rowsOfDays.emplace_back(day, std::move(rows));
    }
    for (const auto& [day, rows] : rowsOfDays) {
        for (const Row& row : rows) {
            if (row.others.empty()) {
                JudgeOwnRow(source, day, row, perEuro, wholeDaysLeftOut, leftOut);
            } else {
                JudgeSharedRow(source, day, row, leftOut);
            }
        }
    }
    std::stable_sort(leftOut.begin(), leftOut.end(),
                     [](const LeftOutRate& a, const LeftOutRate& b) { return a.day < b.day; });
    return leftOut;
}

RateHistory WithoutLeftOut(RatesSource source, const RateHistory& quoted,
                           const std::vector<LeftOutRate>& leftOut) {
    const bool perEuroAlready = source == RatesSource::Ecb || source == RatesSource::Snapshots;
    const std::string_view quoteCurrency =
        source == RatesSource::NorgesBank ? kNorgesBankQuoteCurrency : kBankOfRussiaQuoteCurrency;
    RateHistory kept = quoted;
    for (const LeftOutRate& rate : leftOut) {
        if (rate.source != source) {
            continue;
        }
        if (rate.wholeDay || (!perEuroAlready && rate.currency == quoteCurrency)) {
            kept.EraseDay(rate.day);
        } else {
            kept.Erase(rate.day, rate.currency);
        }
    }
    return kept;
}

bool AddsNothing(const RateHistory& history, const RateHistory* held) {
    for (const std::string& day : DaysOf(history)) {
        const std::optional<PerEuroRates> before =
            held != nullptr ? held->RatesOn(day) : std::nullopt;
        if (!before) {
            return false;
        }
        const std::optional<PerEuroRates> rates = history.RatesOn(day);
        for (const auto& [code, rate] : *rates) {
            const auto known = before->find(code);
            if (known == before->end() || known->second != rate) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace rates
