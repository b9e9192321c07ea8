#include "app/startup.h"

#include <exception>

#include "platform/vcl/application.h"
#include "platform/vcl/exception_boundary.h"
#include "platform/vcl/style_manager.h"
#include "ui/Unit1.h"

namespace app {
namespace {

constexpr char16_t kStyleName[] = u"Amethyst Kamri";
constexpr char16_t kApplicationTitle[] = u"Sorvane";

}  // namespace

int RunStartup(const StartupObserver& observer) {
    const auto passed = [&](std::string_view step) {
        if (observer) {
            observer(step);
        }
    };
    vcl::InitializePlatformModules();
    passed(kStepModules);
    int exitCode = 0;
    {
        vcl::TApplication application;
        try {
            vcl::Application->Initialize();
            passed(kStepInitialize);
            vcl::Application->SetMainFormOnTaskBar(true);
            passed(kStepMainFormOnTaskBar);
            // Without the style the window keeps the system's look; start-up goes on.
            vcl::TStyleManager::TrySetStyle(kStyleName, true);
            passed(kStepStyle);
            vcl::Application->SetTitle(kApplicationTitle);
            passed(kStepTitle);
            vcl::Application->CreateForm(Form1);
            passed(kStepCreateForm);
            exitCode = vcl::Application->Run();
            passed(kStepRun);
        } catch (...) {
            // A start-up that cannot go on (a window the system would not
            // make) is reported as a handler's failure is, and the program ends.
            vcl::HandleUncaughtException(std::current_exception());
            exitCode = kExitStartupFailed;
        }
    }
    passed(kStepShutDown);
    return exitCode;
}

}  // namespace app
