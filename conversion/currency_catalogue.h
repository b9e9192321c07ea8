// The fixed catalogue of the 24 currencies the user can choose from, and the
// text splitter that takes an entry apart into its name and code pieces.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// Chinese name, one space, ISO 4217 code: "人民币 CNY".
inline constexpr std::array<std::u16string_view, 24> kCurrencyCatalogue = {
    u"人民币 CNY",     u"美元 USD",     u"台币 TWD",         u"港币 HKD",         u"澳门元 MOP",
    u"欧元 EUR",       u"英镑 GBP",     u"瑞典克朗 SEK",     u"日元 JPY",         u"韩元 KRW",
    u"俄罗斯卢布 RUB", u"加拿大元 CAD", u"澳元 AUD",         u"新西兰元 NZD",     u"新加坡元 SGD",
    u"印度卢比 INR",   u"泰铢 THB",     u"越南盾 VND",       u"马来西亚元 MYR",   u"印尼盾 IDR",
    u"菲律宾比索 PHP", u"埃及镑 EGP",   u"阿联酋迪拉姆 AED", u"巴基斯坦卢比 PKR",
};

// Positions of the entries the window's lists show at start.
inline constexpr size_t kDefaultFromIndex = 0;
inline constexpr size_t kDefaultToIndex = 1;

// Pieces indexed from 0; the caller owns the list, and at() reports a missing
// index by throwing std::out_of_range.
using PieceList = std::vector<std::u16string>;

// Splits at every occurrence of `delimiter`. A piece is the first p - L + 1
// code units of the rest, where p is the 1-based position of the occurrence
// and L the delimiter's length, so with a one-space delimiter each piece but
// the last keeps the space that ended it ("人民币 " and "CNY"), with two
// characters it is exactly the text before the delimiter, and with L of three
// or more it lacks the last L - 2 characters before it. The rest after the last
// occurrence, even empty, is the last piece; an empty text gives no pieces,
// and an empty delimiter never occurs.
PieceList SplitToList(std::u16string_view text, std::u16string_view delimiter);

}  // namespace conversion
