// Saving in the data directory when it will not take a file: a save that
// fails at any step leaves neither a partial file nor a changed old one; a
// day or piece of history taken while the directory is full or read-only is
// served, named in /healthz as not saved, saved from memory as soon as the
// directory takes writes again (a 304 meanwhile changes nothing), and only
// then counted held; a file with rates left out only after the record of
// them. A day later than its source can have published by the
// keeper's clock is refused and blocks no later real day.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/norges_bank_replies.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/fetching/left_out_record.h"
#include "tools/rates/fetching/saved_rates.h"

namespace rates {
namespace {

using testing_support::FixtureText;
using testing_support::LoopbackServer;
using namespace keeper_testing;

// A fault at one step of every save of this process while it lives.
class DiskFault {
  public:
    DiskFault(DurableStep step, std::string why) {
        SetDurableFault([step, why](DurableStep at, const std::filesystem::path&) {
            return at == step ? std::optional<std::string>(why) : std::nullopt;
        });
    }
    ~DiskFault() { End(); }
    DiskFault(const DiskFault&) = delete;
    DiskFault& operator=(const DiskFault&) = delete;
    // The disk takes writes again.
    void End() { SetDurableFault({}); }
};

bool AnyPartial(const ScratchDirectory& directory) {
    const std::vector<std::string> names = directory.FileNames();
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.ends_with(kPartialSuffix); });
}

// Whether the health check's body comes to hold `text` (or, with `holds`
// false, to lack it) within the patience.
bool WaitForHealth(int port, const std::string& text, bool holds = true) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while ((testing_support::Get(port, "/healthz").body.find(text) != std::string::npos) != holds) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(DurableFileTest, AFailedSaveLeavesTheOldFileAndNoPartialOne) {
    const ScratchDirectory directory;
    const std::string name = "eurofxref-2026-05-28.xml";
    for (const DurableStep step :
         {DurableStep::Made, DurableStep::Written, DurableStep::Flushed, DurableStep::PutInPlace}) {
        SCOPED_TRACE(static_cast<int>(step));
        SaveFileDurably(directory.Path(), name, "old");
        const DiskFault fault(step, "No space left on device");
        EXPECT_THROW(SaveFileDurably(directory.Path(), name, "new"), std::runtime_error);
        EXPECT_EQ(directory.FileNames(), std::vector<std::string>{name});
        EXPECT_EQ(FileText(directory.Path() / name), "old");
    }
    try {
        const DiskFault fault(DurableStep::Written, "No space left on device");
        SaveFileDurably(directory.Path(), name, "new");
        ADD_FAILURE() << "saved on a full disk";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot be written (No space left on device)"),
                  std::string::npos)
            << error.what();
    }
}

TEST(DurableFileTest, PartialNamesAreEachProcesssOwnAndAllAreRemovedOnRequest) {
    const std::string partial = PartialName("eurofxref-2026-05-28.xml");
    EXPECT_EQ(partial,
              "eurofxref-2026-05-28.xml." + std::to_string(CurrentProcessId()) + ".partial");
    const ScratchDirectory directory;
    for (const std::string& name :
         {partial, std::string("norges-bank-2026-05-28.csv.99999.partial"),
          std::string("eurofxref-2026-05-27.xml")}) {
        std::ofstream(directory.Path() / name) << "<";
    }
    std::vector<std::string> removed = RemovePartialFiles(directory.Path());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed,
              (std::vector<std::string>{partial, "norges-bank-2026-05-28.csv.99999.partial"}));
    EXPECT_EQ(directory.FileNames(), std::vector<std::string>{"eurofxref-2026-05-27.xml"});
}

