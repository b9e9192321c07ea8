// The accessible object of a text area, for systems that lend no proxy for
// edit fields: what assistive technology asks of an edit field, answered
// from the window's own edit messages (WM_GETTEXT, WM_SETTEXT) and its
// styles. Role ROLE_SYSTEM_TEXT, the whole text as the value, a name given
// by the program, focusable and focused, the client area's place on the
// screen and, as for the system's edit fields, no default action.
//
// Clients hold the object as long as they like, also in other processes;
// the window does not wait for them. When it goes, Disconnect cuts the
// object loose from it: COM then answers RPC_E_DISCONNECTED to remote
// clients, and the object itself CO_E_OBJNOTCONNECTED to those in process.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <atomic>
#include <string>
#include <utility>

namespace vcl {

class TextAreaAccessible final : public IAccessible, public IOleWindow {
  public:
    // A new object with one reference, the caller's; null without memory.
    static TextAreaAccessible* Create(HWND window, std::u16string name) noexcept;

    TextAreaAccessible(const TextAreaAccessible&) = delete;
    TextAreaAccessible& operator=(const TextAreaAccessible&) = delete;

    void SetName(std::u16string name) { name_ = std::move(name); }
    // The window is going: every later call answers CO_E_OBJNOTCONNECTED.
    void Disconnect() noexcept;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: clients call the methods of IAccessible directly, as they
    // do on the system's own objects; late binding is not offered.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

    // IOleWindow: the window of the object, for WindowFromAccessibleObject.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;

  private:
    TextAreaAccessible(HWND window, std::u16string name);
    ~TextAreaAccessible() = default;

    // S_OK when the window is still there and `child` names the object
    // itself, the only one it has.
    HRESULT CheckSelf(const VARIANT& child) const;
    bool HasFocus() const;
    RECT ClientOnScreen() const;

    std::atomic<ULONG> references_{1};
    // Null once disconnected.
    HWND window_;
    std::u16string name_;
};

}  // namespace vcl
