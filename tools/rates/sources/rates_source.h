// One source of rates, all in one place: its facts, how its files are read
// and turned into units per euro, how they are named in the data directory,
// and the addresses of its daily file and of the pieces of its history. The
// fetching (fetching/) builds its requests from these addresses and names;
// the registry (source_registry.h) puts the sources in their order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"
#include "tools/rates/sources/rates_file_text.h"

namespace rates {

// A calendar year at most: no bound of a source's own.
inline constexpr int kYearPieceDays = 366;

class RatesSourceAdapter {
  public:
    virtual ~RatesSourceAdapter() = default;

    virtual const RatesSourceFacts& Facts() const = 0;

    // Reads a file of this source into `quoted`, its rates as the source
    // quotes them; later files win for the same day and currency. Throws
    // RatesFileError, naming the file.
    virtual void ReadFile(const std::filesystem::path& path, RateHistory& quoted) const = 0;
    // The same for a download held in memory; `name` is for messages.
    virtual void ReadBytes(std::string_view bytes, const std::string& name,
                           RateHistory& quoted) const = 0;
    // Units per euro from `quoted`, through the source's own euro quote of
    // each day (a day without it is left out); `quoted` itself for a source
    // that quotes units per euro.
    RateHistory PerEuro(const RateHistory& quoted) const;

    // What every saved file of this source begins with: "NAME-".
    virtual std::string SavedPrefix() const;
    // The ending of a saved file with `bytes` (".xml", ".csv", ".gz" added
    // when packed).
    virtual std::string SavedForm(std::string_view bytes) const = 0;
    // Whether a saved file of this source may end in `form`.
    virtual bool TakesSavedForm(std::string_view form) const = 0;
    // Beside the saved files, the validators of the newest daily file:
    // "NAME-validators.txt".
    virtual std::string ValidatorsFileName() const;

    // The daily file's address for the day `today` (YYYY-MM-DD), built on
    // the address given for the source: that address itself unless said
    // otherwise.
    virtual std::string DailyAddress(const std::string& address, const std::string& today) const;
    // The series of its history, each filled on its own: "" for one series
    // of all its currencies; none for a source without a history fill.
    virtual std::vector<std::string> HistorySeries() const;
    // The most days a piece of its history may span; a piece never spans
    // two calendar years either.
    virtual int MaxPieceDays() const;
    // The address of a piece of `series` from `from` to `to` (YYYY-MM-DD).
    virtual std::string PieceAddress(const std::string& address, const std::string& series,
                                     const std::string& from, const std::string& to) const;
    // Header lines ("Name: value") that every request of it carries.
    virtual std::vector<std::string> RequestHeaders() const;

    // A file shipped beside the program that is read at start, when there
    // is one.
    virtual std::optional<std::string_view> ShippedFile() const;
};

// A source whose files, packed with gzip or not, are each read by the text
// reader it gives.
class TextReaderSource : public RatesSourceAdapter {
  public:
    // The reader of one file into `quoted`.
    virtual RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const = 0;

    void ReadFile(const std::filesystem::path& path, RateHistory& quoted) const final;
    void ReadBytes(std::string_view bytes, const std::string& name,
                   RateHistory& quoted) const final;
};

// A source whose files are all of one form.
class OneFormSource : public TextReaderSource {
  public:
    // Its files' ending, ".xml", ".csv" or ".json".
    virtual std::string_view Form() const = 0;

    std::string SavedForm(std::string_view bytes) const final;
    bool TakesSavedForm(std::string_view form) const final;
};

// ".gz" added to `form` when `bytes` are packed with gzip.
std::string PackedOrNot(std::string_view bytes, std::string_view form);
// Whether `saved` is `form` or `form` packed (".gz" after it).
bool IsFormPackedOrNot(std::string_view saved, std::string_view form);
// The address with `query` added to any it has.
std::string WithQuery(const std::string& address, const std::string& query);

}  // namespace rates
