// The sources of the service and their order, in one list: for each
// currency and day the first row that has a rate gives it. The service's
// own list (ServiceRegistry) is the ECB, the stated pegs, Norges Bank, the
// Bank of Russia, the Central Bank of Uzbekistan, the Monetary Authority of
// Macao, then the shipped snapshots for what no central bank has;
// a keeper or a loading may be given another.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/currency_pegs.h"
#include "tools/rates/book/rate_sources.h"
#include "tools/rates/sources/rates_source.h"

namespace rates {

// A row of the registry: a source, or the pegs at their place.
struct RegistryRow {
    std::shared_ptr<const RatesSourceAdapter> source;
    std::vector<CurrencyPeg> pegs;

    static RegistryRow Source(std::shared_ptr<const RatesSourceAdapter> source) {
        return {std::move(source), {}};
    }
    static RegistryRow Pegs(std::vector<CurrencyPeg> pegs) { return {nullptr, std::move(pegs)}; }
};

class SourceRegistry {
  public:
    // The rows in their order. Throws std::invalid_argument for no source,
    // two rows of pegs, pegs that CheckPegs refuses, or two sources that
    // share a name, a saved files' prefix or a validators file. The first
    // source is the one of the rates files given on the command line (or
    // shipped): it must read files of the ECB's forms.
    explicit SourceRegistry(std::vector<RegistryRow> rows);

    std::size_t Count() const { return sources_.size(); }
    const RatesSourceAdapter& operator[](RatesSource source) const {
        return *sources_[source.index];
    }
    // Each source, in order.
    const std::vector<RatesSource>& All() const { return all_; }
    // The source of `name`, when there is one.
    std::optional<RatesSource> Named(std::string_view name) const;
    // "ecb, norges-bank or bank-of-russia": the sources that are fetched.
    std::string FetchedNames() const;

    // The order for the book: facts, the pegs and their place.
    const std::shared_ptr<const SourceOrder>& Order() const { return order_; }
    // No rates yet, in this order.
    SourceHistories NoHistories() const { return SourceHistories(order_); }

  private:
    std::vector<std::shared_ptr<const RatesSourceAdapter>> sources_;
    std::vector<RatesSource> all_;
    std::shared_ptr<const SourceOrder> order_;
};

// The service's own sources.
const std::shared_ptr<const SourceRegistry>& ServiceRegistry();

}  // namespace rates
