#include "tools/rates/fetching/source_requests.h"

namespace rates {

namespace {

// "DD/MM/YYYY" of "YYYY-MM-DD".
std::string RussianDate(const std::string& isoDate) {
    return isoDate.substr(8, 2) + "/" + isoDate.substr(5, 2) + "/" + isoDate.substr(0, 4);
}

// The address with `query` added to any it has.
std::string WithQuery(const std::string& address, const std::string& query) {
    return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string NorgesBankQuery(const std::string& from, const std::string& to) {
    return "format=csvdata&startPeriod=" + from + "&endPeriod=" + to;
}

// XML_dynamic.asp beside the daily file's script.
std::string RussianSeriesAddress(const std::string& address) {
    const std::string path = address.substr(0, address.find('?'));
    const std::size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "XML_dynamic.asp";
}

}  // namespace

std::vector<std::string> HistorySeriesOf(RatesSource source) {
    switch (source) {
        case RatesSource::NorgesBank:
            return {""};
        case RatesSource::BankOfRussia: {
            std::vector<std::string> series;
            for (const RussianSeries& each : kRussianSeries) {
                series.emplace_back(each.series);
            }
            return series;
        }
        case RatesSource::Ecb:
        case RatesSource::Snapshots:
            return {};
    }
    return {};
}

std::string DailyAddress(RatesSource source, const std::string& address, const std::string& today) {
    switch (source) {
        case RatesSource::NorgesBank:
            return WithQuery(address,
                             NorgesBankQuery(DaysBefore(today, kNorgesBankDailyReach), today));
        case RatesSource::BankOfRussia:
            return WithQuery(address, "date_req=" + RussianDate(today));
        case RatesSource::Ecb:
        case RatesSource::Snapshots:
            return address;
    }
    return address;
}

std::string PieceAddress(RatesSource source, const std::string& address, const std::string& series,
                         const std::string& from, const std::string& to) {
    if (source == RatesSource::NorgesBank) {
        return WithQuery(address, NorgesBankQuery(from, to));
    }
    std::string_view id;
    for (const RussianSeries& each : kRussianSeries) {
        if (each.series == series) {
            id = each.id;
        }
    }
    return RussianSeriesAddress(address) + "?date_req1=" + RussianDate(from) +
           "&date_req2=" + RussianDate(to) + "&VAL_NM_RQ=" + std::string(id);
}

}  // namespace rates
