// What a text area of the library shows assistive technology: its
// accessible object on WM_GETOBJECT, an edit field's, and the WinEvent an
// edit field raises when its text changes.
//
// Where the system lends its proxy for edit fields (oleacc's
// CreateStdAccessibleProxyW with the class "Edit"), the area is described
// by it: the proxy speaks the edit messages that the area answers, and
// gives screen readers the caret, the lines and the selection. Its name,
// which the proxy would take from a label beside the field, is annotated
// on the window (IAccPropServices). Elsewhere, under Wine for one, the area
// hands out an object of its own (text_area_accessible.h).
#pragma once

#include <windows.h>

#include <string>

namespace vcl {

class TextAreaAccessible;

class TextAreaAccessibility {
  public:
    TextAreaAccessibility() = default;
    ~TextAreaAccessibility();
    TextAreaAccessibility(const TextAreaAccessibility&) = delete;
    TextAreaAccessibility& operator=(const TextAreaAccessibility&) = delete;

    // The short name a screen reader says for the area.
    void SetName(std::u16string name);

    // WM_GETOBJECT: the reference to the client object, or 0 for the
    // window's default handling.
    LRESULT AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId);

    // The window is being destroyed: objects that clients still hold let go of it.
    void WindowGoing() noexcept;

    // The text changed: EVENT_OBJECT_VALUECHANGE, as the system's edit field
    // raises it. EVENT_OBJECT_FOCUS the system raises itself for every
    // window that takes the focus; a second one would be announced twice.
    static void ValueChanged(HWND window);

  private:
    LRESULT AnswerWithSystemProxy(HWND window, WPARAM flags);
    LRESULT AnswerWithOwnObject(HWND window, WPARAM flags);
    void AnnotateName(HWND window);
    void ClearAnnotation() noexcept;

    std::u16string name_;
    TextAreaAccessible* ownObject_ = nullptr;
    // The window whose name has been annotated for the system's proxy.
    HWND annotatedWindow_ = nullptr;
};

}  // namespace vcl
