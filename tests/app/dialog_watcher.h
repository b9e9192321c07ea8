// Watches the user-interface thread for a dialog box from a second thread,
// notes what it shows, and closes it by its first button, as a user would.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app_testing {

struct SeenDialog {
    std::wstring caption;
    // The texts of its static controls and of its buttons, in window order.
    std::vector<std::wstring> texts;
    std::vector<std::wstring> buttons;
};

class DialogWatcher {
  public:
    // Starts watching the calling thread's windows.
    DialogWatcher();
    // Stops watching (and gives up on a dialog never seen).
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    // The dialogs seen and closed so far.
    std::vector<SeenDialog> Seen();

  private:
    void Watch();

    DWORD uiThread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<SeenDialog> seen_;
    std::thread thread_;
};

}  // namespace app_testing
