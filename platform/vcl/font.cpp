/*
 * Gives each TFont a GDI font from a cache that holds weak pointers, so the cache never keeps a
 * font alive; the last shared owner deletes it with DeleteObject. Expired entries are dropped on
 * each lookup. A TFont makes its handle lazily in Handle(). On a change it drops that handle,
 * unless only the colour changed, and calls OnChange, where the owner can take the new one.
 * ColorToRGB turns a system colour into its current RGB value.
 */
#include "platform/vcl/font.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/vcl/win_text.h"

namespace vcl {
namespace {

struct CachedFont {
    LOGFONTW description;
    std::weak_ptr<std::remove_pointer_t<HFONT>> font;
};

// Only these fields are compared; two descriptions that differ elsewhere, such as in lfItalic,
// share one font.
bool SameDescription(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfCharSet == b.lfCharSet &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::wcscmp(a.lfFaceName, b.lfFaceName) == 0;
}

}  // namespace

// The fonts of the user-interface thread, the only one that makes them; a
// font is deleted with the last TFont that holds it.
SharedFont FindOrMakeFont(const LOGFONTW& description) {
    static std::vector<CachedFont> cache;
    std::erase_if(cache, [](const CachedFont& entry) { return entry.font.expired(); });
    for (const CachedFont& entry : cache) {
        if (SameDescription(entry.description, description)) {
            // Expired entries were erased just above, so lock() yields a live font.
            return entry.font.lock();
        }
    }
    SharedFont font(CreateFontIndirectW(&description), GdiObjectDeleter{});
    cache.push_back({description, font});
    return font;
}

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
        // Changed runs even when the values are equal, dropping the handle and firing OnChange;
        // OnChange itself is not copied, so the owner's callback stays.
        Changed();
    }
    return *this;
}

void TFont::SetName(std::u16string name) {
    if (name != name_) {
        name_ = std::move(name);
        Changed();
    }
}

void TFont::SetHeight(int height) {
    if (height != height_) {
        height_ = height;
        Changed();
    }
}

void TFont::SetColor(TColor color) {
    if (color != color_) {
        color_ = color;
        // The colour is not part of the GDI font, so the handle is kept.
        Changed(false);
    }
}

void TFont::SetPixelsPerInch(int pixelsPerInch) {
    // A zero or negative DPI is ignored, and the last positive one stays.
    if (pixelsPerInch > 0 && pixelsPerInch != pixelsPerInch_) {
        pixelsPerInch_ = pixelsPerInch;
        Changed();
    }
}

void TFont::SetCharset(BYTE charset) {
    if (charset != charset_) {
        charset_ = charset;
        Changed();
    }
}

void TFont::AssignLogFont(const LOGFONTW& font) {
    // Nothing is compared here, so Changed always runs; colour and DPI keep their values.
    name_ = FromWide(std::wstring_view(font.lfFaceName));
    height_ = font.lfHeight;
    charset_ = font.lfCharSet;
    weight_ = font.lfWeight;
    Changed();
}

HFONT TFont::Handle() const {
    if (!handle_) {
        LOGFONTW font{};
        // Example: a height of -11 at 120 DPI gives MulDiv(-11, 120, 96) = -14.
        font.lfHeight = MulDiv(height_, pixelsPerInch_, 96);
        font.lfWeight = weight_;
        font.lfCharSet = charset_;
        font.lfOutPrecision = OUT_DEFAULT_PRECIS;
        font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        font.lfQuality = DEFAULT_QUALITY;
        font.lfPitchAndFamily = DEFAULT_PITCH;
        // At most LF_FACESIZE - 1 units are copied, so the zeroed last element ends the face name.
        const size_t length = std::min(name_.size(), size_t{LF_FACESIZE - 1});
        std::copy_n(name_.begin(), length, font.lfFaceName);
        handle_ = FindOrMakeFont(font);
    }
    return handle_.get();
}

// The old GDI font lives until the owner has taken the new one, so that no
// window ever holds a deleted font.
void TFont::Changed(bool remake) {
    // previous holds the old font until this function returns, after OnChange; with remake false,
    // handle_ is left alone.
    const SharedFont previous = remake ? std::move(handle_) : nullptr;
    if (OnChange) {
        OnChange();
    }
}

COLORREF ColorToRGB(TColor color) {
    if ((color & kSystemColorFlag) != 0) {
        // The low byte of a system colour is the index passed to GetSysColor.
        return GetSysColor(static_cast<int>(color & 0xFFu));
    }
    return static_cast<COLORREF>(color);
}

}  // namespace vcl
