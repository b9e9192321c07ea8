#include "tools/rates/sources/bank_of_russia_reader.h"

#include <array>
#include <cmath>
#include <map>
#include <string>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/sources/rates_by_day.h"
#include "tools/rates/sources/unit_fields.h"
#include "tools/rates/sources/xml_scanner.h"

namespace rates {

namespace {

struct CurrencyId {
    std::string_view id;
    std::string_view code;
};

// The IDs of the daily file, as the Bank of Russia gives them.
constexpr std::array<CurrencyId, 54> kCurrencyIds = {{
    {"R01010", "AUD"}, {"R01020A", "AZN"}, {"R01030", "DZD"},  {"R01035", "GBP"},
    {"R01060", "AMD"}, {"R01080", "BHD"},  {"R01090B", "BYN"}, {"R01105", "BOB"},
    {"R01115", "BRL"}, {"R01135", "HUF"},  {"R01150", "VND"},  {"R01200", "HKD"},
    {"R01210", "GEL"}, {"R01215", "DKK"},  {"R01230", "AED"},  {"R01235", "USD"},
    {"R01239", "EUR"}, {"R01240", "EGP"},  {"R01270", "INR"},  {"R01280", "IDR"},
    {"R01300", "IRR"}, {"R01335", "KZT"},  {"R01350", "CAD"},  {"R01355", "QAR"},
    {"R01370", "KGS"}, {"R01375", "CNY"},  {"R01395", "CUP"},  {"R01500", "MDL"},
    {"R01503", "MNT"}, {"R01520", "NGN"},  {"R01530", "NZD"},  {"R01535", "NOK"},
    {"R01540", "OMR"}, {"R01565", "PLN"},  {"R01580", "SAR"},  {"R01585F", "RON"},
    {"R01589", "XDR"}, {"R01625", "SGD"},  {"R01670", "TJS"},  {"R01675", "THB"},
    {"R01685", "BDT"}, {"R01700J", "TRY"}, {"R01710A", "TMT"}, {"R01717", "UZS"},
    {"R01720", "UAH"}, {"R01760", "CZK"},  {"R01770", "SEK"},  {"R01775", "CHF"},
    {"R01800", "ETB"}, {"R01805F", "RSD"}, {"R01810", "ZAR"},  {"R01815", "KRW"},
    {"R01820", "JPY"}, {"R02005", "MMK"},
}};

// Rates that agree to this share of their size are the same rate written
// two ways (VunitRate drops trailing zeros of Value / Nominal).
constexpr double kAgreement = 1e-4;

// A rate with a decimal comma ("90,1234"), no point.
std::optional<double> ParseCommaDecimal(std::string_view text) {
    std::string withPoint(text);
    for (char& c : withPoint) {
        if (c == '.') {
            return std::nullopt;
        }
        if (c == ',') {
            c = '.';
        }
    }
    return ParseRate(withPoint);
}

// A rate with a decimal comma and perhaps a power of ten ("5,39256E-05").
std::optional<double> ParseUnitRate(std::string_view text) {
    const size_t mark = text.find_first_of("Ee");
    if (mark == std::string_view::npos) {
        return ParseCommaDecimal(text);
    }
    const std::optional<double> mantissa = ParseCommaDecimal(text.substr(0, mark));
    std::string_view exponent = text.substr(mark + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
        negative = exponent[0] == '-';
        exponent.remove_prefix(1);
    }
    if (!mantissa || exponent.empty() || exponent.size() > 2) {
        return std::nullopt;
    }
    int power = 0;
    for (const char digit : exponent) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        power = power * 10 + (digit - '0');
    }
    const double value = *mantissa * std::pow(10.0, negative ? -power : power);
    if (!std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// Walks ValCurs, its Valute or Record children and their fields, and keeps
// the rates per unit by day.
class ValCursCollector {
  public:
    explicit ValCursCollector(XmlScanner& scanner) : scanner_(scanner) {}

    void Take(const XmlTag& tag) {
        if (open_.size() != kFieldDepth && !scanner_.TextBefore().empty()) {
            scanner_.Fail("text outside the fields: " + Quoted(scanner_.TextBefore()));
        }
        if (tag.kind == XmlTag::Kind::End) {
            Close(tag);
            return;
        }
        if (open_.empty()) {
            TakeRoot(tag);
        } else if (open_.size() == 1) {
            TakeEntry(tag);
        } else if (open_.size() == kFieldDepth - 1) {
            TakeField(tag);
        } else {
            scanner_.Fail("element " + Quoted(tag.name) + " inside a field");
        }
        if (tag.kind == XmlTag::Kind::Start) {
            open_.push_back(tag.name);
        } else if (open_.size() == 1) {
            FinishEntry();
        }
    }

    std::vector<DailyRates> Finish() {
        if (!open_.empty()) {
            scanner_.Fail("element " + Quoted(open_.back()) + " is not closed");
        }
        if (!scanner_.TextBefore().empty()) {
            scanner_.Fail("text after the root element: " + Quoted(scanner_.TextBefore()));
        }
        if (form_ == Form::None) {
            scanner_.Fail("no ValCurs element: not a Bank of Russia file");
        }
        if (form_ == Form::Daily && days_.Empty()) {
            scanner_.Fail("no rates in the daily file");
        }
        return days_.TakeDays();
    }

  private:
    enum class Form { None, Daily, Series };
    static constexpr size_t kFieldDepth = 3;

    void TakeRoot(const XmlTag& tag) {
        if (form_ != Form::None) {
            scanner_.Fail("a second root element");
        }
        if (tag.LocalName() != "ValCurs") {
            scanner_.Fail("the root element is " + Quoted(tag.name) + ", not ValCurs");
        }
        if (const std::optional<std::string_view> date = tag.Find("Date")) {
            const std::optional<std::string> iso = IsoDateOfDotted(*date);
            if (!iso) {
                scanner_.Fail("bad date " + Quoted(*date));
            }
            form_ = Form::Daily;
            dailyDate_ = *iso;
            return;
        }
        if (!tag.Find("DateRange1") || !tag.Find("DateRange2")) {
            scanner_.Fail("ValCurs has neither Date nor DateRange1 and DateRange2");
        }
        form_ = Form::Series;
        if (const std::optional<std::string_view> id = tag.Find("ID")) {
            seriesId_ = std::string(*id);
        }
    }

    void TakeEntry(const XmlTag& tag) {
        const std::string_view expected = form_ == Form::Daily ? "Valute" : "Record";
        if (tag.name != expected) {
            scanner_.Fail("element " + Quoted(tag.name) + " where " + std::string(expected) +
                          " belongs");
        }
        fields_.clear();
        entryId_ = tag.Find(form_ == Form::Daily ? "ID" : "Id");
        entryDate_ = tag.Find("Date");
    }

    void TakeField(const XmlTag& tag) {
        if (fields_.contains(tag.name)) {
            scanner_.Fail(std::string(tag.name) + " given twice");
        }
        if (tag.kind == XmlTag::Kind::Empty) {
            fields_.emplace(std::string(tag.name), std::string_view{});
        }
    }

    void Close(const XmlTag& tag) {
        if (open_.empty() || open_.back() != tag.name) {
            scanner_.Fail("unexpected end tag " + Quoted(tag.name));
        }
        open_.pop_back();
        if (open_.size() == kFieldDepth - 1) {
            fields_.emplace(std::string(tag.name), scanner_.TextBefore());
        } else if (open_.size() == 1) {
            FinishEntry();
        }
    }

    std::optional<std::string_view> Field(std::string_view name) const {
        const auto field = fields_.find(name);
        if (field == fields_.end()) {
            return std::nullopt;
        }
        return field->second;
    }

    std::string_view NeedField(std::string_view name) const {
        const std::optional<std::string_view> field = Field(name);
        if (!field) {
            scanner_.Fail("no " + std::string(name));
        }
        return *field;
    }

    void FinishEntry() {
        const auto [date, code] = form_ == Form::Daily ? DailyEntry() : SeriesEntry();
        const std::string_view nominalText = NeedField("Nominal");
        const std::optional<long long> nominal =
            ParseUnitCount(nominalText, kMaxBankOfRussiaNominal);
        if (!nominal) {
            scanner_.Fail("bad Nominal " + Quoted(nominalText) + " for " + code);
        }
        const std::string_view valueText = NeedField("Value");
        const std::optional<double> value = ParseCommaDecimal(valueText);
        if (!value) {
            scanner_.Fail("bad Value " + Quoted(valueText) + " for " + code);
        }
        const std::optional<double> perUnit = RatePerUnit(*value, static_cast<double>(*nominal));
        if (!perUnit) {
            scanner_.Fail("bad Value " + Quoted(valueText) + " for " + code +
                          ": too small per unit");
        }
        if (const std::optional<std::string_view> unitText = Field("VunitRate")) {
            const std::optional<double> unitRate = ParseUnitRate(*unitText);
            if (!unitRate) {
                scanner_.Fail("bad VunitRate " + Quoted(*unitText) + " for " + code);
            }
            if (std::abs(*unitRate - *perUnit) > kAgreement * *perUnit) {
                scanner_.Fail("VunitRate " + Quoted(*unitText) + " of " + code +
                              " is not Value / Nominal");
            }
        }
        if (!days_.Add(date, code, *perUnit)) {
            scanner_.Fail(code + " given twice on " + date);
        }
    }

    std::pair<std::string, std::string> DailyEntry() const {
        const std::string_view code = NeedField("CharCode");
        if (!IsCurrencyCode(code)) {
            scanner_.Fail("bad currency code " + Quoted(code));
        }
        if (entryId_) {
            const std::optional<std::string_view> known = BankOfRussiaCodeOf(*entryId_);
            if (known && *known != code) {
                scanner_.Fail("ID " + Quoted(*entryId_) + " is " + std::string(*known) + ", not " +
                              std::string(code));
            }
        }
        return {dailyDate_, std::string(code)};
    }

    std::pair<std::string, std::string> SeriesEntry() const {
        if (!entryDate_) {
            scanner_.Fail("a Record without a Date");
        }
        const std::optional<std::string> date = IsoDateOfDotted(*entryDate_);
        if (!date) {
            scanner_.Fail("bad date " + Quoted(*entryDate_));
        }
        if (!entryId_ && !seriesId_) {
            scanner_.Fail("a Record without a currency ID");
        }
        const std::string_view id = entryId_ ? *entryId_ : std::string_view(*seriesId_);
        if (seriesId_ && id != *seriesId_) {
            scanner_.Fail("a Record of " + Quoted(id) + " in the series of " + Quoted(*seriesId_));
        }
        const std::optional<std::string_view> code = BankOfRussiaCodeOf(id);
        if (!code) {
            scanner_.Fail("unknown currency ID " + Quoted(id));
        }
        return {*date, std::string(*code)};
    }

    XmlScanner& scanner_;
    std::vector<std::string_view> open_;
    Form form_ = Form::None;
    std::string dailyDate_;
    std::optional<std::string> seriesId_;
    std::optional<std::string_view> entryId_;
    std::optional<std::string_view> entryDate_;
    std::map<std::string, std::string_view, std::less<>> fields_;
    RatesByDay days_;
};

}  // namespace

std::optional<std::string_view> BankOfRussiaCodeOf(std::string_view id) {
    for (const CurrencyId& entry : kCurrencyIds) {
        if (entry.id == id) {
            return entry.code;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> BankOfRussiaIdOf(std::string_view code) {
    for (const CurrencyId& entry : kCurrencyIds) {
        if (entry.code == code) {
            return entry.id;
        }
    }
    return std::nullopt;
}

std::vector<DailyRates> ReadBankOfRussiaXml(std::string_view text) {
    XmlScanner scanner(text);
    ValCursCollector collector(scanner);
    while (const std::optional<XmlTag> tag = scanner.Next()) {
        collector.Take(*tag);
    }
    return collector.Finish();
}

}  // namespace rates
