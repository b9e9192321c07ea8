// The headers of one reply, in the order received, trailers and the
// document's http-equiv entries appended after them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/indy/reply_head_parser.h"

namespace indy {

class HeaderList {
  public:
    // Copies parsed lines; a continuation line joins the header before it
    // with one space, and one with no header before it is dropped.
    void AddLines(std::span<const HeaderLine> lines);
    void Add(std::string_view name, std::string_view value);

    // The first header of that name, letter case ignored.
    std::optional<std::string_view> Find(std::string_view name) const;
    std::size_t Count() const { return headers_.size(); }

  private:
    std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace indy
