#include "tools/rates/sources/source_registry.h"

#include <set>
#include <stdexcept>

#include "tools/rates/sources/bank_of_russia_source.h"
#include "tools/rates/sources/central_bank_of_uzbekistan_source.h"
#include "tools/rates/sources/ecb_source.h"
#include "tools/rates/sources/monetary_authority_of_macao_source.h"
#include "tools/rates/sources/norges_bank_source.h"
#include "tools/rates/sources/snapshots_source.h"

namespace rates {

namespace {

// Throws when `value` was taken by another source already.
void TakeUnique(std::set<std::string>& taken, const std::string& value, std::string_view what) {
    if (!taken.insert(value).second) {
        throw std::invalid_argument("two sources share the " + std::string(what) + " " + value);
    }
}

}  // namespace

SourceRegistry::SourceRegistry(std::vector<RegistryRow> rows) {
    auto order = std::make_shared<SourceOrder>();
    bool pegsPlaced = false;
    std::set<std::string> names;
    std::set<std::string> prefixes;
    std::set<std::string> validators;
    for (RegistryRow& row : rows) {
        if (row.source == nullptr) {
            if (pegsPlaced) {
                throw std::invalid_argument("the pegs have two places");
            }
            CheckPegs(row.pegs);
            pegsPlaced = true;
            order->pegsPlace = sources_.size();
            order->pegs = std::move(row.pegs);
            continue;
        }
        const RatesSourceFacts& facts = row.source->Facts();
        TakeUnique(names, std::string(facts.name), "name");
        TakeUnique(prefixes, row.source->SavedPrefix(), "saved files' prefix");
        TakeUnique(validators, row.source->ValidatorsFileName(), "validators file");
        all_.push_back(RatesSource{sources_.size()});
        order->facts.push_back(facts);
        sources_.push_back(std::move(row.source));
    }
    if (sources_.empty()) {
        throw std::invalid_argument("no source");
    }
    if (!pegsPlaced) {
        order->pegsPlace = sources_.size();
    }
    order_ = std::move(order);
}

std::optional<RatesSource> SourceRegistry::Named(std::string_view name) const {
    for (const RatesSource source : all_) {
        if ((*this)[source].Facts().name == name) {
            return source;
        }
    }
    return std::nullopt;
}

std::string SourceRegistry::FetchedNames() const {
    std::vector<std::string_view> fetched;
    for (const RatesSource source : all_) {
        if ((*this)[source].Facts().official) {
            fetched.push_back((*this)[source].Facts().name);
        }
    }
    std::string names;
    for (std::size_t index = 0; index < fetched.size(); ++index) {
        names += index == 0 ? "" : index + 1 == fetched.size() ? " or " : ", ";
        names += fetched[index];
    }
    return names;
}

const std::shared_ptr<const SourceRegistry>& ServiceRegistry() {
    static const std::shared_ptr<const SourceRegistry> registry =
        std::make_shared<const SourceRegistry>(std::vector<RegistryRow>{
            RegistryRow::Source(MakeEcbSource()),
            RegistryRow::Pegs(StatedPegs()),
            RegistryRow::Source(MakeNorgesBankSource()),
            RegistryRow::Source(MakeBankOfRussiaSource()),
            RegistryRow::Source(MakeCentralBankOfUzbekistanSource()),
            RegistryRow::Source(MakeMonetaryAuthorityOfMacaoSource()),
            // Central banks added later go here, before the snapshots.
            RegistryRow::Source(MakeSnapshotsSource()),
        });
    return registry;
}

}  // namespace rates
