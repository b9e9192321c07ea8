// Test support: the service's own sources by name, as the tests name them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/sources/source_registry.h"

namespace rates::testing_support {

inline rates::RatesSource ServiceSource(std::string_view name) {
    return ServiceRegistry()->Named(name).value();
}
inline rates::RatesSource Ecb() {
    return ServiceSource("ecb");
}
inline rates::RatesSource NorgesBank() {
    return ServiceSource("norges-bank");
}
inline rates::RatesSource BankOfRussia() {
    return ServiceSource("bank-of-russia");
}
inline rates::RatesSource CentralBankOfUzbekistan() {
    return ServiceSource("central-bank-of-uzbekistan");
}
inline rates::RatesSource MonetaryAuthorityOfMacao() {
    return ServiceSource("monetary-authority-of-macao");
}
inline rates::RatesSource Snapshots() {
    return ServiceSource("snapshots");
}
inline const RatesSourceAdapter& AdapterOf(rates::RatesSource source) {
    return (*ServiceRegistry())[source];
}
inline const RatesSourceFacts& FactsOf(rates::RatesSource source) {
    return AdapterOf(source).Facts();
}
// A file of `source` read by its reader, as RatesSourceAdapter::ReadFile.
inline void LoadSourceFile(rates::RatesSource source, const std::filesystem::path& path,
                           RateHistory& quoted) {
    AdapterOf(source).ReadFile(path, quoted);
}
inline void LoadSourceBytes(rates::RatesSource source, std::string_view bytes,
                            const std::string& name, RateHistory& quoted) {
    AdapterOf(source).ReadBytes(bytes, name, quoted);
}
inline RateHistory PerEuroOf(rates::RatesSource source, const RateHistory& quoted) {
    return AdapterOf(source).PerEuro(quoted);
}
// The data directory's files of a source of the service, the ECB's unless
// another is named.
inline std::vector<SavedFile> SavedFilesOf(const std::filesystem::path& directory,
                                           rates::RatesSource source = Ecb()) {
    return rates::SavedFilesOf(directory, AdapterOf(source));
}
inline std::vector<std::filesystem::path> SavedRatesFiles(const std::filesystem::path& directory,
                                                          rates::RatesSource source = Ecb()) {
    return rates::SavedRatesFiles(directory, AdapterOf(source));
}
inline std::string SavedRatesName(std::string_view bytes, const std::string& date,
                                  rates::RatesSource source = Ecb()) {
    return rates::SavedRatesName(bytes, date, AdapterOf(source));
}
inline std::string SavedPieceName(std::string_view bytes, rates::RatesSource source,
                                  const std::string& series, const std::string& from,
                                  const std::string& to) {
    return rates::SavedPieceName(bytes, AdapterOf(source), series, from, to);
}
inline std::filesystem::path SaveRatesFile(const std::filesystem::path& directory,
                                           std::string_view bytes, const std::string& date,
                                           rates::RatesSource source = Ecb()) {
    return rates::SaveRatesFile(directory, bytes, date, AdapterOf(source));
}
inline std::filesystem::path SavePieceFile(const std::filesystem::path& directory,
                                           std::string_view bytes, rates::RatesSource source,
                                           const std::string& series, const std::string& from,
                                           const std::string& to) {
    return rates::SavePieceFile(directory, bytes, AdapterOf(source), series, from, to);
}
inline std::string ValidatorsFileName(rates::RatesSource source = Ecb()) {
    return AdapterOf(source).ValidatorsFileName();
}
inline void SaveValidators(const std::filesystem::path& directory, const SavedValidators& saved,
                           rates::RatesSource source = Ecb()) {
    rates::SaveValidators(directory, saved, AdapterOf(source));
}
inline std::optional<SavedValidators> LoadValidators(const std::filesystem::path& directory,
                                                     rates::RatesSource source = Ecb()) {
    return rates::LoadValidators(directory, AdapterOf(source));
}
// No rates yet, in the service's order.
inline SourceHistories NoHistories() {
    return ServiceRegistry()->NoHistories();
}
// A source's history of `days`, shared as SourceHistories holds it.
inline std::shared_ptr<const RateHistory> HistoryOf(const std::vector<DailyRates>& days) {
    auto history = std::make_shared<RateHistory>();
    history->Add(days);
    return history;
}

}  // namespace rates::testing_support
