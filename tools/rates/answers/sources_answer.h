// /sources: what each source is and how it stands, as JSON.
#pragma once

#include <string_view>

#include "tools/rates/answers/http_answer.h"
#include "tools/rates/book/served_rates.h"

namespace rates {

inline constexpr std::string_view kSourcesPath = "/sources";

// {"sources":[...]}: each source in the order in which the book asks them,
// with its name, publisher and terms of use, the codes it gave on its
// newest day (sorted), that day, its last failure and the last of its
// rates that the cross-check left out (null for none of each). The fixed
// pegs are no source of their own: a pegged rate comes from its anchor's.
HttpAnswer AnswerSources(const ServedRates& served);

}  // namespace rates
