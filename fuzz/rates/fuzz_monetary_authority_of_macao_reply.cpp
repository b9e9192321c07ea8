// The Monetary Authority of Macao's JSON reply, whole and cut short: its
// rates are sound, and the cut never gives a rate the whole reply does not.
#include <cstddef>
#include <cstdint>

#include "fuzz/rates/prefix_checks.h"
#include "tools/rates/sources/monetary_authority_of_macao_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::RequireCutSaysNoMore(rates::ReadMonetaryAuthorityOfMacaoJson, data, size);
    return 0;
}
