#include "tools/rates/answers/sources_answer.h"

#include <optional>
#include <string>
#include <utility>

#include "tools/rates/answers/json_writer.h"
#include "tools/rates/book/decimal_text.h"

namespace rates {

namespace {

void AppendMember(std::string& out, std::string_view name) {
    AppendJsonString(out, name);
    out += ':';
}

void AppendStringOrNull(std::string& out, std::string_view text) {
    if (text.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, text);
    }
}

// The codes of the newest day of `history`, sorted, and that day; an empty
// list and null without rates.
void AppendNewestDay(std::string& out, const RateHistory* history) {
    const bool any = history != nullptr && !history->Empty();
    AppendMember(out, "currencies");
    out += '[';
    const std::optional<PerEuroRates> newest =
        any ? history->RatesOn(history->NewestDate()) : std::nullopt;
    if (newest) {
        bool first = true;
        for (const auto& [code, rate] : *newest) {
            out += first ? "" : ",";
            first = false;
            AppendJsonString(out, code);
        }
    }
    out += "],";
    AppendMember(out, "newestDay");
    AppendStringOrNull(out, any ? history->NewestDate() : std::string());
}

void AppendRefusal(std::string& out, const SourceOrder& order,
                   const std::optional<RefusedRate>& refusal) {
    if (!refusal) {
        out += "null";
        return;
    }
    out += '{';
    AppendMember(out, "day");
    AppendJsonString(out, refusal->day);
    out += ',';
    AppendMember(out, "currency");
    AppendJsonString(out, refusal->currency);
    out += ',';
    AppendMember(out, "wholeDay");
    out += refusal->wholeDay ? "true" : "false";
    out += ',';
    AppendMember(out, "rate");
    out += FormatRate(refusal->rate);
    out += ',';
    AppendMember(out, "otherRate");
    out += FormatRate(refusal->otherRate);
    out += ',';
    AppendMember(out, "comparedWith");
    out += '[';
    for (const ComparedRate& compared : refusal->compared) {
        out += &compared == refusal->compared.data() ? "{" : ",{";
        AppendMember(out, "source");
        AppendJsonString(out, order.FactsOf(compared.source).name);
        out += ',';
        AppendMember(out, "rate");
        out += FormatRate(compared.rate);
        out += ',';
        AppendMember(out, "day");
        AppendJsonString(out, compared.day);
        out += '}';
    }
    out += "],";
    AppendMember(out, "text");
    AppendJsonString(out, refusal->text);
    out += '}';
}

void AppendSource(std::string& out, RatesSource source, const ServedRates& served) {
    const SourceOrder& order = served.Sources().Order();
    const RatesSourceFacts& facts = order.FactsOf(source);
    const SourceHealth* health = served.Health().get();
    out += '{';
    AppendMember(out, "name");
    AppendJsonString(out, facts.name);
    out += ',';
    AppendMember(out, "publisher");
    AppendJsonString(out, facts.publisher);
    out += ',';
    AppendMember(out, "terms");
    AppendJsonString(out, facts.terms);
    out += ',';
    AppendNewestDay(out, served.History(source));
    out += ',';
    AppendMember(out, "lastFailure");
    AppendStringOrNull(out, health != nullptr ? health->LastFailure(source) : std::string());
    out += ',';
    AppendMember(out, "lastRefusal");
    AppendRefusal(out, order, health != nullptr ? health->LastRefusal(source) : std::nullopt);
    out += '}';
}

}  // namespace

HttpAnswer AnswerSources(const ServedRates& served) {
    std::string body = "{";
    AppendMember(body, "sources");
    body += '[';
    bool first = true;
    for (std::size_t index = 0; index < served.Sources().Count(); ++index) {
        body += first ? "" : ",";
        first = false;
        AppendSource(body, RatesSource{index}, served);
    }
    body += "]}";
    return {200, std::string(kJsonContentType), std::move(body), Freshness::NoStore};
}

}  // namespace rates
