// The start-up sequence of the program: the platform's modules, the
// application object, the visual style, the title, the main window, and the
// message loop until that window closes.
#pragma once

#include <functional>
#include <string_view>

namespace app {

// The names of the steps, in the order they run.
inline constexpr std::string_view kStepModules = "InitializeModules";
inline constexpr std::string_view kStepInitialize = "Initialize";
inline constexpr std::string_view kStepMainFormOnTaskBar = "MainFormOnTaskBar";
inline constexpr std::string_view kStepStyle = "TrySetStyle";
inline constexpr std::string_view kStepTitle = "Title";
inline constexpr std::string_view kStepCreateForm = "CreateForm";
inline constexpr std::string_view kStepRun = "Run";
inline constexpr std::string_view kStepShutDown = "ShutDown";

// The exit code when a step failed and start-up could not go on.
inline constexpr int kExitStartupFailed = 1;

// Hears the name of each step just after it has run; the program passes none.
using StartupObserver = std::function<void(std::string_view step)>;

// Runs the whole sequence and gives the exit code of the message loop. A
// step that throws is reported by the exception boundary (the application's
// error box) and ends the sequence with kExitStartupFailed.
int RunStartup(const StartupObserver& observer = {});

}  // namespace app
