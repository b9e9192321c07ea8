// Decoding a text that arrives in pieces, as a reply's body does: each piece
// is decoded as it comes, and what one piece leaves unfinished (a UTF-8
// sequence cut in two) is finished by the next. Fed the pieces of a text,
// a decoder gives exactly what decoding the whole text at once gives. It
// writes into a text its caller keeps, as TextWriter does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/rtl/text_writer.h"

namespace rtl {

class TextDecoder {
  public:
    virtual ~TextDecoder() = default;
    virtual void Feed(std::string_view bytes) = 0;
    // Completes the text; a sequence still unfinished at the end counts as
    // ill-formed.
    virtual void Finish() = 0;
};

// UTF-8; one U+FFFD for each maximal ill-formed subsequence.
class Utf8Decoder final : public TextDecoder {
  public:
    // Into `text`, with `room` and `most` as for TextWriter; no sequence
    // gives more code units than it has bytes.
    Utf8Decoder(std::u16string& text, std::size_t room, std::size_t most)
        : out_(text, room, most) {}
    void Feed(std::string_view bytes) override;
    void Finish() override;

  private:
    // Decodes the sequence that starts at `bytes`, whose lead is not ASCII,
    // and returns the bytes it took; 0 when `bytes` ends before the sequence
    // could end and more may follow (`final` false).
    std::size_t DecodeSequence(std::string_view bytes, bool final);

    TextWriter out_;
    char unfinished_[4] = {};  // a sequence the last piece cut off
    std::size_t unfinishedCount_ = 0;
};

}  // namespace rtl
