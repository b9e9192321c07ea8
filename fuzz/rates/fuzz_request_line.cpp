// The request line taken apart. Its parts are views into the line, in
// order; a line taken as Plain or SpacedTarget has a method, a target and
// HTTP/1.0 or HTTP/1.1, and only a GET has a target with spaces.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tools/rates/server/request_head.h"

namespace {

bool Within(std::string_view part, std::string_view line) {
    return part.empty() ||
           (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const rates::RequestLine parts = rates::ReadRequestLine(line);
    fuzzing::Require(Within(parts.method, line) && Within(parts.target, line) &&
                     Within(parts.version, line));
    if (parts.shape == rates::RequestLineShape::Malformed) {
        return 0;
    }
    fuzzing::Require(!parts.method.empty() && !parts.target.empty());
    fuzzing::Require(parts.version == "HTTP/1.0" || parts.version == "HTTP/1.1");
    fuzzing::Require(parts.method.data() + parts.method.size() < parts.target.data());
    fuzzing::Require(parts.target.data() + parts.target.size() < parts.version.data());
    const bool spaced = parts.target.find(' ') != std::string_view::npos;
    fuzzing::Require(spaced == (parts.shape == rates::RequestLineShape::SpacedTarget));
    fuzzing::Require(!spaced || parts.method == "GET");
    return 0;
}
