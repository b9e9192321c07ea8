#include "tools/rates/sources/snapshots_source.h"

#include "tools/rates/sources/default_rates_files.h"
#include "tools/rates/sources/ecb_text_reader.h"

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

class SnapshotsSource : public OneFormSource {
  public:
    const RatesSourceFacts& Facts() const override { return kSnapshotsFacts; }

    std::string_view Form() const override { return ".csv"; }
    RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const override {
        return EcbTextReaderOf(quoted);
    }

    std::optional<std::string_view> ShippedFile() const override { return kShippedSnapshotsFile; }
};

}  // namespace

std::shared_ptr<const RatesSourceAdapter> MakeSnapshotsSource() {
    return std::make_shared<const SnapshotsSource>();
}

}  // namespace rates
