#include "app/startup.h"

#include "platform/vcl/application.h"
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
    }
    passed(kStepShutDown);
    return exitCode;
}

}  // namespace app
