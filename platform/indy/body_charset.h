// Which character set turns a reply body into text, and the decoding itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/indy/header_list.h"
#include "platform/indy/media_type.h"
#include "platform/indy/ucs4_text.h"
#include "platform/rtl/text_decoder.h"

namespace indy {

struct BodyCharset {
    enum class Kind {
        Bytes,  // no character set: each byte is the character of the same number
        Named,  // decoded by the runtime's character-set layer
        Ucs4,   // decoded here (ucs4_text.h)
    };
    Kind kind = Kind::Bytes;
    std::string name;              // for Named
    Ucs4Order order{};             // for Ucs4
    std::size_t skippedBytes = 0;  // a byte-order mark, left out of the text
};

// "application/xml", "application/xml-external-parsed-entity",
// "application/xml-dtd", and any type but "text" whose subtype ends in "+xml".
bool IsXmlMediaType(const MediaType& media);
// "text/html", "text/html-sandboxed", "application/xhtml+xml".
bool IsHtmlMediaType(const MediaType& media);

// The set of an XML entity, read from its first bytes (XML 1.0, Appendix F):
// a byte-order mark; else, for a body in an ASCII-compatible form, the
// encoding named in its XML declaration; else UTF-8. A body that starts with
// "<" in a 16- or 32-bit form without a mark is read in that form, whatever
// its declaration names.
BodyCharset XmlBodyCharset(std::string_view body);

// The "charset" parameter; without one, "us-ascii" for the XML subtypes of
// "text" and "ISO-8859-1" for the other text subtypes; no set for other types.
BodyCharset HeaderCharset(const MediaType& media);

std::u16string DecodeWith(const BodyCharset& charset, std::string_view body);

// A decoder that turns the body into text as it arrives, so that the body is
// never kept whole: for a reply whose headers alone decide its set (no XML
// or HTML media type, which the body itself may name a set for) when that
// set decodes piece by piece (none, ISO-8859-1, US-ASCII, UTF-8). Nothing
// otherwise. It writes into `text` the text DecodeBody gives; `room` and
// `most` as for rtl::PieceByPieceDecoder.
std::unique_ptr<rtl::TextDecoder> PieceByPieceBodyDecoder(const HeaderList& headers,
                                                          std::u16string& text, std::size_t room,
                                                          std::size_t most);

// The body as text, by the reply's "Content-Type". For an HTML document the
// http-equiv meta elements are appended to `headers`, and a character set the
// document declares replaces the one of the "charset" parameter.
std::u16string DecodeBody(std::string_view body, HeaderList& headers);

}  // namespace indy
