// vantelle-convert: the scriptable face of the window's convert command.
//
//   vantelle-convert [--host HOST[:PORT]] [--date YYYY-MM-DD] FROM TO AMOUNT
//
// FROM and TO are a catalogue code ("CNY", any letter case) or a whole entry
// ("人民币 CNY"); AMOUNT goes to the service exactly as given. Output is UTF-8,
// one line each for the two lines of the result and the date, each ending in
// a line feed. With --date the service converts with the rates of that day
// (or the nearest earlier one it has). Scripts rely on it: keep it stable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace convert_tool {

inline constexpr int kExitConverted = 0;
inline constexpr int kExitNoConversion = 1;
inline constexpr int kExitUsage = 2;

struct ConvertRequest {
    std::u16string host;
    std::u16string fromEntry;
    std::u16string toEntry;
    std::u16string amount;
    // YYYY-MM-DD, or empty for the service's newest rates.
    std::u16string date;
};

struct CommandResult {
    int exitStatus;
    std::string standardOutput;
    std::string standardError;
};

// The catalogue entry that a code or a whole entry names; nothing for others.
std::optional<std::u16string> ResolveCurrency(std::u16string_view codeOrEntry);

// The arguments after the program name; an error message for bad usage.
struct ParsedArguments {
    std::optional<ConvertRequest> request;
    bool helpAsked = false;
    std::string error;
};
ParsedArguments ParseArguments(const std::vector<std::u16string>& arguments);

CommandResult RunConvertCommand(const std::vector<std::u16string>& arguments);

}  // namespace convert_tool
