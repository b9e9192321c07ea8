// Reads the ECB's XML form of the euro reference rates: the daily file
// (eurofxref-daily.xml), and equally the history files of the same shape,
// a gesmes:Envelope holding <Cube time='YYYY-MM-DD'> elements, each with
// <Cube currency='XXX' rate='N.NNNN'/> children.
#pragma once

#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"

namespace rates {

// Every dated Cube of the document, in document order. Throws
// RatesFormatError for a document that is not well formed, a DOCTYPE or
// CDATA section, a rate outside a dated Cube, a bad date, code or rate, and
// a date or a currency of one date given twice.
std::vector<DailyRates> ReadEcbXml(std::string_view text);

}  // namespace rates
