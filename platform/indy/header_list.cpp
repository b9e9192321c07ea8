/*
 * Stores owned copies of each name and value in arrival order, so they outlive the reader's buffer
 * that parsed lines point into. Find returns the earliest match by a case-insensitive comparison.
 */
#include "platform/indy/header_list.h"

#include "platform/indy/ascii_text.h"

namespace indy {

void HeaderList::AddLines(std::span<const HeaderLine> lines) {
    for (const HeaderLine& line : lines) {
        if (!line.continuation) {
            Add(line.name, line.value);
        } else if (!headers_.empty()) {
            std::string& value = headers_.back().second;
            value += ' ';
            value += line.value;
        }
    }
}

void HeaderList::Add(std::string_view name, std::string_view value) {
    headers_.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string_view> HeaderList::Find(std::string_view name) const {
    for (const auto& [headerName, value] : headers_) {
        if (EqualsIgnoringCase(headerName, name)) {
            return std::string_view(value);
        }
    }
    return std::nullopt;
}

}  // namespace indy
