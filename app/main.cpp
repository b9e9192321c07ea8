// The program entry: the start-up sequence, and nothing of its own. The
// program reads no command line.
#include <windows.h>

#include "app/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return app::RunStartup();
}
