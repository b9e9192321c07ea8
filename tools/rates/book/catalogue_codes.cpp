#include "tools/rates/book/catalogue_codes.h"

#include "conversion/currency_catalogue.h"

namespace rates {

const CodeSet& CatalogueCodes() {
    static const CodeSet codes = [] {
        CodeSet gathered;
        for (const std::u16string_view entry : conversion::kCurrencyCatalogue) {
            const std::u16string_view code = entry.substr(entry.find(u' ') + 1);
            gathered.emplace(code.begin(), code.end());
        }
        return gathered;
    }();
    return codes;
}

}  // namespace rates
