/*
 * The IAccessible object a text area hands out where the system's edit proxy is not available. It
 * is a single object with no children, in the role of text; its value is the window's text and its
 * location is the window's client rectangle. Queries about the area pass through CheckSelf or test
 * window_ directly. Once Disconnect has cleared window_, they answer CO_E_OBJNOTCONNECTED, even
 * though clients may still hold references. The object counts its own references and deletes
 * itself on the last Release. Strings go out as BSTRs from the lazily loaded SysAllocStringLen.
 */
#include "platform/vcl/accessibility/text_area_accessible.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/vcl/accessibility/accessibility_functions.h"

namespace vcl {
namespace {

// A new BSTR of `length` characters, uninitialised but for the closing
// null; null without memory.
BSTR NewString(UINT length) {
    // With a null source, SysAllocStringLen allocates without copying. Without oleaut32 nothing
    // can be allocated, and callers report E_OUTOFMEMORY.
    const auto allocate = Accessibility().SysAllocStringLen;
    return allocate != nullptr ? allocate(nullptr, length) : nullptr;
}

// The whole variant is zeroed first, so no earlier contents of its union are left behind VT_EMPTY.
void SetEmpty(VARIANT* variant) {
    *variant = VARIANT{};
    variant->vt = VT_EMPTY;
}

void SetLong(VARIANT* variant, LONG value) {
    SetEmpty(variant);
    variant->vt = VT_I4;
    variant->lVal = value;
}

// A BSTR out-parameter that has nothing to say.
HRESULT NoText(BSTR* text, HRESULT result) {
    *text = nullptr;
    // The out-parameter is set to null on this path as well, so a client never frees a pointer
    // that was never written.
    return result;
}

}  // namespace

TextAreaAccessible* TextAreaAccessible::Create(HWND window, std::u16string name) noexcept {
    // With nothrow, a failed allocation gives null, which AnswerWithOwnObject turns into the
    // window's default handling.
    return new (std::nothrow) TextAreaAccessible(window, std::move(name));
}

TextAreaAccessible::TextAreaAccessible(HWND window, std::u16string name)
    : window_(window), name_(std::move(name)) {}

void TextAreaAccessible::Disconnect() noexcept {
    // Later calls do nothing, so the object is disconnected from COM only once.
    if (window_ == nullptr) {
        return;
    }
    // window_ is cleared first; from here on, every check in this object reports the object as not
    // connected.
    window_ = nullptr;
    // Drops the references that COM holds for remote clients. The caller
    // still holds its own, so the object outlives this call.
    CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

// The object has no children, so only CHILDID_SELF given as VT_I4 is valid; a child id of 1, for
// example, gives E_INVALIDARG.
HRESULT TextAreaAccessible::CheckSelf(const VARIANT& child) const {
    if (window_ == nullptr) {
        return CO_E_OBJNOTCONNECTED;
    }
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF ? S_OK : E_INVALIDARG;
}

bool TextAreaAccessible::HasFocus() const {
    return GetFocus() == window_;
}

RECT TextAreaAccessible::ClientOnScreen() const {
    RECT client{};
    GetClientRect(window_, &client);
    // The RECT is read as its two corner POINTs, so both corners are converted from client to
    // screen coordinates.
    MapWindowPoints(window_, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

HRESULT TextAreaAccessible::QueryInterface(REFIID interfaceId, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // IUnknown, IDispatch and IAccessible share one pointer, and IOleWindow gets its own. AddRef
    // runs only on success, so a refused interface adds no reference.
    if (interfaceId == __uuidof(IUnknown) || interfaceId == __uuidof(IDispatch) ||
        interfaceId == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
    } else if (interfaceId == __uuidof(IOleWindow)) {
        *object = static_cast<IOleWindow*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TextAreaAccessible::AddRef() {
    return ++references_;
}

ULONG TextAreaAccessible::Release() {
    const ULONG left = --references_;
    // At zero the object deletes itself, so nothing may use it after its last Release;
    // TextAreaAccessibility sets its pointer to null right after releasing.
    if (left == 0) {
        delete this;
    }
    return left;
}

// There is no type information. Clients use the IAccessible methods directly, so IDispatch's
// members answer zero or E_NOTIMPL.
HRESULT TextAreaAccessible::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT TextAreaAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) {
        *info = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT TextAreaAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT TextAreaAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) {
    return E_NOTIMPL;
}

// The parent is the window object of the same window, as for every client
// area the system describes.
HRESULT TextAreaAccessible::get_accParent(IDispatch** parent) {
    if (parent == nullptr) {
        return E_POINTER;
    }
    *parent = nullptr;
    if (window_ == nullptr) {
        return CO_E_OBJNOTCONNECTED;
    }
    const auto accessibleObjectFromWindow = Accessibility().AccessibleObjectFromWindow;
    if (accessibleObjectFromWindow == nullptr) {
        // Without oleacc's function there is no parent to give; the answer is S_FALSE with a null
        // parent, not an error.
        return S_FALSE;
    }
    return accessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW),
                                      __uuidof(IDispatch), reinterpret_cast<void**>(parent));
}

HRESULT TextAreaAccessible::get_accChildCount(LONG* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return window_ != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT TextAreaAccessible::get_accChild(VARIANT, IDispatch** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Any child request is invalid, because the area has no children; a disconnected object
    // reports that first.
    return window_ != nullptr ? E_INVALIDARG : CO_E_OBJNOTCONNECTED;
}

HRESULT TextAreaAccessible::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT self = CheckSelf(child); self != S_OK) {
        return NoText(name, self);
    }
    // An empty name gives S_FALSE with a null BSTR, the usual answer for a property that has no
    // value.
    if (name_.empty()) {
        return NoText(name, S_FALSE);
    }
    *name = NewString(static_cast<UINT>(name_.size()));
    if (*name == nullptr) {
        return E_OUTOFMEMORY;
    }
    // The BSTR holds exactly name_'s code units, and its closing null comes from the allocation.
    // Both sides are 16-bit units, so they copy one to one.
    std::copy(name_.begin(), name_.end(), *name);
    return S_OK;
}

HRESULT TextAreaAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT self = CheckSelf(child); self != S_OK) {
        return NoText(value, self);
    }
    // The string is sized from the reported length, and the buffer given is one unit larger for
    // the null. For example, a length of 10 allows 11 units.
    const auto length = static_cast<UINT>(GetWindowTextLengthW(window_));
    *value = NewString(length);
    if (*value == nullptr) {
        return E_OUTOFMEMORY;
    }
    // GetWindowTextW may copy fewer units than the reported length, so the terminator goes after
    // what was actually copied.
    const int copied = GetWindowTextW(window_, *value, static_cast<int>(length) + 1);
    (*value)[copied] = L'\0';
    return S_OK;
}

