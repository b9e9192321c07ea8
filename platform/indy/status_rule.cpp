/*
 * Maps a status code to a StatusRule by testing 204 first, then the rest of 200-299, then 101-199
 * and 304; every other code falls through to failure with a body.
 */
#include "platform/indy/status_rule.h"

namespace indy {

namespace {

constexpr int kStatusNoContent = 204;
constexpr int kStatusNotModified = 304;

}  // namespace

StatusRule RuleForStatus(int code) {
    // 204 is tested before the 2xx range, which would otherwise give it a body.
    if (code == kStatusNoContent) {
        return {true, false};
    }
    if (code >= 200 && code <= 299) {
        return {true, true};
    }
    if ((code >= 101 && code <= 199) || code == kStatusNotModified) {
        return {false, false};
    }
    return {false, true};
}

}  // namespace indy
