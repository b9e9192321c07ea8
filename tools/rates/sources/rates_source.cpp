#include "tools/rates/sources/rates_source.h"

#include "tools/rates/sources/gunzip.h"
#include "tools/rates/sources/source_files.h"

namespace rates {

RateHistory RatesSourceAdapter::PerEuro(const RateHistory& quoted) const {
    return PerEuroOf(Facts(), quoted);
}

std::string RatesSourceAdapter::SavedPrefix() const {
    return std::string(Facts().name) + "-";
}

std::string RatesSourceAdapter::ValidatorsFileName() const {
    return std::string(Facts().name) + "-validators.txt";
}

std::string RatesSourceAdapter::DailyAddress(const std::string& address, const std::string&) const {
    return address;
}

std::vector<std::string> RatesSourceAdapter::HistorySeries() const {
    return {};
}

int RatesSourceAdapter::MaxPieceDays() const {
    return kYearPieceDays;
}

std::string RatesSourceAdapter::PieceAddress(const std::string& address, const std::string&,
                                             const std::string&, const std::string&) const {
    return address;
}

std::vector<std::string> RatesSourceAdapter::RequestHeaders() const {
    return {};
}

std::optional<std::string_view> RatesSourceAdapter::ShippedFile() const {
    return std::nullopt;
}

std::string PackedOrNot(std::string_view bytes, std::string_view form) {
    return std::string(form) + (IsGzip(bytes.substr(0, 2)) ? ".gz" : "");
}

bool IsFormPackedOrNot(std::string_view saved, std::string_view form) {
    return saved.starts_with(form) &&
           (saved.size() == form.size() || saved.substr(form.size()) == ".gz");
}

std::string WithQuery(const std::string& address, const std::string& query) {
    return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

void TextReaderSource::ReadFile(const std::filesystem::path& path, RateHistory& quoted) const {
    ReadRatesFileText(path, TextReaderOf(quoted));
}

void TextReaderSource::ReadBytes(std::string_view bytes, const std::string& name,
                                 RateHistory& quoted) const {
    ReadRatesBytesText(bytes, name, TextReaderOf(quoted));
}

std::string OneFormSource::SavedForm(std::string_view bytes) const {
    return PackedOrNot(bytes, Form());
}

bool OneFormSource::TakesSavedForm(std::string_view form) const {
    return IsFormPackedOrNot(form, Form());
}

}  // namespace rates
