// The Central Bank of Uzbekistan's JSON reply, whole and cut short: its rates
// are sound, and the cut never gives a rate the whole reply does not.
#include <cstddef>
#include <cstdint>

#include "fuzz/rates/prefix_checks.h"
#include "tools/rates/sources/central_bank_of_uzbekistan_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::RequireCutSaysNoMore(rates::ReadCentralBankOfUzbekistanJson, data, size);
    return 0;
}
