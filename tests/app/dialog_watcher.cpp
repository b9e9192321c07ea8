/*
 * A second thread polls the user-interface thread's windows every 50 ms for a visible window of
 * the system's dialog class. It waits until that dialog answers a message, then notes its caption,
 * its buttons' texts and its non-empty static texts. It clicks the first button, or closes the
 * dialog if there is none, and waits for it to go before looking again.
 */
#include "tests/app/dialog_watcher.h"

#include <chrono>

namespace app_testing {
namespace {

std::wstring TextOf(HWND window) {
    wchar_t buffer[512] = {};
    // WM_GETTEXT from another thread is sent to the owner thread, which
    // answers it from within the dialog's own message loop.
    DWORD_PTR copied = 0;
    // `copied` receives the WM_GETTEXT result, the count of characters copied without the
    // terminator.
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 2000,
                        &copied);
    return std::wstring(buffer, static_cast<size_t>(copied));
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        // Returning FALSE ends the enumeration at the first visible dialog.
        return FALSE;
    }
    return TRUE;
}

struct Children {
    SeenDialog* dialog;
    HWND firstButton = nullptr;
};

BOOL CALLBACK NoteChild(HWND window, LPARAM context) {
    auto* children = reinterpret_cast<Children*>(context);
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    const std::wstring kind = ClassOf(window);
    if (kind == L"Button") {
        children->dialog->buttons.push_back(TextOf(window));
        // Every button's text is kept, but only the first button is clicked.
        if (children->firstButton == nullptr) {
            children->firstButton = window;
        }
    } else if (kind == L"Static") {
        const std::wstring text = TextOf(window);
        if (!text.empty()) {
            children->dialog->texts.push_back(text);
        }
    }
    return TRUE;
}

}  // namespace

// thread_ is the last member, so every other member is set before Watch starts.
DialogWatcher::DialogWatcher() : uiThread_(GetCurrentThreadId()), thread_([this] { Watch(); }) {}

DialogWatcher::~DialogWatcher() {
    stop_ = true;
    thread_.join();
}

std::vector<SeenDialog> DialogWatcher::Seen() {
    const std::lock_guard lock(mutex_);
    return seen_;
}

void DialogWatcher::Watch() {
    using namespace std::chrono_literals;
    while (!stop_) {
        HWND dialog = nullptr;
        EnumThreadWindows(uiThread_, FindDialog, reinterpret_cast<LPARAM>(&dialog));
        if (dialog == nullptr) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        // A message sent to the dialog is answered only from its thread's
        // message loop, so the dialog has finished its creation by then.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &ignored);
        SeenDialog seen{TextOf(dialog), {}, {}};
        Children children{&seen};
        EnumChildWindows(dialog, NoteChild, reinterpret_cast<LPARAM>(&children));
        {
            const std::lock_guard lock(mutex_);
            // The copy is added under the lock because Seen() reads the list from the other
            // thread.
            seen_.push_back(seen);
        }
        if (children.firstButton != nullptr) {
            // Posting does not wait for the dialog's loop to handle the click.
            PostMessageW(children.firstButton, BM_CLICK, 0, 0);
        } else {
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
        // Waiting until the dialog is gone keeps the same one from being noted twice.
        while (!stop_ && IsWindow(dialog) && IsWindowVisible(dialog)) {
            std::this_thread::sleep_for(50ms);
        }
    }
}

}  // namespace app_testing
