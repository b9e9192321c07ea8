// Why a conversion query gave no outcome: what the exchange and the reading
// hand back instead of one. The window shows nothing for any of them; the
// command line prints the detail.
#pragma once

#include <string>
#include <variant>

namespace conversion {

enum class FailureKind {
    Request,      // the request could not be made (an entry without a code)
    Unreachable,  // no connection: the name did not resolve, or it was refused
    TimedOut,     // the read time-out or the reply time-out ran out
    Status,       // the reply's status is not a success
    Exchange,   // any other failure of the exchange: a bad address, a reply cut off or over a limit
    NotJson,    // the body is not one JSON value
    NoRetData,  // not a JSON object, or no retData object or array in it
    ShortRetData,  // retData has fewer entries than the seven read
    ServiceError,  // with no usable retData, the reply carries a nonzero errNum
};

struct ConversionFailure {
    FailureKind kind = FailureKind::Exchange;
    // One line that says what went wrong, such as "cannot connect to
    // 127.0.0.1:8631: Connection refused (error 111)" or "retData has 6
    // entries, of the 7 read". Text from the reply stands in it as received.
    std::u16string detail;
};

// Either what was asked for, or why there is none.
template <typename T>
using OrFailure = std::variant<T, ConversionFailure>;

}  // namespace conversion
