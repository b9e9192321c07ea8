// Where the running program's executable lies, so that the files shipped
// beside it are found wherever it was installed or built.
#pragma once

#include <filesystem>

namespace rates {

// The folder of the running executable. Throws std::runtime_error when the
// system does not say.
std::filesystem::path ProgramDirectory();

}  // namespace rates
