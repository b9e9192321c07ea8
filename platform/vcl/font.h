// A control's font: typeface, character height and colour. It owns the GDI
// font made from them and remakes it after a change.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/vcl_types.h"

namespace vcl {

class TFont {
  public:
    TFont();
    // Copies the description only; each copy makes its own GDI font.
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

    // The GDI font for these settings, made on first use after a change.
    HFONT Handle() const;

    // Runs after every change, so that the owning control can apply the font.
    std::function<void()> OnChange;

  private:
    void Changed();

    std::u16string name_;
    int height_;
    TColor color_;
    BYTE charset_;
    LONG weight_;
    int pixelsPerInch_ = 96;
    mutable UniqueFont handle_;
};

// The colour a TColor stands for now: the system colour it names, or itself.
COLORREF ColorToRGB(TColor color);

}  // namespace vcl
