// The small vocabulary every part of the form library shares: the root object,
// the event types the components raise, colours and the bounds of a control.
#pragma once

#include <cstdint>
#include <functional>

namespace vcl {

// Root of every component, so that an event can name whoever raised it.
class TObject {
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A click and similar events: the component that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;
// A typed character (one UTF-16 code unit); setting Key to 0 discards it.
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;

// Binds a member handler of a form to an event, the way the designer does.
template <class Form>
TNotifyEvent Bind(Form* form, void (Form::*handler)(TObject*)) {
    return [form, handler](TObject* Sender) { (form->*handler)(Sender); };
}

template <class Form>
TKeyPressEvent Bind(Form* form, void (Form::*handler)(TObject*, char16_t&)) {
    return [form, handler](TObject* Sender, char16_t& Key) { (form->*handler)(Sender, Key); };
}

// A colour as 0x00BBGGRR, or one of the system colours below (high bit set,
// low byte the COLOR_* index), resolved when painted.
using TColor = std::uint32_t;
inline constexpr TColor kSystemColorFlag = 0x80000000u;
inline constexpr TColor clWindowText = kSystemColorFlag | 8u;  // COLOR_WINDOWTEXT
inline constexpr TColor clBtnFace = kSystemColorFlag | 15u;    // COLOR_BTNFACE
inline constexpr TColor clWindow = kSystemColorFlag | 5u;      // COLOR_WINDOW
inline constexpr TColor clRed = 0x000000FFu;

// Position and size in the parent's client area, in pixels.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// How a control keeps to an edge of its parent.
enum class TAlign { alNone, alTop, alBottom };

}  // namespace vcl
