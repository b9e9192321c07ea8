#include "tools/rates/sources/rates_file.h"

#include "tools/rates/sources/ecb_text_reader.h"
#include "tools/rates/sources/rates_file_text.h"

namespace rates {

std::string DisplayName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

void LoadRatesFile(const std::filesystem::path& path, RateHistory& history) {
    ReadRatesFileText(path, EcbTextReaderOf(history));
}

void LoadRatesBytes(std::string_view bytes, const std::string& name, RateHistory& history) {
    ReadRatesBytesText(bytes, name, EcbTextReaderOf(history));
}

}  // namespace rates