// The directory full while the day comes: served, named as not saved, still
// so after the source's 304s, then saved with its validators as soon as
// there is space again.
TEST_F(SourceKeepersTest, ADayTakenOnAFullDiskIsSavedOnceThereIsSpace) {
    DiskFault full(DurableStep::Written, "No space left on device");
    testing_support::RatesSource ecb;
    ecb.Offer(FixtureText("eurofxref-daily.xml"));
    LoopbackServer server(testing_support::ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, Addresses(ecb.Address(), "", ""));
    keeper->Start();
    EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), "ecb 2026-05-28", kPatience));
    EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), "not saved yet: ecb 2026-05-28\n",
                                                   kPatience))
        << testing_support::Get(server.Port(), "/healthz").body;
    EXPECT_TRUE(log_.WaitFor("cannot save the ecb rates of 2026-05-28: ")) << log_.All();
    // Asked with its ETag, answered 304, twice: the day stays unsaved.
    const std::vector<std::string> conditions = ecb.WaitForRequests(3);
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(conditions[2], "\"v1\"");
    EXPECT_NE(
        testing_support::Get(server.Port(), "/healthz").body.find("not saved yet: ecb 2026-05-28"),
        std::string::npos);
    EXPECT_TRUE(data_.FileNames().empty()) << testing::PrintToString(data_.FileNames());

    full.End();
    EXPECT_TRUE(WaitForHealth(server.Port(), "not saved yet", false)) << log_.All();
    EXPECT_EQ(FileText(data_.Path() / "eurofxref-2026-05-28.xml"),
              FixtureText("eurofxref-daily.xml"));
    const std::optional<SavedValidators> validators =
        rates::testing_support::LoadValidators(data_.Path());
    ASSERT_TRUE(validators);
    EXPECT_EQ(validators->date, "2026-05-28");
    EXPECT_EQ(validators->validators.etag, "\"v1\"");
    EXPECT_TRUE(log_.WaitFor("saved the ecb rates of 2026-05-28 after all")) << log_.All();
    keeper->Stop();
    EXPECT_FALSE(AnyPartial(data_));
}

// The directory read-only while a day and a piece of history come: both
// served and kept; the piece is not counted held, nor asked for again, and
// both are saved from memory once the directory takes writes.
TEST_F(SourceKeepersTest, APieceTakenInAReadOnlyDirectoryIsSavedWithoutAskingAgain) {
    DiskFault readOnly(DurableStep::Made, "Read-only file system");
    testing_support::RatesSource norway;
    norway.Offer(FixtureText("norges-bank-2026-05-28.csv"));
    const std::string piece = "/nb?format=csvdata&startPeriod=2026-03-01&endPeriod=2026-05-27";
    norway.OfferAt(piece, FixtureText("norges-bank-2026-03-16-to-24.csv"));
    LoopbackServer server(testing_support::ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper =
        Keeper(server, Addresses("", norway.Root() + "/nb", ""), "2026-03-01");
    keeper->Start();
    EXPECT_TRUE(testing_support::WaitForHealthLine(
        server.Port(),
        "not saved yet: norges-bank 2026-05-28, norges-bank 2026-03-01 to 2026-05-27\n", kPatience))
        << testing_support::Get(server.Port(), "/healthz").body << log_.All();
    EXPECT_GT(RateOf(*server.Server().Served(), testing_support::NorgesBank(), "TWD", "2026-03-20"),
              0);
    // Several daily looks, each planning the fill anew.
    norway.WaitForRequests(4);
    EXPECT_TRUE(data_.FileNames().empty()) << testing::PrintToString(data_.FileNames());

    readOnly.End();
    EXPECT_TRUE(WaitForHealth(server.Port(), "not saved yet", false)) << log_.All();
    keeper->Stop();
    EXPECT_EQ(FileText(data_.Path() / "norges-bank-2026-03-01-2026-05-27.csv"),
              FixtureText("norges-bank-2026-03-16-to-24.csv"));
    EXPECT_EQ(FileText(data_.Path() / "norges-bank-2026-05-28.csv"),
              FixtureText("norges-bank-2026-05-28.csv"));
    const std::vector<std::string> asked = norway.Targets();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), piece), 1);
    EXPECT_FALSE(AnyPartial(data_));
}

