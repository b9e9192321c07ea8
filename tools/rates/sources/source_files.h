// Reading the files of every rates source, as they are or packed with gzip.
// Each source's file is read into its rates as the source quotes them (the
// ECB and the snapshots: units per euro; Norges Bank: kroner per unit; the
// Bank of Russia: roubles per unit, the euro among them), and a source's
// quoted rates become units per euro through its own euro quote of the same
// day, so that two sources are never mixed in one step.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"

namespace rates {

// Reads a file of `source` into `quoted`; later files win for the same day
// and currency. Throws RatesFileError, naming the file.
void LoadSourceFile(RatesSource source, const std::filesystem::path& path, RateHistory& quoted);
// The same for a download held in memory; `name` is for messages.
void LoadSourceBytes(RatesSource source, std::string_view bytes, const std::string& name,
                     RateHistory& quoted);

// Units per euro from `quoted`: a day without the source's euro quote is
// left out. The ECB's and the snapshots' rates are that already.
RateHistory PerEuroOf(RatesSource source, const RateHistory& quoted);

}  // namespace rates
