#include "tools/rates/fetching/saved_rates.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/sources/gunzip.h"

namespace rates {

namespace {

constexpr std::string_view kSavedPrefix = "eurofxref-";
constexpr std::size_t kDateChars = 10;
constexpr std::size_t kMaxValidatorsBytes = 16 * 1024;

// The date in a saved file's name, or nothing for any other name.
std::optional<std::string> SavedDate(std::string_view name) {
    if (!name.starts_with(kSavedPrefix)) {
        return std::nullopt;
    }
    const std::string_view rest = name.substr(kSavedPrefix.size());
    const std::string_view date = rest.substr(0, kDateChars);
    const std::string_view form = rest.substr(date.size());
    if (!IsIsoDate(date) ||
        (form != ".xml" && form != ".csv" && form != ".xml.gz" && form != ".csv.gz")) {
        return std::nullopt;
    }
    return std::string(date);
}

bool LooksLikeXml(std::string_view text) {
    std::size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    first = text.find_first_not_of(" \t\r\n", first);
    return first != std::string_view::npos && text[first] == '<';
}

// Text written into the validators file: one line, printable ASCII.
bool IsLineText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

void SaveDurably(const std::filesystem::path& directory, const std::string& name,
                 std::string_view bytes) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const std::filesystem::path target = directory / name;
    const std::filesystem::path partial = directory / (name + ".partial");
    WriteFileDurably(partial, bytes);
    try {
        MoveIntoPlace(partial, target);
    } catch (...) {
        std::filesystem::remove(partial, error);
        throw;
    }
}

}  // namespace

std::vector<std::filesystem::path> SavedRatesFiles(const std::filesystem::path& directory) {
    std::vector<std::pair<std::string, std::filesystem::path>> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    if (error) {
        return {};
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::u8string name = entry.path().filename().u8string();
        const std::optional<std::string> date =
            SavedDate(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        if (date && entry.is_regular_file(error)) {
            found.emplace_back(*date, entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    if (found.size() > kMaxSavedFiles) {
        found.erase(found.begin(), found.end() - static_cast<std::ptrdiff_t>(kMaxSavedFiles));
    }
    std::vector<std::filesystem::path> files;
    for (auto& [date, path] : found) {
        files.push_back(std::move(path));
    }
    return files;
}

bool IsSavedRatesName(std::string_view name) {
    return SavedDate(name).has_value();
}

std::string SavedRatesName(std::string_view bytes, const std::string& date) {
    if (IsGzip(bytes.substr(0, 2))) {
        // The form is inside; the reader finds it whatever the name says.
        return std::string(kSavedPrefix) + date + ".xml.gz";
    }
    return std::string(kSavedPrefix) + date + (LooksLikeXml(bytes) ? ".xml" : ".csv");
}

std::filesystem::path SaveRatesFile(const std::filesystem::path& directory, std::string_view bytes,
                                    const std::string& date) {
    const std::string name = SavedRatesName(bytes, date);
    SaveDurably(directory, name, bytes);
    return directory / name;
}

void SaveValidators(const std::filesystem::path& directory, const SavedValidators& saved) {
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
    SaveDurably(directory, std::string(kValidatorsFile), text);
}

std::optional<SavedValidators> LoadValidators(const std::filesystem::path& directory) {
    std::ifstream file(directory / kValidatorsFile, std::ios::binary);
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