// The record of the rates left out cannot be written while a reply with a
// day 100 times off comes: the reply's good days are served, the reply is
// not saved either, and both are named unsaved; once the record can be
// written, it is put in place before the reply.
TEST_F(SourceKeepersTest, AFileWithRatesLeftOutIsSavedOnlyAfterTheRecordOfThem) {
    const std::string reply = testing_support::WithEuroRowOf20260528Off(
        testing_support::NorgesBankReplyOfDays({"2026-05-27", "2026-05-28"}));
    std::mutex mutex;
    std::vector<std::string> placed;
    std::atomic<bool> recordFails{true};
    SetDurableFault(
        [&](DurableStep step, const std::filesystem::path& path) -> std::optional<std::string> {
            const std::string name = DisplayName(path.filename());
            if (recordFails && name.starts_with(kLeftOutRecordFile)) {
                return "No space left on device";
            }
            if (step == DurableStep::PutInPlace) {
                const std::lock_guard lock(mutex);
                placed.push_back(name);
            }
            return std::nullopt;
        });
    testing_support::RatesSource norway;
    norway.Offer(reply);
    LoopbackServer server(testing_support::ShippedRates({"eurofxref-daily.xml"}));
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, Addresses("", norway.Address(), ""));
    keeper->Start();
    EXPECT_TRUE(testing_support::WaitForHealthLine(
        server.Port(), "not saved yet: norges-bank 2026-05-28\n", kPatience))
        << testing_support::Get(server.Port(), "/healthz").body << log_.All();
    EXPECT_GT(RateOf(*server.Server().Served(), testing_support::NorgesBank(), "TWD", "2026-05-27"),
              0);
    EXPECT_EQ(RateOf(*server.Server().Served(), testing_support::NorgesBank(), "TWD"), 0);
    EXPECT_TRUE(log_.WaitFor("cannot save the norges-bank rates of 2026-05-28: ")) << log_.All();
    EXPECT_TRUE(data_.FileNames().empty()) << testing::PrintToString(data_.FileNames());

    recordFails = false;
    EXPECT_TRUE(WaitForHealth(server.Port(), "not saved yet", false)) << log_.All();
    keeper->Stop();
    SetDurableFault({});
    EXPECT_EQ(FileText(data_.Path() / "norges-bank-2026-05-28.csv"), reply);
    const std::vector<std::string> recorded = RecordedOf(data_, testing_support::NorgesBank());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "norges-bank-,2026-05-28,EUR,1079.4,1"),
              recorded.end())
        << testing::PrintToString(recorded);
    const std::lock_guard lock(mutex);
    ASSERT_GE(placed.size(), 2u) << testing::PrintToString(placed);
    EXPECT_EQ(placed[0], std::string(kLeftOutRecordFile)) << testing::PrintToString(placed);
    EXPECT_EQ(placed[1], "norges-bank-2026-05-28.csv") << testing::PrintToString(placed);
    EXPECT_FALSE(AnyPartial(data_));
}

std::chrono::system_clock::time_point Midday(int year, unsigned month, unsigned day) {
    return std::chrono::sys_days{std::chrono::year{year} / month / day} + std::chrono::hours(12);
}

// A day later than its source can have published by the keeper's clock is
// refused with one line naming the file; once the clock has reached it, the
// same day is taken.
TEST_F(SourceKeepersTest, ADayLaterThanItsSourceCanHavePublishedIsRefusedUntilItsTime) {
    struct Case {
        RatesSource source;
        std::string fixture;
        // The last day by UTC on which the file's 2026-05-28 is too far ahead.
        unsigned refusedOn;
    };
    const Case cases[] = {
        {testing_support::Ecb(), "eurofxref-daily.xml", 26},
        {testing_support::BankOfRussia(), "bank-of-russia-2026-05-28.xml", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::atomic<unsigned> today{c.refusedOn};
        clock_ = [&today] { return Midday(2026, 5, today); };
        testing_support::RatesSource source;
        source.Offer(FixtureText(c.fixture));
        const std::shared_ptr<const ServedRates> before = testing_support::ShippedRates();
        LoopbackServer server(before);
        std::vector<std::string> addresses(ServiceRegistry()->Count());
        addresses[c.source.index] = c.source == testing_support::Ecb()
                                        ? source.Address()
                                        : source.Root() + "/scripts/XML_daily.asp";
        const std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses);
        keeper->Start();
        const std::string refusal = "its day 2026-05-28 is later than " +
                                    std::string(testing_support::FactsOf(c.source).name) +
                                    " can have published by 2026-05-" + std::to_string(c.refusedOn);
        EXPECT_TRUE(log_.WaitFor(refusal)) << log_.All();
        source.WaitForRequests(2);
        EXPECT_EQ(server.Server().Served(), before);
        EXPECT_TRUE(rates::testing_support::SavedRatesFiles(data_.Path(), c.source).empty());

        today = c.refusedOn + 1;
        EXPECT_TRUE(testing_support::WaitForHealthLine(
            server.Port(), std::string(testing_support::FactsOf(c.source).name) + " 2026-05-28",
            kPatience))
            << log_.All();
        keeper->Stop();
        clock_ = nullptr;
    }
}

}  // namespace
}  // namespace rates
