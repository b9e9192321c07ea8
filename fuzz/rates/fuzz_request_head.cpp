// The request head scanner fed a client's bytes as they arrive. The first
// byte sets the size of the pieces (0: all at once); each Scan is given all
// the bytes so far, as the server gives them. Pieces of any size end as all
// the bytes at once do; a complete head ends in a line end within the bytes
// received and the bounds, and its request line is the bytes before its
// first line end. A crash or a sanitizer report is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tools/rates/server/request_head.h"
#include "tools/rates/server/server_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t step = data[0] == 0 ? bytes.size() : data[0];
    rates::RequestHeadScanner scanner;
    rates::HeadProgress progress = rates::HeadProgress::Incomplete;
    std::size_t received = 0;
    while (progress == rates::HeadProgress::Incomplete && received < bytes.size()) {
        received = std::min(bytes.size(), received + step);
        progress = scanner.Scan(bytes.substr(0, received));
    }
    const std::string_view arrived = bytes.substr(0, received);
    const std::string_view line = scanner.RequestLine(arrived);
    fuzzing::Require(arrived.substr(0, line.size()) == line);
    fuzzing::Require(progress == rates::HeadProgress::RequestLineTooLong ||
                     line.size() <= rates::kMaxRequestLineBytes);

    rates::RequestHeadScanner atOnce;
    const rates::HeadProgress atOnceProgress = atOnce.Scan(bytes);
    if (progress != rates::HeadProgress::Incomplete) {
        fuzzing::Require(atOnceProgress == progress);
        fuzzing::Require(atOnce.HeadBytes() == scanner.HeadBytes());
    }
    if (progress == rates::HeadProgress::Complete) {
        fuzzing::Require(scanner.RequestLineEnded());
        fuzzing::Require(scanner.HeadBytes() > 0 && scanner.HeadBytes() <= received);
        fuzzing::Require(scanner.HeadBytes() <= rates::kMaxHeadBytes);
        fuzzing::Require(arrived[scanner.HeadBytes() - 1] == '\n');
        fuzzing::Require(line.find('\n') == std::string_view::npos);
    }
    return 0;
}
