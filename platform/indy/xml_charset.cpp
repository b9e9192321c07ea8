/*
 * Picks the character set of an XML body. It first matches the body's leading bytes against a
 * fixed list of signatures, then reads the encoding pseudo-attribute of an XML declaration, and
 * otherwise takes UTF-8. Each result is a BodyCharset that carries either a set name or a UCS-4
 * byte order, plus the count of leading bytes to skip. IsXmlMediaType separately decides whether a
 * media type is XML at all.
 */
#include <array>

#include "platform/indy/body_charset.h"

namespace indy {

namespace {

struct Signature {
    std::string_view bytes;
    BodyCharset charset;
};

// skipped is the number of leading bytes, a byte-order mark, that the text leaves out.
BodyCharset Named(std::string_view name, std::size_t skipped) {
    return BodyCharset{BodyCharset::Kind::Named, std::string(name), {}, skipped};
}

BodyCharset Ucs4(const Ucs4Order& order, std::size_t skipped) {
    return BodyCharset{BodyCharset::Kind::Ucs4, {}, order, skipped};
}

// The first bytes of an entity, most specific first: the byte-order marks
// (left out of the text), then "<" or "<?" in each 16- and 32-bit form.
const std::array<Signature, 13>& Signatures() {
    using namespace std::string_view_literals;
    // The table is built once, on first use. The first prefix that matches wins, so a longer
    // signature must stand before any shorter signature that is its prefix.
    static const std::array<Signature, 13> signatures{{
        {"\x00\x00\xFE\xFF"sv, Ucs4(kUcs4BigEndian, 4)},
        {"\xFF\xFE\x00\x00"sv, Ucs4(kUcs4LittleEndian, 4)},
        {"\x00\x00\xFF\xFE"sv, Ucs4(kUcs4Order2143, 4)},
        {"\xFE\xFF\x00\x00"sv, Ucs4(kUcs4Order3412, 4)},
        {"\xFE\xFF"sv, Named("UTF-16BE", 2)},
        {"\xFF\xFE"sv, Named("UTF-16LE", 2)},
        {"\xEF\xBB\xBF"sv, Named("UTF-8", 3)},
        {"\x00\x00\x00\x3C"sv, Ucs4(kUcs4BigEndian, 0)},
        {"\x3C\x00\x00\x00"sv, Ucs4(kUcs4LittleEndian, 0)},
        {"\x00\x00\x3C\x00"sv, Ucs4(kUcs4Order2143, 0)},
        {"\x00\x3C\x00\x00"sv, Ucs4(kUcs4Order3412, 0)},
        {"\x00\x3C\x00\x3F"sv, Named("UTF-16BE", 0)},
        {"\x3C\x00\x3F\x00"sv, Named("UTF-16LE", 0)},
    }};
    return signatures;
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void SkipXmlSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsXmlSpace(text[at])) {
        ++at;
    }
}

// The value of "encoding" in an XML declaration at the very start of
// `body`: `<?xml` S, then pseudo-attributes name = 'value' or "value", up to
// "?>". Anything malformed before the encoding is found gives nothing.
std::string_view DeclaredEncoding(std::string_view body) {
    constexpr std::string_view kOpening = "<?xml";
    // A whitespace byte must follow the opening, so "<?xml-stylesheet", or a body that is only
    // "<?xml", gives nothing.
    if (!body.starts_with(kOpening) || body.size() == kOpening.size() ||
        !IsXmlSpace(body[kOpening.size()])) {
        return {};
    }
    std::size_t at = kOpening.size();
    for (;;) {
        SkipXmlSpace(body, at);
        const std::size_t nameStart = at;
        // Names are ASCII letters only; an empty name, as at "?>", ends the search with nothing.
        while (at < body.size() &&
               ((body[at] >= 'a' && body[at] <= 'z') || (body[at] >= 'A' && body[at] <= 'Z'))) {
            ++at;
        }
        const std::string_view name = body.substr(nameStart, at - nameStart);
        if (name.empty()) {
            return {};
        }
        SkipXmlSpace(body, at);
        if (at >= body.size() || body[at] != '=') {
            return {};
        }
        ++at;
        SkipXmlSpace(body, at);
        if (at >= body.size() || (body[at] != '"' && body[at] != '\'')) {
            return {};
        }
        const char quote = body[at++];
        // The value runs to the next matching quote, so the other kind of quote may appear inside
        // it.
        const std::size_t close = body.find(quote, at);
        if (close == std::string_view::npos) {
            return {};
        }
        const std::string_view value = body.substr(at, close - at);
        // The match is case-sensitive; other names such as "version" are passed over by moving
        // past their closing quote.
        if (name == "encoding") {
            return value;
        }
        at = close + 1;
    }
}

}  // namespace

bool IsXmlMediaType(const MediaType& media) {
    // Besides the three named XML types, any type other than text whose subtype ends in "+xml"
    // counts, such as "image/svg+xml"; "text/x+xml" does not.
    return media.Is("application/xml") || media.Is("application/xml-external-parsed-entity") ||
           media.Is("application/xml-dtd") ||
           (!media.type.empty() && media.type != "text" && media.subtype.ends_with("+xml"));
}

BodyCharset XmlBodyCharset(std::string_view body) {
    for (const Signature& signature : Signatures()) {
        if (body.starts_with(signature.bytes)) {
            return signature.charset;
        }
    }
    const std::string_view declared = DeclaredEncoding(body);
    // With no usable declaration the body is taken as UTF-8, with nothing skipped.
    return Named(declared.empty() ? "UTF-8" : declared, 0);
}

}  // namespace indy
