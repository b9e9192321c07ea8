#include "tools/rates/sources/snapshots_source.h"

#include "tools/rates/sources/default_rates_files.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

constexpr RatesSourceFacts kSnapshotsFacts{
    .name = "snapshots",
    .publisher = "shipped aggregated market snapshots",
    .terms = "public domain (CC0 1.0)",
    .quoteCurrency = "",
    .firstDay = "2024-03-02",
    .defaultAddress = "",
    // They take no part in the cross-check.
    .official = false,
    .daysAheadAtMost = 1,
};

class SnapshotsSource : public RatesSourceAdapter {
  public:
    const RatesSourceFacts& Facts() const override { return kSnapshotsFacts; }

    void ReadFile(const std::filesystem::path& path, RateHistory& quoted) const override {
        LoadRatesFile(path, quoted);
    }
    void ReadBytes(std::string_view bytes, const std::string& name,
                   RateHistory& quoted) const override {
        LoadRatesBytes(bytes, name, quoted);
    }

    std::string SavedForm(std::string_view bytes) const override {
        return PackedOrNot(bytes, ".csv");
    }
    bool TakesSavedForm(std::string_view form) const override {
        return IsFormPackedOrNot(form, ".csv");
    }

    std::optional<std::string_view> ShippedFile() const override { return kShippedSnapshotsFile; }
};

}  // namespace

std::shared_ptr<const RatesSourceAdapter> MakeSnapshotsSource() {
    return std::make_shared<const SnapshotsSource>();
}

}  // namespace rates
