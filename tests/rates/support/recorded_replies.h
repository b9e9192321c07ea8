// Test support: a recorded reply of each official source of the service
// (tests/rates/fixtures/PROVENANCE.md says where each is from), and a copy
// of each moved to another day.
#pragma once

#include <string>
#include <vector>

#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/replaced_all.h"
#include "tests/rates/support/service_sources.h"

namespace rates::testing_support {

struct RecordedReply {
    rates::RatesSource source;
    std::string fixture;
    // Its newest day as the reply writes it.
    std::string newestDay;
};

inline std::vector<RecordedReply> RecordedReplies() {
    return {
        {Ecb(), "eurofxref-2026-02-20.xml", "2026-02-20"},
        {NorgesBank(), "norges-bank-2026-03-16-to-24.csv", "2026-03-24"},
        {BankOfRussia(), "bank-of-russia-daily-2026-04-25.xml", "25.04.2026"},
        {CentralBankOfUzbekistan(), "central-bank-of-uzbekistan-2026-04-01.json", "01.04.2026"},
        {MonetaryAuthorityOfMacao(), "monetary-authority-of-macao-2026-05-18-to-22.json",
         "2026-05-22"},
    };
}

// The replies are of days weeks apart, further than a rate answers for:
// the reply with its newest day made `isoDay` (YYYY-MM-DD), written in the
// reply's own form.
inline std::string ReplyMovedTo(const RecordedReply& reply, const std::string& isoDay) {
    const bool dotted = reply.newestDay.find('.') != std::string::npos;
    const std::string day =
        dotted ? isoDay.substr(8, 2) + "." + isoDay.substr(5, 2) + "." + isoDay.substr(0, 4)
               : isoDay;
    return ReplacedAll(FixtureText(reply.fixture), reply.newestDay, day);
}

}  // namespace rates::testing_support
