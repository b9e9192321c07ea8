/*
 * Answers WM_GETOBJECT for a text area. It first tries the system's edit proxy, with the area's
 * name annotated on the window. Failing that, it creates a TextAreaAccessible of its own once and
 * hands out that same object on later requests. name_ is the single source of the name, and
 * SetName pushes it to whichever of the two is in use. WindowGoing disconnects the own object and
 * clears the annotation, and the destructor calls it too.
 */
#include "platform/vcl/accessibility/text_area_accessibility.h"

#include <oleacc.h>

#include <utility>

#include "platform/vcl/accessibility/accessibility_functions.h"
#include "platform/vcl/accessibility/text_area_accessible.h"

namespace vcl {
namespace {

// The identities of the system's annotation service and of the name
// property, as its documentation gives them: the import library's symbols
// of these are no GUIDs in a static link.
constexpr GUID kAccPropServicesClass = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kNameProperty = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// OBJID_CLIENT is a negative LONG; as a DWORD it compares with the low 32 bits of lParam.
constexpr auto kClientObject = static_cast<DWORD>(OBJID_CLIENT);

// A new service instance is made for each use, and the caller releases it. On failure this returns
// null, and annotation is skipped.
IAccPropServices* AnnotationService() {
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER,
                                kAccPropServicesInterface, reinterpret_cast<void**>(&services)))) {
        return nullptr;
    }
    return services;
}

// A failed LresultFromObject gives an error code, which is no reference.
LRESULT ReferenceOrNone(LRESULT result) {
    return result > 0 ? result : 0;
}

}  // namespace

TextAreaAccessibility::~TextAreaAccessibility() {
    WindowGoing();
}

void TextAreaAccessibility::SetName(std::u16string name) {
    name_ = std::move(name);
    // The own object keeps its own copy of the name, so it has to be told of each change.
    if (ownObject_ != nullptr) {
        ownObject_->SetName(name_);
    }
    // Only an already annotated window is updated here. A name set before any proxy was handed out
    // is annotated when the first proxy is.
    if (annotatedWindow_ != nullptr) {
        AnnotateName(annotatedWindow_);
    }
}

LRESULT TextAreaAccessibility::AnswerGetObject(HWND window, WPARAM flags, LPARAM objectId) {
    // The object identifier is a DWORD, also where lParam is wider.
    if (static_cast<DWORD>(objectId) != kClientObject ||
        Accessibility().LresultFromObject == nullptr) {
        return 0;
    }
    // The proxy is preferred; the own object serves only where no proxy can be had.
    if (const LRESULT proxy = AnswerWithSystemProxy(window, flags); proxy != 0) {
        return proxy;
    }
    return AnswerWithOwnObject(window, flags);
}

LRESULT TextAreaAccessibility::AnswerWithSystemProxy(HWND window, WPARAM flags) {
    const AccessibilityFunctions& oleacc = Accessibility();
    if (oleacc.CreateStdAccessibleProxyW == nullptr) {
        return 0;
    }
    IAccessible* proxy = nullptr;
    if (FAILED(oleacc.CreateStdAccessibleProxyW(window, L"Edit", OBJID_CLIENT,
                                                __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&proxy)))) {
        return 0;
    }
    // A window is annotated once, and SetName keeps that annotation current afterwards.
    // annotatedWindow_ is set only on success, so a failed annotation is tried again on the next
    // request.
    if (annotatedWindow_ != window) {
        AnnotateName(window);
    }
    const LRESULT reference =
        ReferenceOrNone(oleacc.LresultFromObject(__uuidof(IAccessible), flags, proxy));
    // LresultFromObject takes its own reference for the client, so this one is released on success
    // and on failure alike.
    proxy->Release();
    return reference;
}

LRESULT TextAreaAccessibility::AnswerWithOwnObject(HWND window, WPARAM flags) {
    if (ownObject_ == nullptr) {
        // The object is kept across requests, so every client reaches the same one until
        // WindowGoing releases it.
        ownObject_ = TextAreaAccessible::Create(window, name_);
        if (ownObject_ == nullptr) {
            return 0;
        }
    }
    return ReferenceOrNone(Accessibility().LresultFromObject(
        __uuidof(IAccessible), flags, static_cast<IAccessible*>(ownObject_)));
}

void TextAreaAccessibility::AnnotateName(HWND window) {
    IAccPropServices* services = AnnotationService();
    if (services == nullptr) {
        return;
    }
    if (SUCCEEDED(services->SetHwndPropStr(window, kClientObject, CHILDID_SELF, kNameProperty,
                                           reinterpret_cast<const wchar_t*>(name_.c_str())))) {
        annotatedWindow_ = window;
    }
    services->Release();
}

void TextAreaAccessibility::ClearAnnotation() noexcept {
    if (annotatedWindow_ == nullptr) {
        return;
    }
    if (IAccPropServices* services = AnnotationService()) {
        // Removes only the name property that AnnotateName set, on the window it was set for.
        services->ClearHwndProps(annotatedWindow_, kClientObject, CHILDID_SELF, &kNameProperty, 1);
        services->Release();
    }
    annotatedWindow_ = nullptr;
}

void TextAreaAccessibility::WindowGoing() noexcept {
    if (ownObject_ != nullptr) {
        // Disconnecting before releasing cuts off clients that still hold the object, so from then
        // on their calls report it as no longer connected.
        ownObject_->Disconnect();
        ownObject_->Release();
        ownObject_ = nullptr;
    }
    ClearAnnotation();
}

void TextAreaAccessibility::ValueChanged(HWND window) {
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace vcl
