// The rates files the service reads when no --rates is given: the file that
// ships with it, and the current ECB daily file when scripts/update-rates.sh
// has downloaded one (the newer of the two dates is then served).
#pragma once

#include <string>
#include <vector>

namespace rates {

std::vector<std::string> DefaultRatesFiles();

}  // namespace rates
