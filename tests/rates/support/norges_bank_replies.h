// Test support: replies of several days in Norges Bank's CSV form, made of
// the one-day fixture of 2026-05-28 (tests/rates/fixtures/PROVENANCE.md),
// and the fault of scale that the cross-check must catch in them.
#pragma once

#include <string>
#include <vector>

#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/replaced_all.h"

namespace rates::testing_support {

// The fixture's rows once for each of `days` (YYYY-MM-DD), dated that day,
// under the fixture's one header line.
inline std::string NorgesBankReplyOfDays(const std::vector<std::string>& days) {
    const std::string day = FixtureText("norges-bank-2026-05-28.csv");
    const std::string head = day.substr(0, day.find('\n') + 1);
    const std::string rows = day.substr(head.size());
    std::string reply = head;
    for (const std::string& each : days) {
        reply += ReplacedAll(rows, "2026-05-28", each);
    }
    return reply;
}

// `reply` with the euro row of 2026-05-28 100 times too high, which makes
// that whole day 100 times off.
inline std::string WithEuroRowOf20260528Off(std::string reply) {
    reply.replace(reply.find("2026-05-28,10.7940"), 18, "2026-05-28,1079.40");
    return reply;
}

}  // namespace rates::testing_support
