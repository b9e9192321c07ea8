#include "tools/rates/fetching/saved_rates.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <tuple>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/sources/gunzip.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

constexpr std::string_view kEcbPrefix = "eurofxref-";
constexpr std::size_t kDateChars = 10;
constexpr std::size_t kSeriesChars = 3;
constexpr std::size_t kMaxValidatorsBytes = 16 * 1024;

std::string PrefixOf(RatesSource source) {
    if (source == RatesSource::Ecb) {
        return std::string(kEcbPrefix);
    }
    return std::string(FactsOf(source).name) + "-";
}

bool IsSavedForm(std::string_view form) {
    return form == ".xml" || form == ".csv" || form == ".xml.gz" || form == ".csv.gz";
}

bool IsSeries(std::string_view text) {
    return text.size() == kSeriesChars &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// What a saved file's name says, or nothing for any other name.
std::optional<SavedFile> SavedFileNamed(std::string_view name, RatesSource source) {
    const std::string prefix = PrefixOf(source);
    if (!name.starts_with(prefix)) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(prefix.size());
    SavedFile saved;
    if (rest.size() > kSeriesChars && rest[kSeriesChars] == '-' &&
        IsSeries(rest.substr(0, kSeriesChars))) {
        saved.series = std::string(rest.substr(0, kSeriesChars));
        rest.remove_prefix(kSeriesChars + 1);
    }
    const std::string_view from = rest.substr(0, kDateChars);
    if (!IsIsoDate(from)) {
        return std::nullopt;
    }
    rest.remove_prefix(from.size());
    saved.from = std::string(from);
    saved.to = saved.from;
    if (rest.starts_with('-')) {
        const std::string_view to = rest.substr(1, kDateChars);
        if (!IsIsoDate(to) || to < from) {
            return std::nullopt;
        }
        saved.to = std::string(to);
        saved.piece = true;
        rest.remove_prefix(1 + to.size());
    } else if (!saved.series.empty()) {
        return std::nullopt;
    }
    // Only the ECB's files may come in either form.
    if (!IsSavedForm(rest) || (source == RatesSource::NorgesBank && !rest.starts_with(".csv")) ||
        (source == RatesSource::BankOfRussia && !rest.starts_with(".xml"))) {
        return std::nullopt;
    }
    return saved;
}

bool LooksLikeXml(std::string_view text) {
    std::size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    first = text.find_first_not_of(" \t\r\n", first);
    return first != std::string_view::npos && text[first] == '<';
}

// The ending of a saved file of `source` with `bytes`.
std::string FormOf(std::string_view bytes, RatesSource source) {
    const bool packed = IsGzip(bytes.substr(0, 2));
    std::string form;
    switch (source) {
        case RatesSource::NorgesBank:
            form = ".csv";
            break;
        case RatesSource::BankOfRussia:
            form = ".xml";
            break;
        case RatesSource::Ecb:
        case RatesSource::Snapshots:
            // A packed file's form is inside; the reader finds it whatever
            // the name says.
            form = packed || LooksLikeXml(bytes) ? ".xml" : ".csv";
            break;
    }
    return packed ? form + ".gz" : form;
}

// Text written into the validators file: one line, printable ASCII.
bool IsLineText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

std::vector<SavedFile> SavedFilesOf(const std::filesystem::path& directory, RatesSource source) {
    std::vector<SavedFile> daily;
    std::vector<SavedFile> pieces;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    if (error) {
        return {};
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        std::optional<SavedFile> saved =
            SavedFileNamed(DisplayName(entry.path().filename()), source);
        if (saved && entry.is_regular_file(error)) {
            saved->path = entry.path();
            (saved->piece ? pieces : daily).push_back(std::move(*saved));
        }
    }
    const auto byLastDay = [](const SavedFile& a, const SavedFile& b) {
        return std::tie(a.to, b.piece, a.from, a.series) <
               std::tie(b.to, a.piece, b.from, b.series);
    };
    std::sort(daily.begin(), daily.end(), byLastDay);
    if (daily.size() > kMaxSavedFiles) {
        daily.erase(daily.begin(), daily.end() - static_cast<std::ptrdiff_t>(kMaxSavedFiles));
    }
    std::vector<SavedFile> files = std::move(pieces);
    files.insert(files.end(), std::make_move_iterator(daily.begin()),
                 std::make_move_iterator(daily.end()));
    std::sort(files.begin(), files.end(), byLastDay);
    return files;
}

std::vector<std::filesystem::path> SavedRatesFiles(const std::filesystem::path& directory,
                                                   RatesSource source) {
    std::vector<std::filesystem::path> files;
    for (SavedFile& saved : SavedFilesOf(directory, source)) {
        files.push_back(std::move(saved.path));
    }
    return files;
}

std::string SavedRatesName(std::string_view bytes, const std::string& date, RatesSource source) {
    return PrefixOf(source) + date + FormOf(bytes, source);
}

std::string SavedPieceName(std::string_view bytes, RatesSource source, const std::string& series,
                           const std::string& from, const std::string& to) {
    const std::string named = series.empty() ? "" : series + "-";
    return PrefixOf(source) + named + from + "-" + to + FormOf(bytes, source);
}

std::filesystem::path SaveRatesFile(const std::filesystem::path& directory, std::string_view bytes,
                                    const std::string& date, RatesSource source) {
    const std::string name = SavedRatesName(bytes, date, source);
    SaveFileDurably(directory, name, bytes);
    return directory / name;
}

std::filesystem::path SavePieceFile(const std::filesystem::path& directory, std::string_view bytes,
                                    RatesSource source, const std::string& series,
                                    const std::string& from, const std::string& to) {
    const std::string name = SavedPieceName(bytes, source, series, from, to);
    SaveFileDurably(directory, name, bytes);
    return directory / name;
}

bool IsSavedRatesName(std::string_view name) {
    return std::any_of(kRatesSourceFacts.begin(), kRatesSourceFacts.end(),
                       [name](const RatesSourceFacts& facts) {
                           return facts.official && SavedFileNamed(name, facts.source).has_value();
                       });
}

bool IsValidatorsName(std::string_view name) {
    return std::any_of(kRatesSourceFacts.begin(), kRatesSourceFacts.end(),
                       [name](const RatesSourceFacts& facts) {
                           return facts.official && name == ValidatorsFileName(facts.source);
                       });
}

std::string ValidatorsFileName(RatesSource source) {
    if (source == RatesSource::Ecb) {
        return std::string(kValidatorsFile);
    }
    return std::string(FactsOf(source).name) + "-validators.txt";
}

void SaveValidators(const std::filesystem::path& directory, const SavedValidators& saved,
                    RatesSource source) {
    std::string text;
    const auto line = [&text](std::string_view key, const std::string& value) {
        if (!value.empty() && IsLineText(value)) {
            text += std::string(key) + " " + value + "\n";
        }
    };
    line("source", saved.source);
    line("date", saved.date);
    line("etag", saved.validators.etag);
    line("last-modified", saved.validators.lastModified);
    SaveFileDurably(directory, ValidatorsFileName(source), text);
}

std::optional<SavedValidators> LoadValidators(const std::filesystem::path& directory,
                                              RatesSource source) {
    std::ifstream file(directory / ValidatorsFileName(source), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string text(kMaxValidatorsBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxValidatorsBytes) {
        return std::nullopt;
    }
    SavedValidators saved;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, space);
        std::string value = line.substr(space + 1);
        if (key == "source") {
            saved.source = std::move(value);
        } else if (key == "date") {
            saved.date = std::move(value);
        } else if (key == "etag") {
            saved.validators.etag = std::move(value);
        } else if (key == "last-modified") {
            saved.validators.lastModified = std::move(value);
        }
    }
    if (saved.source.empty() || !IsIsoDate(saved.date)) {
        return std::nullopt;
    }
    return saved;
}

}  // namespace rates
