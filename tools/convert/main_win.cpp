#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "tools/convert/convert_command.h"

namespace {

// The arguments as UTF-16, whatever the console's code page: argv would carry
// them in the ANSI code page and lose every character outside it.
std::vector<std::u16string> CommandLineArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv{
        CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree};
    std::vector<std::u16string> arguments;
    for (int i = 1; argv && i < count; ++i) {
        arguments.emplace_back(reinterpret_cast<const char16_t*>(argv.get()[i]));
    }
    return arguments;
}

void WriteBytes(FILE* stream, const std::string& bytes) {
    // Binary mode: the output is UTF-8 with bare line feeds, as on every system.
    _setmode(_fileno(stream), _O_BINARY);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace

int main() {
    const convert_tool::CommandResult result =
        convert_tool::RunConvertCommand(CommandLineArguments());
    WriteBytes(stdout, result.standardOutput);
    WriteBytes(stderr, result.standardError);
    return result.exitStatus;
}
