#!/usr/bin/env python3
"""Writes a data directory holding the whole history of every source, as the
rates service's fill leaves it after one online start: Norges Bank's pieces
of a year from 1999 for the currencies the service asks it for, and the Bank
of Russia's series of EUR, EGP and VND, a year a piece, on the days of the
shipped ECB history; the Central Bank of Uzbekistan's pieces of one day
each from 2023-01-01 and the Monetary Authority of Macao's of 90 days from
1999-01-04 (cut at each year's end), through THROUGH (YYYY-MM-DD, today in
UTC when not given), each shaped like the recorded reply of
tests/rates/fixtures/ with its rates moving slowly. The figures are made up,
only the size and shape count (for the start-up memory figure in
BENCHMARKS.md).

    benchmarks/rates/history_files.py ECB_HISTORY_CSV_GZ DIRECTORY [THROUGH]
"""
import datetime
import gzip
import json
import math
import sys
from pathlib import Path

FIXTURES = Path(__file__).resolve().parents[2] / "tests" / "rates" / "fixtures"
UZBEK_REPLY = FIXTURES / "central-bank-of-uzbekistan-2026-04-01.json"
MACAO_REPLY = FIXTURES / "monetary-authority-of-macao-2026-05-18-to-22.json"
UZBEK_FIRST = datetime.date(2023, 1, 1)
MACAO_FIRST = datetime.date(1999, 1, 4)
MACAO_PIECE_DAYS = 90

NORGES_CODES = ["TWD", "PKR", "VND", "EUR", "USD", "CNY", "JPY", "GBP", "HKD", "KRW",
                "SEK", "CAD", "AUD", "NZD", "SGD", "INR", "THB", "MYR", "IDR", "PHP"]
RUSSIA_SERIES = {"eur": ("R01239", 1, 90.1234), "egp": ("R01240", 10, 17.5),
                 "vnd": ("R01150", 10000, 35.2)}


def ecb_days(history):
    with gzip.open(history, "rt", encoding="ascii") as text:
        next(text)
        return sorted(line.split(",", 1)[0] for line in text if line.strip())


def by_year(days):
    years = {}
    for day in days:
        years.setdefault(day[:4], []).append(day)
    return years


def norges_piece(days):
    lines = ["FREQ,BASE_CUR,QUOTE_CUR,TENOR,DECIMALS,CALCULATED,UNIT_MULT,COLLECTION,"
             "TIME_PERIOD,OBS_VALUE"]
    for place, code in enumerate(NORGES_CODES):
        multiplier = 2 if code in ("TWD", "PKR", "VND", "JPY", "KRW", "INR", "THB", "IDR",
                                   "PHP", "MYR", "HKD", "SEK", "CNY") else 0
        for number, day in enumerate(days):
            value = 5 + place + (number % 97) / 1000
            lines.append(f"B,{code},NOK,SP,4,false,{multiplier},C,{day},{value:.4f}")
    return "\n".join(lines) + "\n"


def russia_piece(series, days):
    ident, nominal, base = RUSSIA_SERIES[series]
    first, last = days[0], days[-1]
    records = []
    for number, day in enumerate(days):
        value = f"{base + (number % 89) / 100:.4f}".replace(".", ",")
        records.append(f'<Record Date="{day[8:10]}.{day[5:7]}.{day[:4]}" Id="{ident}">'
                       f"<Nominal>{nominal}</Nominal><Value>{value}</Value></Record>")
    head = (f'<?xml version="1.0" encoding="windows-1251"?><ValCurs ID="{ident}" '
            f'DateRange1="{first[8:10]}.{first[5:7]}.{first[:4]}" '
            f'DateRange2="{last[8:10]}.{last[5:7]}.{last[:4]}" '
            f'name="Foreign Currency Market Dynamic">')
    return head + "".join(records) + "</ValCurs>"


def drift(place, number):
    """A slow wander of a few per cent, its own for each currency's place."""
    return 1 + 0.03 * math.sin(number / (180 + 7 * place) + place)


