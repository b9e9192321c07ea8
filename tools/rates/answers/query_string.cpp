#include "tools/rates/answers/query_string.h"

namespace rates {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> Decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace

std::optional<std::vector<QueryParameter>> SplitQuery(std::string_view query) {
    std::vector<QueryParameter> parameters;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
        if (piece.empty()) {
            continue;
        }
        const size_t eq = piece.find('=');
        std::optional<std::string> name = Decode(piece.substr(0, eq));
        std::optional<std::string> value =
            Decode(eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1));
        if (!name || !value) {
            return std::nullopt;
        }
        parameters.push_back({std::move(*name), std::move(*value)});
    }
    return parameters;
}

std::string_view QueryOf(std::string_view target) {
    const size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {};
    }
    const std::string_view query = target.substr(question + 1);
    return query.substr(0, query.find('#'));
}

}  // namespace rates
