// What a reply's status code means to the client.
#pragma once

namespace indy {

inline constexpr int kStatusContinue = 100;

struct StatusRule {
    bool accepted = false;  // success: the body is the caller's text
    bool hasBody = false;   // a body follows the head and is read
};

// 200-299 but 204: success with a body; 204: success without one; 101-199
// and 304: failure without a body; every other code, 3xx, 401 and 407
// among them, or no code: failure, the body read so that the failure
// carries it. 100 is skipped before this is asked.
StatusRule RuleForStatus(int code);

}  // namespace indy
