#include <errno.h>
#include <iconv.h>

#include <bit>

#include "platform/rtl/charset_system.h"
#include "platform/rtl/charset_unicode.h"

namespace rtl {

namespace {

// iconv writes UTF-16 in the byte order we ask for; asking for the host's
// lets it write straight into the string.
constexpr const char* kHostUtf16 =
    std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE";

class Converter {
  public:
    explicit Converter(const Charset& charset)
        : handle_(iconv_open(kHostUtf16, std::string(charset.iconvName).c_str())) {}
    ~Converter() {
        if (IsOpen()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // One pass of iconv over what is left of the input (or, with `in` null,
    // the flush of its shift state) into the free room of `out` after
    // `written`. Returns 0 or the errno of the stop.
    int Run(char** in, size_t* inLeft, std::u16string& out, size_t& written) {
        char* outNext = reinterpret_cast<char*>(out.data() + written);
        size_t outLeft = (out.size() - written) * sizeof(char16_t);
        errno = 0;
        const size_t result = iconv(handle_, in, inLeft, &outNext, &outLeft);
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        written = out.size() - outLeft / sizeof(char16_t);
        return error;
    }

  private:
    iconv_t handle_;
};

void Grow(std::u16string& out) {
    out.resize(out.size() + out.size() / 2 + 16);
}

// Writes out what the converter holds back and returns it to its first state.
void Flush(Converter& converter, std::u16string& out, size_t& written) {
    while (converter.Run(nullptr, nullptr, out, written) == E2BIG) {
        Grow(out);
    }
}

}  // namespace

bool SystemCanDecode(const Charset& charset) {
    return !charset.iconvName.empty() && Converter(charset).IsOpen();
}

std::optional<std::u16string> SystemDecode(std::string_view bytes, const Charset& charset) {
    if (charset.iconvName.empty()) {
        return std::nullopt;
    }
    Converter converter(charset);
    if (!converter.IsOpen()) {
        return std::nullopt;
    }

    // Every set of the table gives at most one code unit per byte, so one pass
    // usually fills the string; the room grows should a set give more.
    std::u16string out(bytes.size() + 16, u'\0');
    size_t written = 0;
    // iconv's input pointer is not const, but iconv never writes through it.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        const int error = converter.Run(&in, &inLeft, out, written);
        if (error == 0) {
            break;
        }
        if (error == E2BIG) {
            Grow(out);
            continue;
        }
        // An invalid or cut-off sequence: its first byte becomes U+FFFD and
        // the conversion resumes at the next one, so every stop makes progress.
        // A character that the set holds back to compose it with a following
        // accent (windows-1258) is written out first, to keep the order.
        Flush(converter, out, written);
        if (written == out.size()) {
            Grow(out);
        }
        out[written++] = kReplacementChar;
        ++in;
        --inLeft;
    }
    Flush(converter, out, written);
    out.resize(written);
    return out;
}

}  // namespace rtl
