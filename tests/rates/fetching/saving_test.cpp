// Saving in the data directory when it will not take a file: a save that
// fails at any step leaves neither a partial file nor a changed old one; a
// day or piece of history taken while the directory is full or read-only is
// served, named in /healthz as not saved, saved from memory as soon as the
// directory takes writes again (a 304 meanwhile changes nothing), and only
// then counted held. A day later than its source can have published by the
// keeper's clock is refused and blocks no later real day.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tools/rates/fetching/durable_file.h"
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

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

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
    const std::optional<SavedValidators> validators = LoadValidators(data_.Path());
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
    EXPECT_GT(RateOf(*server.Server().Served(), RatesSource::NorgesBank, "TWD", "2026-03-20"), 0);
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
        {RatesSource::Ecb, "eurofxref-daily.xml", 26},
        {RatesSource::BankOfRussia, "bank-of-russia-2026-05-28.xml", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::atomic<unsigned> today{c.refusedOn};
        clock_ = [&today] { return Midday(2026, 5, today); };
        testing_support::RatesSource source;
        source.Offer(FixtureText(c.fixture));
        const std::shared_ptr<const ServedRates> before = testing_support::ShippedRates();
        LoopbackServer server(before);
        std::array<std::string, kRatesSourceCount> addresses{};
        addresses[IndexOf(c.source)] = c.source == RatesSource::Ecb
                                           ? source.Address()
                                           : source.Root() + "/scripts/XML_daily.asp";
        const std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses);
        keeper->Start();
        const std::string refusal = "its day 2026-05-28 is later than " +
                                    std::string(FactsOf(c.source).name) +
                                    " can have published by 2026-05-" + std::to_string(c.refusedOn);
        EXPECT_TRUE(log_.WaitFor(refusal)) << log_.All();
        source.WaitForRequests(2);
        EXPECT_EQ(server.Server().Served(), before);
        EXPECT_TRUE(SavedRatesFiles(data_.Path(), c.source).empty());

        today = c.refusedOn + 1;
        EXPECT_TRUE(testing_support::WaitForHealthLine(
            server.Port(), std::string(FactsOf(c.source).name) + " 2026-05-28", kPatience))
            << log_.All();
        keeper->Stop();
        clock_ = nullptr;
    }
}

}  // namespace
}  // namespace rates
