// What the rates service's fuzz targets check of rates that a reader took:
// every day a real date, every code three capital letters, every rate
// positive, finite and normal; and that a cut never changes a rate: reading
// any prefix of a text gives only rates that reading the whole of it gives,
// the same, so that a file cut off drops rates or is refused. Anything else
// is a finding.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/rates/book/daily_rates.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"
#include "tools/rates/sources/gunzip.h"
#include "tools/rates/sources/rates_file.h"

namespace fuzzing {

// Calls `take(day, rates)` for each day of `history`, newest first.
template <typename TakeDay>
void ForEachDay(const rates::RateHistory& history, TakeDay&& take) {
    if (history.Empty()) {
        return;
    }
    for (std::optional<std::string> day = history.NewestDate(); day;
         day = history.DayOnOrBefore(rates::DaysBefore(*day, 1))) {
        const std::optional<rates::PerEuroRates> dayRates = history.RatesOn(*day);
        Require(dayRates.has_value());
        take(*day, *dayRates);
    }
}

inline void RequireSoundRates(const rates::RateHistory& history) {
    ForEachDay(history, [](const std::string& day, const rates::PerEuroRates& dayRates) {
        Require(rates::IsIsoDate(day));
        for (const auto& [code, rate] : dayRates) {
            Require(rates::IsCurrencyCode(code));
            Require(std::isnormal(rate) && rate > 0);
        }
    });
}

// Every day, currency and rate of `part` is in `whole`, with the same rate.
inline void RequireWithin(const rates::RateHistory& part, const rates::RateHistory& whole) {
    ForEachDay(part, [&whole](const std::string& day, const rates::PerEuroRates& dayRates) {
        const std::optional<rates::PerEuroRates> wholeRates = whole.RatesOn(day);
        Require(wholeRates.has_value());
        for (const auto& [code, rate] : dayRates) {
            const auto same = wholeRates->find(code);
            Require(same != wholeRates->end() && same->second == rate);
        }
    });
}

// The text a reader reads of `bytes`: unpacked when they are packed with
// gzip; nothing when they cannot be unpacked.
inline std::optional<std::string> TextOf(std::string_view bytes) {
    if (!rates::IsGzip(bytes)) {
        return std::string(bytes);
    }
    std::string text;
    try {
        rates::GzipInflater inflater(rates::kMaxRatesFileBytes,
                                     [&text](std::string_view piece) { text.append(piece); });
        inflater.Take(bytes);
        inflater.Finish();
    } catch (const rates::RatesFormatError&) {
        return std::nullopt;
    }
    return text;
}

// Where a text of `size` bytes is cut: at each of its last 64 bytes, where a
// fuzzer's shortening of the text puts every place in turn, and at 16 places
// spread over the rest.
inline std::vector<std::size_t> CutsOf(std::size_t size) {
    constexpr std::size_t kEveryNear = 64;
    constexpr std::size_t kSpread = 16;
    std::vector<std::size_t> cuts;
    const std::size_t near = size > kEveryNear ? size - kEveryNear : 0;
    for (std::size_t cut = near; cut < size; ++cut) {
        cuts.push_back(cut);
    }
    for (std::size_t i = 0; i < kSpread && near > 0; ++i) {
        cuts.push_back(near * i / kSpread);
    }
    return cuts;
}

// What a reader that takes its text in pieces gives of `text` taken in two,
// cut at `cut`: what it read, or the line it refused.
template <typename Reader>
auto ReadInTwoPieces(std::string_view text, std::size_t cut)
    -> std::variant<decltype(std::declval<Reader&>().Finish()), std::size_t> {
    Reader reader;
    try {
        reader.Take(text.substr(0, cut));
        reader.Take(text.substr(cut));
        return reader.Finish();
    } catch (const rates::RatesFormatError& error) {
        return error.line;
    }
}

// The checks of a target whose reader also takes its text in pieces, on the
// input `bytes`: `read` (the bytes, or a cut of their text, to the rates
// taken, or nothing when refused) gives of each cut of the text only what it
// gives of the whole, by `requireWithin(part, whole)`; and `Reader` gives of
// the text in two pieces at each cut what it gives of the text in one piece:
// the same refused line, or what `requireSame` finds the same.
template <typename Reader, typename Read, typename RequireWithinWhole, typename RequireSameRead>
void RequireCutsAgree(std::string_view bytes, Read&& read, RequireWithinWhole&& requireWithin,
                      RequireSameRead&& requireSame) {
    const std::optional<rates::RateHistory> whole = read(bytes);
    const std::optional<std::string> text = TextOf(bytes);
    if (!text) {
        return;
    }
    const auto inOne = ReadInTwoPieces<Reader>(*text, 0);
    using Result = std::variant_alternative_t<0, std::remove_const_t<decltype(inOne)>>;
    for (const std::size_t cut : CutsOf(text->size())) {
        if (whole) {
            if (const std::optional<rates::RateHistory> part = read(text->substr(0, cut))) {
                requireWithin(*part, *whole);
            }
        }
        const auto inTwo = ReadInTwoPieces<Reader>(*text, cut);
        Require(inTwo.index() == inOne.index());
        if (const std::size_t* line = std::get_if<std::size_t>(&inTwo)) {
            Require(*line == std::get<std::size_t>(inOne));
        } else {
            requireSame(std::get<Result>(inTwo), std::get<Result>(inOne));
        }
    }
}

}  // namespace fuzzing
