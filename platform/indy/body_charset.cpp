#include "platform/indy/body_charset.h"

#include <algorithm>

#include "platform/indy/html_meta.h"
#include "platform/indy/limits.h"
#include "platform/rtl/charset.h"
#include "platform/rtl/charset_unicode.h"

namespace indy {

namespace {

BodyCharset NamedCharset(std::string_view name) {
    return BodyCharset{BodyCharset::Kind::Named, std::string(name), {}, 0};
}

bool IsXmlTextSubtype(std::string_view subtype) {
    return subtype == "xml" || subtype == "xml-external-parsed-entity" || subtype.ends_with("+xml");
}

std::u16string OneCharacterPerByte(std::string_view bytes) {
    return rtl::DecodeLatin1(bytes);
}

}  // namespace

bool IsHtmlMediaType(const MediaType& media) {
    return media.Is("text/html") || media.Is("text/html-sandboxed") ||
           media.Is("application/xhtml+xml");
}

BodyCharset HeaderCharset(const MediaType& media) {
    if (const auto charset = media.Parameter("charset")) {
        return NamedCharset(*charset);
    }
    if (media.type != "text") {
        return BodyCharset{};
    }
    return NamedCharset(IsXmlTextSubtype(media.subtype) ? "us-ascii" : "ISO-8859-1");
}

std::u16string DecodeWith(const BodyCharset& charset, std::string_view body) {
    const std::string_view text = body.substr(std::min(charset.skippedBytes, body.size()));
    switch (charset.kind) {
        case BodyCharset::Kind::Bytes:
            return OneCharacterPerByte(text);
        case BodyCharset::Kind::Named:
            return rtl::DecodeText(text, charset.name);
        case BodyCharset::Kind::Ucs4:
            return DecodeUcs4(text, charset.order);
    }
    return OneCharacterPerByte(text);
}

std::unique_ptr<rtl::TextDecoder> PieceByPieceBodyDecoder(const HeaderList& headers,
                                                          std::u16string& text, std::size_t room,
                                                          std::size_t most) {
    const MediaType media = ParseMediaType(headers.Find("Content-Type").value_or(""));
    if (IsXmlMediaType(media) || IsHtmlMediaType(media)) {
        return nullptr;
    }
    const BodyCharset charset = HeaderCharset(media);
    switch (charset.kind) {
        case BodyCharset::Kind::Bytes:
            return rtl::PieceByPieceDecoder("ISO-8859-1", text, room, most);
        case BodyCharset::Kind::Named:
            return rtl::PieceByPieceDecoder(charset.name, text, room, most);
        case BodyCharset::Kind::Ucs4:
            return nullptr;
    }
    return nullptr;
}

std::u16string DecodeBody(std::string_view body, HeaderList& headers) {
    const MediaType media = ParseMediaType(headers.Find("Content-Type").value_or(""));
    const bool xml = IsXmlMediaType(media);
    BodyCharset charset = xml ? XmlBodyCharset(body) : HeaderCharset(media);
    if (IsHtmlMediaType(media)) {
        HtmlMeta meta = ScanHtmlMeta(body);
        for (const auto& [name, content] : meta.httpEquiv) {
            if (headers.Count() >= kMaxHeaderLines) {
                break;
            }
            headers.Add(name, content);
        }
        // For XHTML the XML rules have decided; its meta elements only add headers.
        if (meta.charset && !xml) {
            charset = NamedCharset(*meta.charset);
        }
    }
    return DecodeWith(charset, body);
}

}  // namespace indy