def uzbek_piece(template, day, set_on):
    """The bank's reply for `day`: every currency of the recorded one, dated
    `day`, at the rate set on the `set_on`th banking day from the first."""
    entries = []
    for place, entry in enumerate(template):
        base = float(entry["Rate"])
        rate = base * drift(place, set_on)
        before = base * drift(place, set_on - 1)
        # The smallest rates keep their two decimals and stay above zero.
        rate_text = f"{max(rate, 0.01):.2f}"
        diff = f"{float(rate_text) - max(before, 0.01):.2f}".rstrip("0").rstrip(".")
        diff = "0" if diff in ("", "-", "-0") else diff
        entries.append({**entry, "Rate": rate_text, "Diff": diff,
                        "Date": day.strftime("%d.%m.%Y")})
    return json.dumps(entries, separators=(",", ":"))


def uzbek_pieces(directory, through):
    template = json.loads(UZBEK_REPLY.read_text(encoding="ascii"))
    set_on = 0
    day = UZBEK_FIRST
    while day <= through:
        # Rates take effect the day after a banking day: a Saturday, Sunday
        # and Monday share the Friday's.
        if (day - datetime.timedelta(days=1)).weekday() < 5:
            set_on += 1
        iso = day.isoformat()
        (directory / f"central-bank-of-uzbekistan-{iso}-{iso}.json").write_text(
            uzbek_piece(template, day, set_on), encoding="ascii")
        day += datetime.timedelta(days=1)


def macao_entry(ident, entry, day, mean, bid):
    return (f'{{"id":{ident},"date":"{day.isoformat()} 00:00:00",'
            f'"currency":"{entry["currency"]}","unit":{entry["unit"]:.1f},'
            f'"usdMean":"{mean:.4f}","usdMeanValue":{mean:.8f},"bid":"{bid}"}}')


def macao_piece(template, first, last, ident):
    """The authority's reply for `first` to `last`: its business days, newest
    first, each with the recorded reply's currencies (LIQ among them)."""
    entries = []
    day = last
    while day >= first:
        if day.weekday() < 5:
            number = (day - MACAO_FIRST).days
            for place, entry in enumerate(template):
                factor = drift(place, number) if entry["currency"] != "HKD" else 1
                # usdMeanValue is usdMean's number, so the text's four decimals.
                mean = round(float(entry["usdMean"]) * factor, 4)
                decimals = len(entry["bid"].partition(".")[2])
                bid = f"{float(entry['bid']) / factor:.{decimals}f}"
                ident += 1
                entries.append(macao_entry(ident, entry, day, mean, bid))
        day -= datetime.timedelta(days=1)
    text = '{"message":"OK","data":[' + ",".join(entries) + '],"code":0,"type":"Success"}'
    return text, ident


def macao_pieces(directory, through):
    reply = json.loads(MACAO_REPLY.read_text(encoding="ascii"))
    newest = reply["data"][0]["date"]
    template = [entry for entry in reply["data"] if entry["date"] == newest]
    first = MACAO_FIRST
    ident = 0
    while first <= through:
        last = min(first + datetime.timedelta(days=MACAO_PIECE_DAYS - 1),
                   datetime.date(first.year, 12, 31), through)
        text, ident = macao_piece(template, first, last, ident)
        (directory / f"monetary-authority-of-macao-{first.isoformat()}-{last.isoformat()}.json"
         ).write_text(text, encoding="ascii")
        first = last + datetime.timedelta(days=1)


def main():
    history, directory = sys.argv[1], Path(sys.argv[2])
    through = (datetime.date.fromisoformat(sys.argv[3]) if len(sys.argv) > 3
               else datetime.datetime.now(datetime.timezone.utc).date())
    directory.mkdir(parents=True, exist_ok=True)
    for year, days in by_year(ecb_days(history)).items():
        first, last = f"{year}-01-01", f"{year}-12-31"
        (directory / f"norges-bank-{first}-{last}.csv").write_text(norges_piece(days))
        for series in RUSSIA_SERIES:
            (directory / f"bank-of-russia-{series}-{first}-{last}.xml").write_text(
                russia_piece(series, days))
    uzbek_pieces(directory, through)
    macao_pieces(directory, through)


if __name__ == "__main__":
    main()
