#include <cstdio>

#include "platform/rtl/text.h"
#include "tools/convert/convert_command.h"

int main(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(rtl::Utf8ToUtf16(argv[i]));
    }
    const convert_tool::CommandResult result = convert_tool::RunConvertCommand(arguments);
    std::fwrite(result.standardOutput.data(), 1, result.standardOutput.size(), stdout);
    std::fwrite(result.standardError.data(), 1, result.standardError.size(), stderr);
    return result.exitStatus;
}
