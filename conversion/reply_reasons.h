// The reasons a reply body gives no outcome, in words a user can act on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/conversion_failure.h"
#include "platform/rtl/json.h"

namespace conversion {

// `text` is the part of `body` that was parsed, `error` where parsing stopped.
ConversionFailure NotJsonFailure(std::u16string_view body, std::u16string_view text,
                                 const rtl::JsonParseError& error);

// The root is not an object.
ConversionFailure NotAnObjectFailure(rtl::JsonKind root);
ConversionFailure NoRetDataFailure();
// retData is neither an object nor an array.
ConversionFailure RetDataKindFailure(rtl::JsonKind retData);
ConversionFailure ShortRetDataFailure(std::size_t entries, std::size_t needed);

// ServiceError with the errMsg of a root object whose errNum, a number or a
// string of digits, is not zero; nothing when errNum is absent or zero.
std::optional<ConversionFailure> ServiceErrorIn(rtl::JsonValue root);

}  // namespace conversion
