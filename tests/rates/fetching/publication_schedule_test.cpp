// The looks a source gets by its publication facts, over simulated weeks:
// a new day is looked at within five minutes of its coming, at most some
// forty times on a publication day, slowly on the days between, and across
// the changes of summer time.
#include "tools/rates/fetching/publication_schedule.h"

#include "tests/rates/support/service_sources.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rates {
namespace {

using namespace std::chrono;

// The service's sources' own facts.
const PublicationFacts kEcbPublication =
    *testing_support::FactsOf(testing_support::Ecb()).publishes;
const PublicationFacts kNorgesBankPublication =
    *testing_support::FactsOf(testing_support::NorgesBank()).publishes;
const PublicationFacts kBankOfRussiaPublication =
    *testing_support::FactsOf(testing_support::BankOfRussia()).publishes;
const PublicationFacts kCentralBankOfUzbekistanPublication =
    *testing_support::FactsOf(testing_support::CentralBankOfUzbekistan()).publishes;
const PublicationFacts kMonetaryAuthorityOfMacaoPublication =
    *testing_support::FactsOf(testing_support::MonetaryAuthorityOfMacao()).publishes;

constexpr PublicationFacts kEveryDayAtHalfPastTwo{hours(1), DaylightSaving::European,
                                                  hours(2) + minutes(30), 0b1111111,
                                                  CarriedDay::PublicationDay};

sys_seconds Utc(year_month_day day, hours hour, minutes minute = minutes(0)) {
    return sys_days(day) + hour + minute;
}

TEST(PublicationScheduleTest, LocalTimesFollowTheOffsetAndEuropeanSummerTime) {
    // The changes of 2026: 29 March and 25 October, each at 01:00 UTC.
    struct OffsetCase {
        sys_seconds when;
        minutes offset;
    };
    const OffsetCase offsets[] = {
        {Utc(2026y / March / 29, hours(0), minutes(59)), hours(1)},
        {Utc(2026y / March / 29, hours(1)), hours(2)},
        {Utc(2026y / October / 25, hours(0), minutes(59)), hours(2)},
        {Utc(2026y / October / 25, hours(1)), hours(1)},
        {Utc(2026y / January / 15, hours(12)), hours(1)},
        {Utc(2026y / July / 15, hours(12)), hours(2)},
    };
    for (const OffsetCase& c : offsets) {
        SCOPED_TRACE(DateOf(c.when));
        EXPECT_EQ(UtcOffsetAt(kEcbPublication, c.when), c.offset);
        EXPECT_EQ(UtcOffsetAt(kBankOfRussiaPublication, c.when), hours(3));
    }
    struct PublicationCase {
        const char* name;
        const PublicationFacts& facts;
        year_month_day day;
        sys_seconds utc;
    };
    const PublicationCase publications[] = {
        {"ECB, Friday before summer", kEcbPublication, 2026y / March / 27,
         Utc(2026y / March / 27, hours(15))},
        {"ECB, Monday in summer", kEcbPublication, 2026y / March / 30,
         Utc(2026y / March / 30, hours(14))},
        {"Norges Bank, Friday before winter", kNorgesBankPublication, 2026y / October / 23,
         Utc(2026y / October / 23, hours(14))},
        {"Norges Bank, Monday in winter", kNorgesBankPublication, 2026y / October / 26,
         Utc(2026y / October / 26, hours(15))},
        {"Bank of Russia, winter", kBankOfRussiaPublication, 2026y / January / 15,
         Utc(2026y / January / 15, hours(12), minutes(30))},
        {"Bank of Russia, summer", kBankOfRussiaPublication, 2026y / July / 15,
         Utc(2026y / July / 15, hours(12), minutes(30))},
        {"Central Bank of Uzbekistan, summer", kCentralBankOfUzbekistanPublication,
         2026y / July / 15, Utc(2026y / July / 15, hours(11))},
        {"Monetary Authority of Macao, winter", kMonetaryAuthorityOfMacaoPublication,
         2026y / January / 15, Utc(2026y / January / 15, hours(9))},
        // 02:30 is skipped in spring: taken as the hour after, 03:30 CEST.
        {"the skipped hour", kEveryDayAtHalfPastTwo, 2026y / March / 29,
         Utc(2026y / March / 29, hours(1), minutes(30))},
        // 02:30 comes twice in autumn: the first time, CEST.
        {"the hour twice", kEveryDayAtHalfPastTwo, 2026y / October / 25,
         Utc(2026y / October / 25, hours(0), minutes(30))},
        {"the day after spring", kEveryDayAtHalfPastTwo, 2026y / March / 30,
         Utc(2026y / March / 30, hours(0), minutes(30))},
    };
    for (const PublicationCase& c : publications) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PublicationOn(c.facts, sys_days(c.day)), c.utc);
    }
}

// One publication of a simulated week: its local day, how long after the
// publication time its file comes (none: never, a holiday; negative:
// early) and the day that file is dated.
struct Published {
    year_month_day day;
    std::optional<minutes> late;
    year_month_day dated;
};