HRESULT TextAreaAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (description == nullptr) {
        return E_POINTER;
    }
    const HRESULT self = CheckSelf(child);
    // A child that passes the check has no description: S_FALSE and a null string.
    return NoText(description, self == S_OK ? S_FALSE : self);
}

HRESULT TextAreaAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) {
        return E_POINTER;
    }
    SetEmpty(role);
    if (const HRESULT self = CheckSelf(child); self != S_OK) {
        return self;
    }
    // ROLE_SYSTEM_TEXT is the role the system's edit field reports.
    SetLong(role, ROLE_SYSTEM_TEXT);
    return S_OK;
}

HRESULT TextAreaAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) {
        return E_POINTER;
    }
    SetEmpty(state);
    if (const HRESULT self = CheckSelf(child); self != S_OK) {
        return self;
    }
    // The area can always take the focus; the other flags follow the window's current state.
    LONG flags = STATE_SYSTEM_FOCUSABLE;
    if (HasFocus()) {
        flags |= STATE_SYSTEM_FOCUSED;
    }
    if (IsWindowVisible(window_) == FALSE) {
        flags |= STATE_SYSTEM_INVISIBLE;
    }
    if (IsWindowEnabled(window_) == FALSE) {
        flags |= STATE_SYSTEM_UNAVAILABLE;
    }
    // Read-only comes from the ES_READONLY style, the same style put_accValue checks before it
    // writes.
    if ((GetWindowLongPtrW(window_, GWL_STYLE) & ES_READONLY) != 0) {
        flags |= STATE_SYSTEM_READONLY;
    }
    SetLong(state, flags);
    return S_OK;
}

HRESULT TextAreaAccessible::get_accHelp(VARIANT child, BSTR* help) {
    if (help == nullptr) {
        return E_POINTER;
    }
    const HRESULT self = CheckSelf(child);
    return NoText(help, self == S_OK ? S_FALSE : self);
}

HRESULT TextAreaAccessible::get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) {
    if (helpFile == nullptr || topic == nullptr) {
        return E_POINTER;
    }
    *topic = -1;
    const HRESULT self = CheckSelf(child);
    return NoText(helpFile, self == S_OK ? S_FALSE : self);
}

HRESULT TextAreaAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut == nullptr) {
        return E_POINTER;
    }
    const HRESULT self = CheckSelf(child);
    return NoText(shortcut, self == S_OK ? S_FALSE : self);
}

