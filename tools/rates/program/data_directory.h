// Where the service keeps what it writes: the rates it fetched and, when it
// runs without a console, its log.
#pragma once

#include <filesystem>

namespace rates {

// $XDG_DATA_HOME/vantelle, else ~/.local/share/vantelle; on Windows
// %LOCALAPPDATA%\Vantelle. Not created here. Throws std::runtime_error when
// the environment names no such place.
std::filesystem::path DefaultDataDirectory();

}  // namespace rates
