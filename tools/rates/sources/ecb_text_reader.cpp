#include "tools/rates/sources/ecb_text_reader.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/rates/sources/ecb_csv_reader.h"
#include "tools/rates/sources/ecb_xml_reader.h"

namespace rates {

namespace {

// Takes a file's text as it is read or unpacked. The first character other
// than white space (after a byte-order mark) tells the form: '<' for XML,
// which is small and read whole, anything else for CSV, which is read a line
// at a time.
class EcbTextReader : public RatesTextReader {
  public:
    EcbTextReader(std::size_t sizeHint, RateHistory& history)
        : sizeHint_(sizeHint), history_(history) {}

    void Take(std::string_view piece) override {
        if (csv_) {
            csv_->Take(piece);
            return;
        }
        text_.append(piece);
        if (xml_) {
            return;
        }
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (text_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text_)) {
            return;
        }
        size_t first = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        first = text_.find_first_not_of(" \t\r\n", first);
        if (first == std::string::npos) {
            return;
        }
        if (text_[first] == '<') {
            xml_ = true;
            return;
        }
        csv_.emplace(sizeHint_);
        csv_->Take(text_);
        text_.clear();
        text_.shrink_to_fit();
    }

    void Finish() override {
        if (xml_) {
            const std::vector<DailyRates> days = ReadEcbXml(text_);
            if (days.empty()) {
                throw RatesFormatError(0, "no dated rates in the file");
            }
            history_.Add(days);
            return;
        }
        if (!csv_) {
            csv_.emplace(0);
            csv_->Take(text_);
        }
        RatesTable table = csv_->Finish();
        if (table.DayCount() == 0) {
            throw RatesFormatError(0, "no dated rates in the file");
        }
        history_.Add(std::move(table));
    }

  private:
    std::size_t sizeHint_;
    RateHistory& history_;
    std::string text_;
    bool xml_ = false;
    std::optional<EcbCsvReader> csv_;
};

}  // namespace

RatesTextReaderMaker EcbTextReaderOf(RateHistory& history) {
    return [&history](std::size_t sizeHint) {
        return std::make_unique<EcbTextReader>(sizeHint, history);
    };
}

}  // namespace rates
