// What the fuzz targets of the JSON rates replies check: the rates a reader
// takes are sound, and a reply cut short never says more than the whole one.
// The first two bytes of an input choose where the cut falls; the rest is the
// reply. Whatever the cut's reading gives, each day, currency and rate of it
// must be in the whole reply's reading with the same rate: a cut may be
// refused or give fewer rates, never another one. A refusal is fine; a
// crash, a sanitizer report or another exception is a finding too.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/rates/book/daily_rates.h"

namespace fuzzing {

inline void RequireSoundDays(const std::vector<rates::DailyRates>& days) {
    for (std::size_t i = 0; i < days.size(); ++i) {
        Require(rates::IsIsoDate(days[i].date));
        Require(i == 0 || days[i - 1].date < days[i].date);
        for (const auto& [code, rate] : days[i].perEuro) {
            Require(rates::IsCurrencyCode(code));
            Require(std::isnormal(rate) && rate > 0);
        }
    }
}

template <typename Reader>
std::optional<std::vector<rates::DailyRates>> ReadOrRefuse(Reader&& read, std::string_view text) {
    try {
        std::vector<rates::DailyRates> days = read(text);
        RequireSoundDays(days);
        return days;
    } catch (const rates::RatesFormatError&) {
        return std::nullopt;
    }
}

template <typename Reader>
void RequireCutSaysNoMore(Reader&& read, const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return;
    }
    const std::string_view whole(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t cut = (data[0] | (data[1] << 8)) % (whole.size() + 1);
    const std::optional<std::vector<rates::DailyRates>> wholeDays = ReadOrRefuse(read, whole);
    const std::optional<std::vector<rates::DailyRates>> cutDays =
        ReadOrRefuse(read, whole.substr(0, cut));
    if (!wholeDays || !cutDays) {
        return;
    }
    for (const rates::DailyRates& cutDay : *cutDays) {
        const rates::DailyRates* wholeDay = nullptr;
        for (const rates::DailyRates& day : *wholeDays) {
            if (day.date == cutDay.date) {
                wholeDay = &day;
            }
        }
        Require(wholeDay != nullptr);
        for (const auto& [code, rate] : cutDay.perEuro) {
            const auto found = wholeDay->perEuro.find(code);
            Require(found != wholeDay->perEuro.end() && found->second == rate);
        }
    }
}

}  // namespace fuzzing
