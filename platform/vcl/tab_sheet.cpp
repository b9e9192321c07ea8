/*
 * A page of a page control: it starts hidden, makes its own container window, and adds itself to
 * the page control. It also tells the page control of caption changes and of its own destruction.
 */
#include "platform/vcl/tab_sheet.h"

#include "platform/vcl/page_control.h"

namespace vcl {

TTabSheet::TTabSheet(TPageControl* pageControl)
    : TWinControl(pageControl), pageControl_(pageControl) {
    // Hidden before the window exists, so CreateHandle leaves out WS_VISIBLE.
    SetVisible(false);
    // The clip styles keep the page from painting over its children and siblings.
    CreateHandle({nullptr, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT});
    pageControl_->AddPage(*this);
}

TTabSheet::~TTabSheet() {
    if (pageControl_ != nullptr) {
        pageControl_->RemovePage(*this);
    }
}

void TTabSheet::SetCaption(std::u16string_view caption) {
    TWinControl::SetCaption(caption);
    if (pageControl_ != nullptr) {
        pageControl_->SetTabCaption(*this, caption);
    }
}

void TTabSheet::WndProc(TMessage& message) {
    if (message.Msg == WM_ERASEBKGND) {
        EraseBackground(reinterpret_cast<HDC>(message.WParam));
        // A nonzero result tells the system the background is erased, so no default erase follows.
        message.Result = 1;
        return;
    }
    TWinControl::WndProc(message);
}

}  // namespace vcl
