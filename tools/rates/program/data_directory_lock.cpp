#include "tools/rates/program/data_directory_lock.h"

#include <algorithm>

#include "tools/rates/sources/rates_file.h"

namespace rates {

std::string HeldByAnother(const std::filesystem::path& directory, const std::string& holder) {
    const std::string who = holder.empty() ? "another vantelle-rates"
                                           : "another vantelle-rates (process " + holder + ")";
    return "the data folder " + DisplayName(directory) + " is fetched into by " + who +
           "; run this one with --source none --follow to serve what that one saves, or give "
           "it a --data-dir of its own";
}

std::string HolderIn(const std::string& text) {
    const auto end =
        std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
    return std::string(text.begin(), end);
}

}  // namespace rates
