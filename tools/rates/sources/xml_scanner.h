// A small scanner of the XML that rates files are written in: tags one after
// the other, with their attributes and the character data before each. The
// XML declaration, processing instructions and comments are stepped over;
// DOCTYPE and CDATA sections are refused, so no entity is ever expanded.
// Bytes outside ASCII pass through untouched, whatever the file's encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rates {

struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

struct XmlTag {
    enum class Kind { Start, End, Empty };
    Kind kind = Kind::Start;
    std::string_view name;
    std::vector<XmlAttribute> attributes;

    std::optional<std::string_view> Find(std::string_view attribute) const;
    // The name without its namespace prefix.
    std::string_view LocalName() const;
};

class XmlScanner {
  public:
    explicit XmlScanner(std::string_view text);

    // The next tag, or nothing at the end of the text. Throws
    // RatesFormatError, naming the line, for a tag that is not well formed.
    std::optional<XmlTag> Next();
    // The character data between the tag before and the tag Next() gave last
    // (or, once it gave nothing, the end of the text), as it is in the file:
    // from its first to its last character other than white space, so that
    // text on either side of a comment or processing instruction is seen
    // with the markup between; empty when there is none.
    std::string_view TextBefore() const;

    // Throws RatesFormatError naming the line of the tag Next() gave last.
    [[noreturn]] void Fail(const std::string& message) const;

  private:
    void SkipPast(std::string_view terminator, const char* what);
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return text_[pos_]; }
    void SkipSpace();
    std::string_view ReadName();
    XmlTag ReadTag();
    XmlAttribute ReadAttribute();
    void Expect(char c);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t tagStart_ = 0;
    std::size_t textStart_ = 0;
    std::size_t textEnd_ = 0;
};

}  // namespace rates
