#include "tools/rates/server/http_date.h"

namespace rates {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char* PutName(char* at, std::string_view name) {
    for (const char c : name) {
        *at++ = c;
    }
    return at;
}

char* PutDigits(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + digits;
}

// The second this thread formatted last, and its text.
struct CachedSecond {
    std::chrono::sys_seconds second = std::chrono::sys_seconds::min();
    HttpDateText text{};
};

}  // namespace

HttpDateText FormatHttpDate(std::chrono::sys_seconds when) {
    using namespace std::chrono;
    constexpr sys_days kFirst = sys_days{year{0} / January / 1};
    constexpr sys_days kLast = sys_days{year{9999} / December / 31};
    sys_days day = floor<days>(when);
    seconds inDay = when - day;
    if (day < kFirst) {
        day = kFirst;
        inDay = seconds{0};
    } else if (day > kLast) {
        day = kLast;
        inDay = hours{23} + minutes{59} + seconds{59};
    }
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{inDay};
    HttpDateText text{};
    char* at = text.data();
    at = PutName(at, kWeekdays[weekday{day}.c_encoding()]);
    at = PutName(at, ", ");
    at = PutDigits(at, static_cast<unsigned>(date.day()), 2);
    *at++ = ' ';
    at = PutName(at, kMonths[static_cast<unsigned>(date.month()) - 1]);
    *at++ = ' ';
    at = PutDigits(at, static_cast<unsigned>(static_cast<int>(date.year())), 4);
    *at++ = ' ';
    at = PutDigits(at, static_cast<unsigned>(time.hours().count()), 2);
    *at++ = ':';
    at = PutDigits(at, static_cast<unsigned>(time.minutes().count()), 2);
    *at++ = ':';
    at = PutDigits(at, static_cast<unsigned>(time.seconds().count()), 2);
    PutName(at, " GMT");
    return text;
}

std::string_view CurrentHttpDate() {
    thread_local CachedSecond cached;
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    if (now != cached.second) {
        cached.second = now;
        cached.text = FormatHttpDate(now);
    }
    return {cached.text.data(), cached.text.size()};
}

}  // namespace rates
