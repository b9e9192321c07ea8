// A first entry point: it makes the main window and runs the message loop
// until the window closes. The program reads no command line.
#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include "platform/vcl/message_loop.h"
#include "ui/Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    TForm1 form;
    Form1 = &form;
    form.Show();
    const int exitCode = vcl::RunMessageLoop();
    Form1 = nullptr;
    return exitCode;
}