HRESULT TextAreaAccessible::get_accFocus(VARIANT* focused) {
    if (focused == nullptr) {
        return E_POINTER;
    }
    SetEmpty(focused);
    if (window_ == nullptr) {
        return CO_E_OBJNOTCONNECTED;
    }
    // If the focus is elsewhere, the answer is S_FALSE with VT_EMPTY.
    if (!HasFocus()) {
        return S_FALSE;
    }
    SetLong(focused, CHILDID_SELF);
    return S_OK;
}

HRESULT TextAreaAccessible::get_accSelection(VARIANT* selected) {
    if (selected == nullptr) {
        return E_POINTER;
    }
    SetEmpty(selected);
    // Nothing inside the area can be selected, so the selection is always empty.
    return window_ != nullptr ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

// Edit fields have no default action: what a click does, a caret does.
HRESULT TextAreaAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action == nullptr) {
        return E_POINTER;
    }
    const HRESULT self = CheckSelf(child);
    // DISP_E_MEMBERNOTFOUND says that no default action exists, as opposed to a bad child id.
    return NoText(action, self == S_OK ? DISP_E_MEMBERNOTFOUND : self);
}

HRESULT TextAreaAccessible::accDoDefaultAction(VARIANT child) {
    const HRESULT self = CheckSelf(child);
    return self == S_OK ? DISP_E_MEMBERNOTFOUND : self;
}

// Of the selection flags only taking the focus means anything for an
// object without children.
HRESULT TextAreaAccessible::accSelect(LONG flags, VARIANT child) {
    if (const HRESULT self = CheckSelf(child); self != S_OK) {
        return self;
    }
    // The flags must be exactly SELFLAG_TAKEFOCUS; a combination with any other flag is refused.
    if (flags != SELFLAG_TAKEFOCUS) {
        return DISP_E_MEMBERNOTFOUND;
    }
    SetFocus(window_);
    return S_OK;
}

HRESULT TextAreaAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
        return E_POINTER;
    }
    *left = *top = *width = *height = 0;
    if (const HRESULT self = CheckSelf(child); self != S_OK) {
        return self;
    }
    // Width and height come from the corners. For example, a client area from (100, 50) to (400,
    // 250) gives 300 by 200.
    const RECT place = ClientOnScreen();
    *left = place.left;
    *top = place.top;
    *width = place.right - place.left;
    *height = place.bottom - place.top;
    return S_OK;
}

// Nothing lies inside the area, and its neighbours are the window object's
// to find.
HRESULT TextAreaAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    if (end == nullptr) {
        return E_POINTER;
    }
    SetEmpty(end);
    if (const HRESULT self = CheckSelf(start); self != S_OK) {
        return self;
    }
    // A valid direction leads nowhere and gives S_FALSE; any value outside the NAVDIR range gives
    // E_INVALIDARG.
    return direction >= NAVDIR_UP && direction <= NAVDIR_LASTCHILD ? S_FALSE : E_INVALIDARG;
}

HRESULT TextAreaAccessible::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (child == nullptr) {
        return E_POINTER;
    }
    SetEmpty(child);
    if (window_ == nullptr) {
        return CO_E_OBJNOTCONNECTED;
    }
    const RECT place = ClientOnScreen();
    // PtInRect excludes the right and bottom edges, so a point on them is outside the area.
    if (PtInRect(&place, POINT{x, y}) == FALSE) {
        return S_FALSE;
    }
    SetLong(child, CHILDID_SELF);
    return S_OK;
}

HRESULT TextAreaAccessible::put_accName(VARIANT child, BSTR) {
    const HRESULT self = CheckSelf(child);
    // The name can be changed only through SetName on the owning TextAreaAccessibility.
    return self == S_OK ? E_NOTIMPL : self;
}

// As the system's edit field takes a new value: the whole text replaced,
// unless the field is read-only.
HRESULT TextAreaAccessible::put_accValue(VARIANT child, BSTR value) {
    if (const HRESULT self = CheckSelf(child); self != S_OK) {
        return self;
    }
    if ((GetWindowLongPtrW(window_, GWL_STYLE) & ES_READONLY) != 0) {
        return E_ACCESSDENIED;
    }
    // A null BSTR is COM's empty string, so it is sent as "".
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value != nullptr ? value : L""));
    return S_OK;
}

HRESULT TextAreaAccessible::GetWindow(HWND* window) {
    if (window == nullptr) {
        return E_POINTER;
    }
    *window = window_;
    // The window is written out even when disconnected, so the caller then receives null along
    // with the error.
    return window_ != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT TextAreaAccessible::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

}  // namespace vcl
