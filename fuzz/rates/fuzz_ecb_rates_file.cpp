// The ECB's rates files as a download gives them: its daily XML and its
// history CSV (and the shipped snapshots, which are of that form), packed
// with gzip or not, through LoadRatesBytes. A refusal is fine; a crash, a
// sanitizer report, another exception or an unsound rate taken is a finding,
// and so is a rate that a cut of the text gives and the whole text does not,
// or a CSV read otherwise in two pieces than whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/ecb_csv_reader.h"
#include "tools/rates/sources/rates_file.h"

namespace {

std::optional<rates::RateHistory> Read(std::string_view bytes) {
    rates::RateHistory history;
    try {
        rates::LoadRatesBytes(bytes, "input", history);
    } catch (const rates::RatesFileError&) {
        fuzzing::Require(history.Empty());
        return std::nullopt;
    }
    fuzzing::Require(!history.Empty());
    fuzzing::RequireSoundRates(history);
    return history;
}

// The CSV reader's table, or the line it refused, of `text` in pieces cut at `cut`.
std::variant<rates::RatesTable, std::size_t> ReadCsvInPieces(std::string_view text,
                                                             std::size_t cut) {
    rates::EcbCsvReader reader;
    try {
        reader.Take(text.substr(0, cut));
        reader.Take(text.substr(cut));
        return reader.Finish();
    } catch (const rates::RatesFormatError& error) {
        return error.line;
    }
}

void RequireSameTables(const std::variant<rates::RatesTable, std::size_t>& a,
                       const std::variant<rates::RatesTable, std::size_t>& b) {
    fuzzing::Require(a.index() == b.index());
    if (const std::size_t* line = std::get_if<std::size_t>(&a)) {
        fuzzing::Require(*line == std::get<std::size_t>(b));
        return;
    }
    const rates::RatesTable& tableA = std::get<rates::RatesTable>(a);
    const rates::RatesTable& tableB = std::get<rates::RatesTable>(b);
    fuzzing::Require(tableA.Codes() == tableB.Codes() && tableA.DayCount() == tableB.DayCount());
    for (std::size_t day = 0; day < tableA.DayCount(); ++day) {
        fuzzing::Require(tableA.Date(day) == tableB.Date(day) &&
                         tableA.RatesOf(day) == tableB.RatesOf(day));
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
    const std::variant<rates::RatesTable, std::size_t> csvWhole = ReadCsvInPieces(*text, 0);
    for (const std::size_t cut : fuzzing::CutsOf(text->size())) {
        if (whole) {
            if (const std::optional<rates::RateHistory> part = Read(text->substr(0, cut))) {
                fuzzing::RequireWithin(*part, *whole);
            }
        }
        RequireSameTables(ReadCsvInPieces(*text, cut), csvWhole);
    }
    return 0;
}
