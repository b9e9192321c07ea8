#include "tools/rates/rate_history.h"

#include <fstream>

#include "tools/rates/ecb_csv_reader.h"
#include "tools/rates/ecb_xml_reader.h"

namespace rates {

void RateHistory::Add(const std::vector<DailyRates>& days) {
    for (const DailyRates& day : days) {
        PerEuroRates& rates = byDate_[day.date];
        for (const auto& [code, rate] : day.perEuro) {
            rates[code] = rate;
            codes_.insert(code);
        }
    }
}

const std::string& RateHistory::NewestDate() const {
    return byDate_.rbegin()->first;
}

const PerEuroRates* RateHistory::RatesOn(const std::string& date) const {
    const auto found = byDate_.find(date);
    return found == byDate_.end() ? nullptr : &found->second;
}

std::vector<DailyRates> ReadRatesText(const std::string& text) {
    size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    first = text.find_first_not_of(" \t\r\n", first);
    const bool xml = first != std::string::npos && text[first] == '<';
    return xml ? ReadEcbXml(text) : ReadEcbCsv(text);
}

void LoadRatesFile(const std::string& path, RateHistory& history) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw RatesFileError(path + ": cannot be opened");
    }
    std::string text;
    char buffer[64 * 1024];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (text.size() > kMaxRatesFileBytes) {
            throw RatesFileError(path + ": larger than " +
                                 std::to_string(kMaxRatesFileBytes / (1024 * 1024)) + " MB");
        }
    }
    if (file.bad()) {
        throw RatesFileError(path + ": cannot be read");
    }
    try {
        const std::vector<DailyRates> days = ReadRatesText(text);
        if (days.empty()) {
            throw RatesFormatError(0, "no dated rates in the file");
        }
        history.Add(days);
    } catch (const RatesFormatError& error) {
        throw RatesFileError(path + ": " + error.what());
    }
}

}  // namespace rates
