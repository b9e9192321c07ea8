// The reader of the ECB's rates files' text, of either form: its daily XML
// (ecb_xml_reader.h) or its history CSV (ecb_csv_reader.h). The shipped
// snapshots are of that CSV form.
#pragma once

#include "tools/rates/book/rate_history.h"
#include "tools/rates/sources/rates_file_text.h"

namespace rates {

// Reads one file's text into `history`: the XML form when its first
// character other than white space (after a byte-order mark) is '<', else
// the CSV form. A file without a dated rate is refused.
RatesTextReaderMaker EcbTextReaderOf(RateHistory& history);

}  // namespace rates
