// The codes of the tool's catalogue (conversion/currency_catalogue.h), the
// 24 currencies a user can pick, as the service names them.
#pragma once

#include <set>
#include <string>

namespace rates {

using CodeSet = std::set<std::string, std::less<>>;

// EUR among them.
const CodeSet& CatalogueCodes();

}  // namespace rates
