#include "tools/rates/sources/xml_scanner.h"

#include <algorithm>

#include "tools/rates/book/daily_rates.h"

namespace rates {

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::string_view> XmlTag::Find(std::string_view attribute) const {
    for (const XmlAttribute& a : attributes) {
        if (a.name == attribute) {
            return a.value;
        }
    }
    return std::nullopt;
}

std::string_view XmlTag::LocalName() const {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

XmlScanner::XmlScanner(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) {
        pos_ = 3;
    }
}

std::optional<XmlTag> XmlScanner::Next() {
    textStart_ = textEnd_ = pos_;
    bool anyText = false;
    while (true) {
        const size_t dataStart = pos_;
        pos_ = std::min(text_.find('<', pos_), text_.size());
        const std::string_view data = text_.substr(dataStart, pos_ - dataStart);
        const size_t first = data.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos) {
            if (!anyText) {
                textStart_ = dataStart + first;
                anyText = true;
            }
            textEnd_ = dataStart + data.find_last_not_of(" \t\r\n") + 1;
        }
        tagStart_ = pos_;
        if (pos_ == text_.size()) {
            return std::nullopt;
        }
        const std::string_view rest = text_.substr(pos_);
        if (rest.starts_with("<?")) {
            SkipPast("?>", "processing instruction");
        } else if (rest.starts_with("<!--")) {
            SkipPast("-->", "comment");
        } else if (rest.starts_with("<!")) {
            Fail("DOCTYPE and CDATA sections are not accepted");
        } else {
            return ReadTag();
        }
    }
}

std::string_view XmlScanner::TextBefore() const {
    return text_.substr(textStart_, textEnd_ - textStart_);
}

void XmlScanner::Fail(const std::string& message) const {
    const auto begin = text_.begin();
    const auto at = begin + static_cast<std::ptrdiff_t>(std::min(tagStart_, text_.size()));
    throw RatesFormatError(static_cast<size_t>(std::count(begin, at, '\n')) + 1, message);
}

void XmlScanner::SkipPast(std::string_view terminator, const char* what) {
    const size_t end = text_.find(terminator, pos_ + 2);
    if (end == std::string_view::npos) {
        Fail(std::string("unterminated ") + what);
    }
    pos_ = end + terminator.size();
}

void XmlScanner::SkipSpace() {
    while (!AtEnd() && IsXmlSpace(Peek())) {
        ++pos_;
    }
}

std::string_view XmlScanner::ReadName() {
    const size_t start = pos_;
    while (!AtEnd() && !IsXmlSpace(Peek()) && Peek() != '/' && Peek() != '>' && Peek() != '=' &&
           Peek() != '<') {
        ++pos_;
    }
    if (pos_ == start) {
        Fail("a tag or attribute without a name");
    }
    return text_.substr(start, pos_ - start);
}

XmlTag XmlScanner::ReadTag() {
    XmlTag tag;
    ++pos_;
    if (!AtEnd() && Peek() == '/') {
        ++pos_;
        tag.kind = XmlTag::Kind::End;
        tag.name = ReadName();
        SkipSpace();
        Expect('>');
        return tag;
    }
    tag.name = ReadName();
    while (true) {
        const bool spaced = !AtEnd() && IsXmlSpace(Peek());
        SkipSpace();
        if (AtEnd()) {
            Fail("unterminated tag");
        }
        if (Peek() == '>') {
            ++pos_;
            return tag;
        }
        if (Peek() == '/') {
            ++pos_;
            Expect('>');
            tag.kind = XmlTag::Kind::Empty;
            return tag;
        }
        if (!spaced) {
            Fail("attributes must be separated by white space");
        }
        tag.attributes.push_back(ReadAttribute());
    }
}

XmlAttribute XmlScanner::ReadAttribute() {
    XmlAttribute attribute;
    attribute.name = ReadName();
    SkipSpace();
    Expect('=');
    SkipSpace();
    if (AtEnd() || (Peek() != '\'' && Peek() != '"')) {
        Fail("an attribute value must be quoted");
    }
    const char quote = Peek();
    const size_t start = ++pos_;
    const size_t end = text_.find(quote, start);
    if (end == std::string_view::npos) {
        Fail("unterminated attribute value");
    }
    attribute.value = text_.substr(start, end - start);
    if (attribute.value.find('<') != std::string_view::npos) {
        Fail("'<' inside an attribute value");
    }
    pos_ = end + 1;
    return attribute;
}

void XmlScanner::Expect(char c) {
    if (AtEnd() || Peek() != c) {
        Fail(std::string("expected '") + c + "'");
    }
    ++pos_;
}

}  // namespace rates
