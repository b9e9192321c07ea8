// The aggregated market snapshots shipped with the service
// (data/currency-snapshots.csv.gz, in the ECB's CSV form, units per euro):
// never fetched, and only for what no central bank has near the day.
#pragma once

#include <memory>

#include "tools/rates/sources/rates_source.h"

namespace rates {

std::shared_ptr<const RatesSourceAdapter> MakeSnapshotsSource();

}  // namespace rates
