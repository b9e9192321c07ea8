// Every pair of the tool's catalogue converted over loopback from the
// official sources' recorded replies, each fetched by its keeper from a
// loopback copy and cross-checked against the others, with any one of them
// off: no currency rests on a source whose loss would leave it without a
// rate.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion/currency_catalogue.h"
#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/recorded_replies.h"

namespace rates::keeper_testing {
namespace {

using testing_support::RecordedReplies;
using testing_support::RecordedReply;

// The Macao reply's newest day, to which every other reply is moved.
constexpr const char* kRecordedDay = "2026-05-22";

std::string CodeOf(std::u16string_view entry) {
    const std::u16string_view code = entry.substr(entry.find(u' ') + 1);
    return std::string(code.begin(), code.end());
}

TEST_F(SourceKeepersTest, EveryPairConvertsFromLoopbackCopiesOfTheRecordedRepliesWithAnyOneOff) {
    for (const RecordedReply& off : RecordedReplies()) {
        const std::string offName(testing_support::FactsOf(off.source).name);
        SCOPED_TRACE(offName + " off");
        testing_support::ScratchDirectory data;
        std::vector<std::unique_ptr<testing_support::RatesSource>> copies;
        std::vector<std::string> addresses(ServiceRegistry()->Count());
        for (const RecordedReply& reply : RecordedReplies()) {
            if (reply.source == off.source) {
                continue;
            }
            auto& copy = copies.emplace_back(std::make_unique<testing_support::RatesSource>());
            copy->Offer(testing_support::ReplyMovedTo(reply, kRecordedDay));
            addresses[reply.source.index] =
                copy->Root() + "/" + std::string(testing_support::FactsOf(reply.source).name);
        }
        // The ECB's shipped history, as a service holds it with the ECB off
        // too; it ends months before the recorded day, and no snapshots.
        testing_support::LoopbackServer server(testing_support::ShippedRates());
        adjust_ = [&data](KeeperSettings& settings) {
            settings.dataDirectory = data.Path();
            settings.health = std::make_shared<SourceHealth>();
        };
        const std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses, kRecordedDay);
        keeper->Start();
        for (const RecordedReply& reply : RecordedReplies()) {
            if (reply.source != off.source) {
                const std::string line =
                    std::string(testing_support::FactsOf(reply.source).name) + " " + kRecordedDay;
                ASSERT_TRUE(testing_support::WaitForHealthLine(server.Port(), line, kPatience))
                    << line << "\n"
                    << log_.All();
            }
        }
        int converted = 0;
        for (const std::u16string_view from : conversion::kCurrencyCatalogue) {
            for (const std::u16string_view to : conversion::kCurrencyCatalogue) {
                const std::string target = "/microservice/currency?fromCurrency=" + CodeOf(from) +
                                           "&toCurrency=" + CodeOf(to) + "&amount=100";
                const std::string body = testing_support::Get(server.Port(), target).body;
                if (body.starts_with(R"({"errNum":0,)") &&
                    body.find(std::string(R"("date":")") + kRecordedDay + "\"") !=
                        std::string::npos) {
                    ++converted;
                } else {
                    ADD_FAILURE() << target << ": " << body;
                }
            }
        }
        EXPECT_EQ(converted, 24 * 24);
        EXPECT_EQ(log_.All().find("left out"), std::string::npos) << log_.All();
        keeper->Stop();
    }
}

}  // namespace
}  // namespace rates::keeper_testing
