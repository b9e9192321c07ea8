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

HttpAnswer AnswerHealthCheck(const ServedRates& served) {
    const RateBook& book = served.Book();
    std::string body = "ok " + book.Date() + "\n";
    if (served.Health() != nullptr) {
        if (const std::string followed = served.Health()->Followed(); !followed.empty()) {
            body += "follows " + followed + "\n";
        }
    }
    return {200, std::string(kTextContentType), std::move(body)};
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
