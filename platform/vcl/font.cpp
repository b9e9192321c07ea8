#include "platform/vcl/font.h"

#include <algorithm>

#include "platform/vcl/win_text.h"

namespace vcl {

// The defaults of a new form: the typeface the form designer starts with.
TFont::TFont()
    : name_(u"Tahoma"),
      height_(-11),
      color_(clWindowText),
      charset_(DEFAULT_CHARSET),
      weight_(FW_NORMAL) {}

TFont::TFont(const TFont& other)
    : name_(other.name_),
      height_(other.height_),
      color_(other.color_),
      charset_(other.charset_),
      weight_(other.weight_),
      pixelsPerInch_(other.pixelsPerInch_) {}

TFont& TFont::operator=(const TFont& other) {
    if (this != &other) {
        name_ = other.name_;
        height_ = other.height_;
        color_ = other.color_;
        charset_ = other.charset_;
        weight_ = other.weight_;
        pixelsPerInch_ = other.pixelsPerInch_;
        Changed();
    }
    return *this;
}

void TFont::SetName(std::u16string name) {
    name_ = std::move(name);
    Changed();
}

void TFont::SetHeight(int height) {
    height_ = height;
    Changed();
}

void TFont::SetColor(TColor color) {
    color_ = color;
    Changed();
}

void TFont::SetPixelsPerInch(int pixelsPerInch) {
    if (pixelsPerInch > 0 && pixelsPerInch != pixelsPerInch_) {
        pixelsPerInch_ = pixelsPerInch;
        Changed();
    }
}

void TFont::SetCharset(BYTE charset) {
    charset_ = charset;
    Changed();
}

void TFont::AssignLogFont(const LOGFONTW& font) {
    name_ = FromWide(std::wstring_view(font.lfFaceName));
    height_ = font.lfHeight;
    charset_ = font.lfCharSet;
    weight_ = font.lfWeight;
    Changed();
}

HFONT TFont::Handle() const {
    if (!handle_) {
        LOGFONTW font{};
        font.lfHeight = MulDiv(height_, pixelsPerInch_, 96);
        font.lfWeight = weight_;
        font.lfCharSet = charset_;
        font.lfOutPrecision = OUT_DEFAULT_PRECIS;
        font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        font.lfQuality = DEFAULT_QUALITY;
        font.lfPitchAndFamily = DEFAULT_PITCH;
        const size_t length = std::min(name_.size(), size_t{LF_FACESIZE - 1});
        std::copy_n(name_.begin(), length, font.lfFaceName);
        handle_.reset(CreateFontIndirectW(&font));
    }
    return handle_.get();
}

// The old GDI font lives until the owner has taken the new one, so that no
// window ever holds a deleted font.
void TFont::Changed() {
    const UniqueFont previous = std::move(handle_);
    if (OnChange) {
        OnChange();
    }
}

COLORREF ColorToRGB(TColor color) {
    if ((color & kSystemColorFlag) != 0) {
        return GetSysColor(static_cast<int>(color & 0xFFu));
    }
    return static_cast<COLORREF>(color);
}

}  // namespace vcl
