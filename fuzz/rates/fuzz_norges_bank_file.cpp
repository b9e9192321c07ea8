// Norges Bank's CSV (format=csvdata, or the semicolon form), packed with gzip or not, through
// LoadSourceBytes, and the rates taken turned into units per euro. A refusal is fine; a crash, a
// sanitizer report, another exception or an unsound rate, quoted or per euro, is a finding, and so
// is a rate that a cut of the text gives and the whole text does not, or the text read otherwise
// in two pieces than whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/norges_bank_reader.h"
#include "tools/rates/sources/rates_file.h"
#include "tools/rates/sources/source_files.h"

namespace {

using Reading = std::variant<std::vector<rates::DailyRates>, std::size_t>;

std::optional<rates::RateHistory> Read(std::string_view bytes) {
    rates::RateHistory quoted;
    try {
        rates::LoadSourceBytes(rates::RatesSource::NorgesBank, bytes, "input", quoted);
    } catch (const rates::RatesFileError&) {
        fuzzing::Require(quoted.Empty());
        return std::nullopt;
    }
    fuzzing::RequireSoundRates(quoted);
    fuzzing::RequireSoundRates(rates::PerEuroOf(rates::RatesSource::NorgesBank, quoted));
    return quoted;
}

// The reader's days, or the line it refused, of `text` in pieces cut at `cut`.
Reading ReadInPieces(std::string_view text, std::size_t cut) {
    rates::NorgesBankCsvReader reader;
    try {
        reader.Take(text.substr(0, cut));
        reader.Take(text.substr(cut));
        return reader.Finish();
    } catch (const rates::RatesFormatError& error) {
        return error.line;
    }
}

void RequireSameReadings(const Reading& a, const Reading& b) {
    fuzzing::Require(a.index() == b.index());
    if (const std::size_t* line = std::get_if<std::size_t>(&a)) {
        fuzzing::Require(*line == std::get<std::size_t>(b));
        return;
    }
    const std::vector<rates::DailyRates>& daysA = std::get<0>(a);
    const std::vector<rates::DailyRates>& daysB = std::get<0>(b);
    fuzzing::Require(daysA.size() == daysB.size());
    for (std::size_t day = 0; day < daysA.size(); ++day) {
        fuzzing::Require(daysA[day].date == daysB[day].date &&
                         daysA[day].perEuro == daysB[day].perEuro);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<rates::RateHistory> whole = Read(bytes);
    const std::optional<std::string> text = fuzzing::TextOf(bytes);
    if (!text) {
        return 0;
    }
    const Reading inOne = ReadInPieces(*text, 0);
    for (const std::size_t cut : fuzzing::CutsOf(text->size())) {
        if (whole) {
            if (const std::optional<rates::RateHistory> part = Read(text->substr(0, cut))) {
                fuzzing::RequireWithin(*part, *whole);
                fuzzing::RequireWithin(rates::PerEuroOf(rates::RatesSource::NorgesBank, *part),
                                       rates::PerEuroOf(rates::RatesSource::NorgesBank, *whole));
            }
        }
        RequireSameReadings(ReadInPieces(*text, cut), inOne);
    }
    return 0;
}
