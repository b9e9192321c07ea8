// Whether a rates service answers at a host setting ("127.0.0.1:8631"):
// its health page says "ok". A peer that is not the service does not count.
#pragma once

#include <chrono>
#include <string_view>

namespace start {

bool ServiceAnswersAt(std::u16string_view host, std::chrono::milliseconds timeout);

}  // namespace start
