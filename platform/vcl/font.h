// A control's font: typeface, character height and colour. It holds the GDI
// font made from them, shared with every other font of the same description
// (the controls of a form mostly have one), and takes another after a change
// of anything but the colour, which a GDI font does not carry.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/vcl_types.h"

namespace vcl {

using SharedFont = std::shared_ptr<std::remove_pointer_t<HFONT>>;

class TFont {
  public:
    TFont();
    // Copies the description only; the copy finds its GDI font itself.
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);

    const std::u16string& Name() const { return name_; }
    void SetName(std::u16string name);
    // Negative: the character height in pixels, without the internal leading.
    int Height() const { return height_; }
    void SetHeight(int height);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    BYTE Charset() const { return charset_; }
    void SetCharset(BYTE charset);

    // The dots per inch the GDI font is made for; Height is given for 96.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int pixelsPerInch);

    // Takes every setting of a logical font the system supplies.
    void AssignLogFont(const LOGFONTW& font);

    // The GDI font for these settings, found or made on first use after a change.
    HFONT Handle() const;

    // Runs after every change, so that the owning control can apply the font
    // (a change of the colour only keeps the same Handle()).
    std::function<void()> OnChange;

  private:
    // After a change: `remake` when the GDI font no longer fits.
    void Changed(bool remake = true);

    std::u16string name_;
    int height_;
    TColor color_;
    BYTE charset_;
    LONG weight_;
    int pixelsPerInch_ = 96;
    mutable SharedFont handle_;
};

// The GDI font for a description, shared while anyone holds it.
SharedFont FindOrMakeFont(const LOGFONTW& description);

// The colour a TColor stands for now: the system colour it names, or itself.
COLORREF ColorToRGB(TColor color);

}  // namespace vcl
