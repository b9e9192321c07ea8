// Byte-text helpers for the protocol's ASCII words: header names, media
// types, parameter names. Bytes above 0x7F are never letters here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace indy {

bool IsBlank(char c);  // space or horizontal tab
std::string_view TrimBlanks(std::string_view text);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool ContainsIgnoringCase(std::string_view text, std::string_view word);

// A non-empty run of decimal digits and nothing else, as a number. Values
// above `ceiling` give `ceiling + 1`, so that a caller can reject them without
// any overflow (`ceiling` stays far below the type's maximum). Nothing for an
// empty text or any other character.
std::optional<std::uint64_t> ParseDecimal(std::string_view digits, std::uint64_t ceiling);

// Protocol bytes as text: bytes up to 0x7F as themselves, every other byte as
// U+FFFD, since the protocol's lines carry no character set.
std::u16string ProtocolLineText(std::string_view line);

}  // namespace indy
