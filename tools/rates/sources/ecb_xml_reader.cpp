#include "tools/rates/sources/ecb_xml_reader.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/sources/usable_rate.h"
#include "tools/rates/sources/xml_scanner.h"

namespace rates {

namespace {

// Elements nested deeper than this are no ECB file.
constexpr size_t kMaxDepth = 32;

class CubeCollector {
  public:
    explicit CubeCollector(XmlScanner& scanner) : scanner_(scanner) {}

    void Take(const XmlTag& tag) {
        if (tag.kind == XmlTag::Kind::End) {
            Close(tag.name);
            return;
        }
        if (open_.empty()) {
            if (rootSeen_) {
                scanner_.Fail("a second root element " + Quoted(tag.name));
            }
            rootSeen_ = true;
        }
        if (tag.LocalName() == "Cube") {
            TakeCube(tag);
        }
        if (tag.kind == XmlTag::Kind::Start) {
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
        if (!scanner_.TextBefore().empty()) {
            scanner_.Fail("text after the root element: " + Quoted(scanner_.TextBefore()));
        }
        return std::move(days_);
    }

  private:
    void TakeCube(const XmlTag& tag) {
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
        if (!value || !IsUsableRate(*value)) {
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
    bool rootSeen_ = false;
    std::optional<DailyRates> day_;
    size_t dayDepth_ = 0;
    std::set<std::string> dates_;
    std::vector<DailyRates> days_;
};

}  // namespace

std::vector<DailyRates> ReadEcbXml(std::string_view text) {
    XmlScanner scanner(text);
    CubeCollector collector(scanner);
    while (const std::optional<XmlTag> tag = scanner.Next()) {
        collector.Take(*tag);
    }
    return collector.Finish();
}

}  // namespace rates
