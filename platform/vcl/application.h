// The application object: it prepares the user-interface thread, makes and
// owns the forms, runs the message loop until the main form closes, and
// reports an exception that no handler caught.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/form.h"

namespace vcl {

// The platform's start-up of its modules, before the application object is
// initialised: the style manager learns the resource type of the styles.
void InitializePlatformModules();

class TApplication : public TObject {
  public:
    // The one application object of the process while it lives.
    TApplication();
    ~TApplication() override;

    // COM on this thread (a single-threaded apartment), the common controls,
    // and this object as the receiver of uncaught exceptions.
    void Initialize();

    // The main form carries the program's taskbar button itself. This object
    // has no window of its own, so no other window ever carries one.
    bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
    void SetMainFormOnTaskBar(bool value) { mainFormOnTaskBar_ = value; }

    // The caption of the box that reports an uncaught exception.
    const std::u16string& Title() const { return title_; }
    void SetTitle(std::u16string title) { title_ = std::move(title); }

    // Makes a form of class `Form` (its creation handler runs inside its
    // constructor, before it is first shown), stores it in `reference` and
    // keeps it until the application object ends. The first form made is
    // the main form.
    template <class Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        FormCreated(*form, [&reference] { reference = nullptr; });
        forms_.push_back(std::move(form));
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches messages until it has closed; then
    // COM is uninitialised. Gives the exit code of the loop.
    int Run();

    // The box for an exception that escaped a handler: its message, with
    // the title as caption, owned by the main form, which stays open.
    void ShowException(std::exception_ptr error);

  private:
    void FormCreated(TForm& form, std::function<void()> forget);
    void ReleaseForms();

    bool mainFormOnTaskBar_ = false;
    bool comInitialized_ = false;
    std::u16string title_;
    TForm* mainForm_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
    // Empty the variables CreateForm stored the forms in, when they go.
    std::vector<std::function<void()>> forgetters_;
};

// The application object while one lives, else null.
extern TApplication* Application;

}  // namespace vcl
