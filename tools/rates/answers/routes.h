// Which answer a request gets, from its method and target: the conversion
// endpoint, the update page, the health check, the sources, and JSON errors
// for anything else. The HTTP side (rates_server) only carries the answers.
#pragma once

#include <string_view>

#include "tools/rates/answers/http_answer.h"
#include "tools/rates/book/served_rates.h"

namespace rates {

inline constexpr std::string_view kUpdatePagePath = "/";
// For load balancers: 200 with "ok" and the date of the rates served, then
// "follows DIR" on an instance that follows a data directory.
inline constexpr std::string_view kHealthPath = "/healthz";
inline constexpr std::string_view kTextContentType = "text/plain; charset=utf-8";

// GET and HEAD of the four paths (HEAD gets GET's answer, whose body the
// server leaves out), the query of the health check and of /sources not
// looked at; 404 for any other method or path.
HttpAnswer AnswerRequest(std::string_view method, std::string_view target,
                         const ServedRates& served, std::string_view latestVersion);

// A GET whose target holds raw spaces, as the tool sends an amount typed
// with spaces ("amount=1 000"). On the conversion path the query is read with
// its spaces, so the request gets the JSON error of the parameter that holds
// them, never a success for a cut-off value; anything else is malformed.
HttpAnswer AnswerSpacedRequest(std::string_view target, const ServedRates& served);

}  // namespace rates
