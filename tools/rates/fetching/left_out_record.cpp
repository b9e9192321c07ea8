#include "tools/rates/fetching/left_out_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

constexpr std::string_view kHeader = "source,day,currency,rate,whole-day";
constexpr std::size_t kFields = 5;

// The rate of `text` when it is the whole of a positive finite number.
std::optional<double> RateOf(std::string_view text) {
    double rate = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(rate) ||
        rate <= 0) {
        return std::nullopt;
    }
    return rate;
}

// The rate `line` records, or nothing when it is not one.
std::optional<RecordedRate> RecordedRateOf(std::string_view line) {
    std::array<std::string_view, kFields> fields;
    for (std::size_t index = 0; index < kFields; ++index) {
        const std::size_t comma = line.find(',');
        const bool last = index + 1 == kFields;
        if (last != (comma == std::string_view::npos)) {
            return std::nullopt;
        }
        fields[index] = line.substr(0, comma);
        line.remove_prefix(last ? line.size() : comma + 1);
    }
    const std::optional<double> rate = RateOf(fields[3]);
    std::size_t wholeDay = 0;
    const std::string_view number = fields[4];
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), wholeDay);
    if (fields[0].empty() || !IsIsoDate(fields[1]) || !IsCurrencyCode(fields[2]) || !rate ||
        number.empty() || error != std::errc() || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return RecordedRate{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                        *rate, wholeDay};
}

std::string RateText(double rate) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rate);
    return std::string(buffer.data(), result.ptr);
}

// The text of the record of `directory`; nothing when there is none. Throws
// std::runtime_error when it is there but cannot be read.
std::optional<std::string> RecordText(const std::filesystem::path& directory) {
    const std::filesystem::path path = directory / kLeftOutRecordFile;
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, error) || !file) {
        throw std::runtime_error(DisplayName(path) + " cannot be read");
    }
    std::string text(kMaxLeftOutRecordBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        throw std::runtime_error(DisplayName(path) + " cannot be read");
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxLeftOutRecordBytes) {
        throw std::runtime_error(DisplayName(path) + " is larger than " +
                                 std::to_string(kMaxLeftOutRecordBytes) + " bytes");
    }
    return text;
}

}  // namespace

LeftOutRecord LeftOutRecord::Parse(std::string_view text, const Log& log) {
    LeftOutRecord record;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || (number == 1 && line == kHeader)) {
            continue;
        }
        if (std::optional<RecordedRate> rate = RecordedRateOf(line)) {
            record.rates_.insert(std::move(*rate));
        } else if (log) {
            log(std::string(kLeftOutRecordFile) + " line " + std::to_string(number) +
                " is not SOURCE,YYYY-MM-DD,CODE,RATE,WHOLE-DAY; passed over");
        }
    }
    return record;
}

LeftOutRecord LeftOutRecord::Load(const std::filesystem::path& directory, const Log& log) {
    try {
        const std::optional<std::string> text = RecordText(directory);
        return text ? Parse(*text, log) : LeftOutRecord{};
    } catch (const std::runtime_error& error) {
        if (log) {
            log(std::string(error.what()) + "; passed over");
        }
        return {};
    }
}

std::map<std::size_t, LeftOutRecord::DayFigures> LeftOutRecord::WholeDaysOf(
    const std::string& source, const std::string& day) const {
    std::map<std::size_t, DayFigures> days;
    for (auto rate = rates_.lower_bound(RecordedRate{source, day, {}, 0, 0});
         rate != rates_.end() && rate->source == source && rate->day == day; ++rate) {
        if (rate->wholeDay != 0) {
            days[rate->wholeDay].emplace(rate->currency, rate->rate);
        }
    }
    return days;
}

bool LeftOutRecord::Add(const std::vector<RecordedRate>& rates) {
    bool added = false;
    std::map<std::pair<std::string, std::string>, DayFigures> wholeDays;
    for (const RecordedRate& rate : rates) {
        if (rate.wholeDay == 0) {
            added = rates_.insert(rate).second || added;
        } else {
            wholeDays[{rate.source, rate.day}].emplace(rate.currency, rate.rate);
        }
    }
    for (const auto& [sourceAndDay, figures] : wholeDays) {
        const auto& [source, day] = sourceAndDay;
        const std::map<std::size_t, DayFigures> recorded = WholeDaysOf(source, day);
        if (std::any_of(recorded.begin(), recorded.end(),
                        [&figures](const auto& numbered) { return numbered.second == figures; })) {
            continue;
        }
        const std::size_t number = recorded.empty() ? 1 : recorded.rbegin()->first + 1;
        for (const auto& [currency, rate] : figures) {
            rates_.insert({source, day, currency, rate, number});
        }
        added = true;
    }
    return added;
}

std::string LeftOutRecord::Text() const {
    std::string text = std::string(kHeader) + "\n";
    for (const RecordedRate& rate : rates_) {
        text += rate.source + "," + rate.day + "," + rate.currency + "," + RateText(rate.rate) +
                "," + std::to_string(rate.wholeDay) + "\n";
    }
    return text;
}

void LeftOutRecord::TakeOutOf(const RatesSourceAdapter& source, RateHistory& history) const {
    const std::string prefix = source.SavedPrefix();
    const auto gives = [&history](const std::string& day, const std::string& currency,
                                  double rate) {
        const std::optional<DatedRate> given = history.RateOnOrBefore(currency, day, day);
        return given && given->date == day && given->rate == rate;
    };
    // Found on the file as read, then taken out, so that no taking out
    // hides a figure that a whole day is matched by.
    std::vector<std::pair<std::string, std::string>> takenOut;
    std::map<std::pair<std::string, std::size_t>, std::vector<const RecordedRate*>> wholeDays;
    for (auto rate = rates_.lower_bound(RecordedRate{prefix, {}, {}, 0, 0});
         rate != rates_.end() && rate->source == prefix; ++rate) {
        if (rate->wholeDay != 0) {
            wholeDays[{rate->day, rate->wholeDay}].push_back(&*rate);
        } else if (gives(rate->day, rate->currency, rate->rate)) {
            takenOut.emplace_back(rate->day, rate->currency);
        }
    }
    for (const auto& [dayAndNumber, rates] : wholeDays) {
        if (std::all_of(rates.begin(), rates.end(), [&gives](const RecordedRate* rate) {
                return gives(rate->day, rate->currency, rate->rate);
            })) {
            for (const RecordedRate* rate : rates) {
                takenOut.emplace_back(rate->day, rate->currency);
            }
        }
    }
    for (const auto& [day, currency] : takenOut) {
        history.Erase(day, currency);
    }
}

void RecordLeftOut(const std::filesystem::path& directory, const std::vector<RecordedRate>& rates) {
    const std::optional<std::string> text = RecordText(directory);
    LeftOutRecord record = text ? LeftOutRecord::Parse(*text, {}) : LeftOutRecord{};
    if (record.Add(rates)) {
        SaveFileDurably(directory, std::string(kLeftOutRecordFile), record.Text());
    }
}

}  // namespace rates
