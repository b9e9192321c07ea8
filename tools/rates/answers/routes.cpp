#include "tools/rates/answers/routes.h"

#include <string>
#include <utility>

#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/answers/query_string.h"
#include "tools/rates/answers/update_page.h"

namespace rates {

namespace {

std::string_view PathOf(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// A failure's text on one line, however the system worded it.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// "not saved yet: ecb 2026-05-28, bank-of-russia eur 2026-03-01 to 2026-05-27": what is
// served but not in the data directory; nothing when all is saved.
std::string UnsavedLine(const SourceHealth& health) {
    std::string line;
    for (const RatesSourceFacts& facts : kRatesSourceFacts) {
        for (const std::string& unsaved : health.Unsaved(facts.source)) {
            line +=
                (line.empty() ? "not saved yet: " : ", ") + std::string(facts.name) + " " + unsaved;
        }
    }
    return line.empty() ? line : line + "\n";
}

// "ok DATE", then "follows DIR" on a follower, then a line per source: its name, its newest day
// ("none" when it has no rates) and, when its last fetch failed, why; then what is not saved.
HttpAnswer AnswerHealthCheck(const ServedRates& served) {
    std::string body = "ok " + served.Book().Date() + "\n";
    if (served.Health() != nullptr) {
        if (const std::string followed = served.Health()->Followed(); !followed.empty()) {
            body += "follows " + followed + "\n";
        }
    }
    for (const RatesSourceFacts& facts : kRatesSourceFacts) {
        const RateHistory* history = served.History(facts.source);
        body += std::string(facts.name) + " " +
                (history != nullptr && !history->Empty() ? history->NewestDate() : "none");
        if (served.Health() != nullptr) {
            if (const std::string failure = served.Health()->LastFailure(facts.source);
                !failure.empty()) {
                body += " last failure: " + OneLine(failure);
            }
        }
        body += "\n";
    }
    if (served.Health() != nullptr) {
        body += UnsavedLine(*served.Health());
    }
    return {200, std::string(kTextContentType), std::move(body), Freshness::NoStore};
}

}  // namespace

HttpAnswer AnswerRequest(std::string_view method, std::string_view target,
                         const ServedRates& served, std::string_view latestVersion) {
    if (method == "GET" || method == "HEAD") {
        const std::string_view path = PathOf(target);
        if (path == kConversionPath) {
            return AnswerConversion(QueryOf(target), served);
        }
        if (path == kUpdatePagePath) {
            return AnswerUpdatePage(QueryOf(target), latestVersion);
        }
        if (path == kHealthPath) {
            return AnswerHealthCheck(served);
        }
    }
    return AnswerError({ServiceErrorKind::NotFound, {}, 404});
}

HttpAnswer AnswerSpacedRequest(std::string_view target, const ServedRates& served) {
    if (PathOf(target) != kConversionPath) {
        return AnswerError({ServiceErrorKind::MalformedRequest, {}, 400});
    }
    HttpAnswer answer = AnswerConversion(QueryOf(target), served);
    if (answer.body.starts_with(R"({"errNum":0,)")) {
        answer = AnswerError({ServiceErrorKind::MalformedRequest, {}});
    }
    return answer;
}

}  // namespace rates
