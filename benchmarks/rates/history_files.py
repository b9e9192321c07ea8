#!/usr/bin/env python3
"""Writes a data directory holding the whole history of every source, as the
rates service's fill leaves it after one online start: Norges Bank's pieces
of a year from 1999 for the currencies the service asks it for, and the Bank
of Russia's series of EUR, EGP and VND, a year a piece. The days are those of
the shipped ECB history; the figures are made up, only the size and shape
count (for the start-up memory figure in BENCHMARKS.md).

    benchmarks/rates/history_files.py ECB_HISTORY_CSV_GZ DIRECTORY
"""
import gzip
import sys
from pathlib import Path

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


def main():
    history, directory = sys.argv[1], Path(sys.argv[2])
    directory.mkdir(parents=True, exist_ok=True)
    for year, days in by_year(ecb_days(history)).items():
        first, last = f"{year}-01-01", f"{year}-12-31"
        (directory / f"norges-bank-{first}-{last}.csv").write_text(norges_piece(days))
        for series in RUSSIA_SERIES:
            (directory / f"bank-of-russia-{series}-{first}-{last}.xml").write_text(
                russia_piece(series, days))


if __name__ == "__main__":
    main()