struct Week {
    const char* name;
    PublicationFacts facts;
    // The newest day held before the week.
    year_month_day heldBefore;
    std::vector<Published> published;
    // The local days simulated, from the first's midnight to the last's end.
    year_month_day from;
    year_month_day to;
};

struct Simulated {
    std::vector<system_clock::time_point> looks;
    // The look that first held each file that came, by the file's day.
    std::map<std::string, system_clock::time_point> firstHeld;
};

// Looks at the source whenever the schedule says, the first time at the
// week's start, each look taking what has come by then.
Simulated Simulate(const Week& week) {
    const auto localMidnight = [&](year_month_day day) {
        const sys_seconds standard = sys_days(day) - week.facts.utcOffset;
        return standard - (UtcOffsetAt(week.facts, standard) - week.facts.utcOffset);
    };
    const system_clock::time_point end = localMidnight(sys_days(week.to) + days(1));
    Simulated simulated;
    std::string held = DateOf(sys_days(week.heldBefore));
    for (system_clock::time_point now = localMidnight(week.from); now < end;
         now = NextLook(week.facts, now, held)) {
        simulated.looks.push_back(now);
        for (const Published& each : week.published) {
            const std::string dated = DateOf(sys_days(each.dated));
            if (each.late && PublicationOn(week.facts, sys_days(each.day)) + *each.late <= now &&
                dated > held) {
                held = dated;
                simulated.firstHeld.emplace(dated, now);
            }
        }
    }
    return simulated;
}

// The looks within the local day `day`.
int LooksOn(const Simulated& simulated, const PublicationFacts& facts, year_month_day day) {
    int count = 0;
    for (const system_clock::time_point look : simulated.looks) {
        if (floor<days>(look + UtcOffsetAt(facts, look)) == sys_days(day)) {
            ++count;
        }
    }
    return count;
}

TEST(PublicationScheduleTest, ANewDayIsLookedAtWithinFiveMinutesAndFewTimesADay) {
    const auto onTime = [](year_month_day day) { return Published{day, minutes(0), day}; };
    const auto late = [](year_month_day day, minutes by) { return Published{day, by, day}; };
    const auto never = [](year_month_day day) { return Published{day, std::nullopt, day}; };
    const auto forLater = [](year_month_day day, minutes by, year_month_day dated) {
        return Published{day, by, dated};
    };
    const auto russian = [&forLater](year_month_day day, year_month_day dated) {
        return forLater(day, minutes(4), dated);
    };
    const Week weeks[] = {
        {"ECB: 2 and 30 minutes late, a holiday, 45 minutes early",
         kEcbPublication,
         2026y / January / 9,
         {late(2026y / January / 12, minutes(2)), late(2026y / January / 13, minutes(30)),
          never(2026y / January / 14), late(2026y / January / 15, minutes(-45)),
          onTime(2026y / January / 16), onTime(2026y / January / 19)},
         2026y / January / 12,
         2026y / January / 19},
        {"Norges Bank over the change to summer time",
         kNorgesBankPublication,
         2026y / March / 26,
         {late(2026y / March / 27, minutes(1)), late(2026y / March / 30, minutes(7)),
          onTime(2026y / March / 31)},
         2026y / March / 27,
         2026y / March / 31},
        {"ECB over the change to winter time",
         kEcbPublication,
         2026y / October / 22,
         {late(2026y / October / 23, minutes(3)), late(2026y / October / 26, minutes(3)),
          late(2026y / October / 27, minutes(89))},
         2026y / October / 23,
         2026y / October / 27},
        {"Bank of Russia: for the next day, Friday's for Saturday",
         kBankOfRussiaPublication,
         2026y / June / 2,
         {russian(2026y / June / 2, 2026y / June / 3), russian(2026y / June / 3, 2026y / June / 4),
          russian(2026y / June / 4, 2026y / June / 5), russian(2026y / June / 5, 2026y / June / 6),
          russian(2026y / June / 8, 2026y / June / 9)},
         2026y / June / 2,
         2026y / June / 8},
        {"Central Bank of Uzbekistan: for the next day, late by 1 to 40 minutes",
         kCentralBankOfUzbekistanPublication,
         2026y / June / 2,
         {forLater(2026y / June / 2, minutes(1), 2026y / June / 3),
          forLater(2026y / June / 3, minutes(40), 2026y / June / 4),
          forLater(2026y / June / 4, minutes(0), 2026y / June / 5),
          forLater(2026y / June / 5, minutes(12), 2026y / June / 6),
          forLater(2026y / June / 8, minutes(3), 2026y / June / 9)},
         2026y / June / 2,
         2026y / June / 8},
        {"Monetary Authority of Macao: on time, 10 minutes late, a holiday, an hour early",
         kMonetaryAuthorityOfMacaoPublication,
         2026y / December / 4,
         {onTime(2026y / December / 7), late(2026y / December / 8, minutes(10)),
          never(2026y / December / 9), late(2026y / December / 10, minutes(-60)),
          onTime(2026y / December / 11)},
         2026y / December / 7,
         2026y / December / 11},
        {"a clock of summer time changes on a publication day",
         kEveryDayAtHalfPastTwo,
         2026y / March / 27,
         {late(2026y / March / 28, minutes(1)), late(2026y / March / 29, minutes(1)),
          late(2026y / March / 30, minutes(1))},
         2026y / March / 28,
         2026y / March / 30},
    };
    for (const Week& week : weeks) {
        SCOPED_TRACE(week.name);
        const Simulated simulated = Simulate(week);
        for (const Published& each : week.published) {
            const std::string dated = DateOf(sys_days(each.dated));
            SCOPED_TRACE(dated);
            EXPECT_LE(LooksOn(simulated, week.facts, each.day), 40);
            if (!each.late) {
                EXPECT_FALSE(simulated.firstHeld.contains(dated));
                continue;
            }
            ASSERT_TRUE(simulated.firstHeld.contains(dated));
            const sys_seconds due = PublicationOn(week.facts, sys_days(each.day));
            const system_clock::time_point came = due + *each.late;
            const system_clock::time_point held = simulated.firstHeld.at(dated);
            if (*each.late < minutes(0)) {
                // Early: found by a slow look, by the publication time at the latest.
                EXPECT_LE(held, due);
            } else {
                EXPECT_LE(held - came, minutes(5));
            }
        }
    }
}

