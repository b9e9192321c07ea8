#include <windows.h>

#include "platform/rtl/charset_pieces.h"
#include "platform/rtl/charset_system.h"

namespace rtl {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

bool HasCodePage(const Charset& charset) {
    return charset.codePage != 0 && IsValidCodePage(charset.codePage);
}

size_t MaxCharSize(UINT codePage) {
    CPINFO info{};
    return GetCPInfo(codePage, &info) && info.MaxCharSize > 0 ? info.MaxCharSize : 4;
}

// Without MB_ERR_INVALID_CHARS, Windows turns a bad sequence of a multi-byte
// code page into "?" or U+30FB and may swallow the byte after it; with it, the
// call refuses the whole piece, and DecodeInPieces finds the bad bytes.
bool ConvertPiece(UINT codePage, std::string_view piece, std::u16string& out) {
    if (piece.empty()) {
        return true;
    }
    const size_t before = out.size();
    const int length = static_cast<int>(piece.size());  // at most kLargestPiece
    out.resize(before + piece.size());
    int written = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, piece.data(), length,
                                      reinterpret_cast<wchar_t*>(out.data() + before), length);
    if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        const int needed =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, piece.data(), length, nullptr, 0);
        if (needed > 0) {
            out.resize(before + static_cast<size_t>(needed));
            written = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, piece.data(), length,
                                          reinterpret_cast<wchar_t*>(out.data() + before), needed);
        }
    }
    out.resize(before + static_cast<size_t>(written > 0 ? written : 0));
    return written > 0;
}

}  // namespace

bool SystemCanDecode(const Charset& charset) {
    return HasCodePage(charset);
}

std::optional<std::u16string> SystemDecode(std::string_view bytes, const Charset& charset) {
    if (!HasCodePage(charset)) {
        return std::nullopt;
    }
    const UINT codePage = charset.codePage;
    return DecodeInPieces(bytes, MaxCharSize(codePage),
                          [codePage](std::string_view piece, std::u16string& out) {
                              return ConvertPiece(codePage, piece, out);
                          });
}

}  // namespace rtl
