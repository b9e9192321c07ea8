/*
 * Builds a JSON text from a fixed retData header, then appends daily history records until the
 * requested size is reached.
 */
#include "benchmarks/reply_bodies.h"

namespace bench {

std::string ConversionReplyBody(std::size_t size) {
    std::string body =
        "{\"errNum\":0,\"retMsg\":\"success\",\"retData\":{\"date\":\"2015-04-22\","
        "\"time\":\"07:00:00\",\"fromCurrency\":\"CNY\",\"amount\":100,\"toCurrency\":\"USD\","
        "\"currency\":0.1613,\"convertedamount\":16.13},\"history\":[";
    // Size is checked before each record, so size 0 gives an empty history; day 12 writes date
    // 2015-1-13, rate 0.1612 and inverse 6.212e0.
    for (std::size_t day = 0; body.size() < size; ++day) {
        if (day > 0) {
            body += ",";
        }
        const std::string n = std::to_string(day);
        body += "{\"day\":" + n + ",\"date\":\"2015-" + std::to_string(1 + day % 12) + "-" +
                std::to_string(1 + day % 28) + "\",\"rate\":0.16" + n + ",\"inverse\":6.2" + n +
                "e0,\"name\":\"人民币 \\\"CNY\\\"\",\"open\":true,"
                "\"note\":null,\"pair\":[\"CNY\",\"USD\",-1.5E-3]}";
    }
    body += "]}";
    return body;
}

}  // namespace bench
