#!/usr/bin/python3
"""The Gregorian calendar from Python's datetime, for the calendar tests.
Usage: calendar_reference.py FIRST_YEAR LAST_YEAR

One line per year: the year, the ordinal of its 1 January, the ISO weekday
(1 Monday .. 7 Sunday) of that day and the lengths of its twelve months.
"""
import calendar
import datetime
import sys


def main():
    first, last = int(sys.argv[1]), int(sys.argv[2])
    for year in range(first, last + 1):
        jan1 = datetime.date(year, 1, 1)
        months = [calendar.monthrange(year, m)[1] for m in range(1, 13)]
        print(year, jan1.toordinal(), jan1.isoweekday(), " ".join(str(n) for n in months))


main()
