// The reply reader fed a peer's bytes as a stream: status line, headers,
// every framing and the character sets of the body. The first byte sets the
// size of the pieces the bytes arrive in (0: all at once). Any outcome is
// fine, and so is the client's own failure; a crash, a sanitizer report or
// any other exception is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/indy/id_http.h"
#include "platform/indy/reply_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data, size);
    fuzzing::PiecewiseSource source(input.subspan(1), data[0]);
    try {
        std::u16string text;
        const indy::ReplyOutcome outcome = indy::ReadReply(source, text);
        // A status the rules accept always has a code from 200 to 299.
        fuzzing::Require(!outcome.accepted ||
                         (outcome.statusCode >= 200 && outcome.statusCode <= 299));
    } catch (const indy::EIdException&) {
        // A reply cut off or over a limit: the exchange fails, as it should.
    }
    return 0;
}