TEST(PublicationScheduleTest, DaysBetweenAndAfterTheFileGetOnlySlowLooks) {
    Week week{"ECB",
              kEcbPublication,
              2026y / January / 9,
              {Published{2026y / January / 12, minutes(-45), 2026y / January / 12},
               Published{2026y / January / 13, minutes(0), 2026y / January / 13},
               Published{2026y / January / 14, std::nullopt, 2026y / January / 14}},
              2026y / January / 10,
              2026y / January / 15};
    const Simulated simulated = Simulate(week);
    // The weekend: a look every three hours.
    EXPECT_LE(LooksOn(simulated, kEcbPublication, 2026y / January / 10), 8);
    EXPECT_LE(LooksOn(simulated, kEcbPublication, 2026y / January / 11), 8);
    // Early: the slow looks and the one at the publication time, which
    // finds it; no fast looks.
    EXPECT_LE(LooksOn(simulated, kEcbPublication, 2026y / January / 12), 9);
    // On time: the look at the publication time finds it.
    EXPECT_LE(LooksOn(simulated, kEcbPublication, 2026y / January / 13), 9);
    // A holiday: the fast looks run out after 90 minutes.
    EXPECT_GE(LooksOn(simulated, kEcbPublication, 2026y / January / 14), 30);

    // Before long holidays the Bank of Russia dates a file days ahead: the
    // publications it already covers get no fast looks.
    week = {"Bank of Russia",
            kBankOfRussiaPublication,
            2026y / January / 8,
            {Published{2026y / January / 9, minutes(2), 2026y / January / 14},
             Published{2026y / January / 14, minutes(2), 2026y / January / 15}},
            2026y / January / 12,
            2026y / January / 14};
    const Simulated ahead = Simulate(week);
    EXPECT_LE(LooksOn(ahead, kBankOfRussiaPublication, 2026y / January / 12), 8);
    EXPECT_LE(LooksOn(ahead, kBankOfRussiaPublication, 2026y / January / 13), 8);
    EXPECT_LE(
        ahead.firstHeld.at("2026-01-15") -
            (PublicationOn(kBankOfRussiaPublication, sys_days(2026y / January / 14)) + minutes(2)),
        minutes(5));
}

TEST(PublicationScheduleTest, AFailedLookIsRetriedByTheBackoffNeverLaterThanTheSchedule) {
    // ECB in winter: 16:00 CET is 15:00 UTC.
    struct Case {
        const char* name;
        sys_seconds now;
        const char* held;
        milliseconds retryAfter;
        sys_seconds next;
    };
    const Case cases[] = {
        {"fast looks, a short backoff", Utc(2026y / January / 13, hours(15), minutes(3)),
         "2026-01-12", seconds(30), Utc(2026y / January / 13, hours(15), minutes(3)) + seconds(30)},
        {"fast looks, a long backoff", Utc(2026y / January / 13, hours(15), minutes(3)),
         "2026-01-12", minutes(16), Utc(2026y / January / 13, hours(15), minutes(6))},
        {"slow looks, a short backoff", Utc(2026y / January / 13, hours(3)), "2026-01-12",
         seconds(60), Utc(2026y / January / 13, hours(3), minutes(1))},
        {"before the publication, a long backoff", Utc(2026y / January / 13, hours(14)),
         "2026-01-12", hours(1) + minutes(4), Utc(2026y / January / 13, hours(15))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextLook(kEcbPublication, c.now, c.held, c.retryAfter), c.next);
    }
}

}  // namespace
}  // namespace rates
