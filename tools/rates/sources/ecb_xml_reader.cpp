#include "tools/rates/sources/ecb_xml_reader.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "tools/rates/book/decimal_text.h"

namespace rates {

namespace {

// Elements nested deeper than this are no ECB file.
constexpr size_t kMaxDepth = 32;

struct Attribute {
    std::string_view name;
    std::string_view value;
};

struct Tag {
    enum class Kind { Start, End, Empty };
    Kind kind = Kind::Start;
    std::string_view name;
    std::vector<Attribute> attributes;

    std::optional<std::string_view> Find(std::string_view attribute) const {
        for (const Attribute& a : attributes) {
            if (a.name == attribute) {
                return a.value;
            }
        }
        return std::nullopt;
    }
    // The name without its namespace prefix.
    std::string_view LocalName() const {
        const size_t colon = name.find(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
};

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the document tag by tag. Character data, the XML declaration,
// processing instructions and comments are stepped over; the ECB files carry
// nothing of interest outside the Cube attributes.
class XmlScanner {
  public:
    explicit XmlScanner(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;
        }
    }

    std::optional<Tag> Next() {
        while (true) {
            pos_ = text_.find('<', pos_);
            if (pos_ == std::string_view::npos) {
                pos_ = text_.size();
                return std::nullopt;
            }
            tagStart_ = pos_;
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

    [[noreturn]] void Fail(const std::string& message) const {
        const auto begin = text_.begin();
        const auto at = begin + static_cast<std::ptrdiff_t>(std::min(tagStart_, text_.size()));
        throw RatesFormatError(static_cast<size_t>(std::count(begin, at, '\n')) + 1, message);
    }

  private:
    void SkipPast(std::string_view terminator, const char* what) {
        const size_t end = text_.find(terminator, pos_ + 2);
        if (end == std::string_view::npos) {
            Fail(std::string("unterminated ") + what);
        }
        pos_ = end + terminator.size();
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return text_[pos_]; }

    void SkipSpace() {
        while (!AtEnd() && IsXmlSpace(Peek())) {
            ++pos_;
        }
    }

    std::string_view ReadName() {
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

    Tag ReadTag() {
        Tag tag;
        ++pos_;
        if (!AtEnd() && Peek() == '/') {
            ++pos_;
            tag.kind = Tag::Kind::End;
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
                tag.kind = Tag::Kind::Empty;
                return tag;
            }
            if (!spaced) {
                Fail("attributes must be separated by white space");
            }
            tag.attributes.push_back(ReadAttribute());
        }
    }

    Attribute ReadAttribute() {
        Attribute attribute;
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

    void Expect(char c) {
        if (AtEnd() || Peek() != c) {
            Fail(std::string("expected '") + c + "'");
        }
        ++pos_;
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t tagStart_ = 0;
};

class CubeCollector {
  public:
    explicit CubeCollector(XmlScanner& scanner) : scanner_(scanner) {}

    void Take(const Tag& tag) {
        if (tag.kind == Tag::Kind::End) {
            Close(tag.name);
            return;
        }
        if (tag.LocalName() == "Cube") {
            TakeCube(tag);
        }
        if (tag.kind == Tag::Kind::Start) {
            if (open_.size() == kMaxDepth) {
                scanner_.Fail("elements nested too deeply");
            }
            open_.push_back(tag.name);
        } else if (day_ && open_.size() == dayDepth_) {
            FinishDay();
        }
    }

    std::vector<DailyRates> Finish() {
        if (!open_.empty()) {
            scanner_.Fail("element " + Quoted(open_.back()) + " is not closed");
        }
        return std::move(days_);
    }

  private:
    void TakeCube(const Tag& tag) {
        const std::optional<std::string_view> time = tag.Find("time");
        const std::optional<std::string_view> currency = tag.Find("currency");
        const std::optional<std::string_view> rate = tag.Find("rate");
        if (time) {
            if (day_) {
                scanner_.Fail("a dated Cube inside another");
            }
            if (!IsIsoDate(*time)) {
                scanner_.Fail("bad date " + Quoted(*time));
            }
            if (!dates_.insert(std::string(*time)).second) {
                scanner_.Fail("date " + std::string(*time) + " given twice");
            }
            day_ = DailyRates{std::string(*time), {}};
            dayDepth_ = open_.size();
        }
        if (currency || rate) {
            TakeRate(currency, rate);
        }
    }

    void TakeRate(std::optional<std::string_view> currency, std::optional<std::string_view> rate) {
        if (!currency || !rate) {
            scanner_.Fail("a Cube needs both currency and rate");
        }
        if (!day_ || open_.size() == dayDepth_) {
            scanner_.Fail("a rate outside a dated Cube");
        }
        if (!IsCurrencyCode(*currency)) {
            scanner_.Fail("bad currency code " + Quoted(*currency));
        }
        const std::optional<double> value = ParseRate(*rate);
        if (!value) {
            scanner_.Fail("bad rate " + Quoted(*rate) + " for " + std::string(*currency));
        }
        if (!day_->perEuro.emplace(std::string(*currency), *value).second) {
            scanner_.Fail(std::string(*currency) + " given twice on " + day_->date);
        }
    }

    void Close(std::string_view name) {
        if (open_.empty() || open_.back() != name) {
            scanner_.Fail("unexpected end tag " + Quoted(name));
        }
        open_.pop_back();
        if (day_ && open_.size() == dayDepth_) {
            FinishDay();
        }
    }

    void FinishDay() {
        days_.push_back(std::move(*day_));
        day_.reset();
    }

    XmlScanner& scanner_;
    std::vector<std::string_view> open_;
    std::optional<DailyRates> day_;
    size_t dayDepth_ = 0;
    std::set<std::string> dates_;
    std::vector<DailyRates> days_;
};

}  // namespace

std::vector<DailyRates> ReadEcbXml(std::string_view text) {
    XmlScanner scanner(text);
    CubeCollector collector(scanner);
    while (const std::optional<Tag> tag = scanner.Next()) {
        collector.Take(*tag);
    }
    return collector.Finish();
}

}  // namespace rates
