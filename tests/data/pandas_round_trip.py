"""Reads a ledger file with pandas and saves it back, as a script would.

usage: pandas_round_trip.py SOURCE TARGET MODE
  text     every column read as text, saved as UTF-8 without a byte order mark
  numbers  amounts read as numbers (commas as thousands separators), saved
           as UTF-8 with a byte order mark; a column of amounts with gaps
           comes back as 1234.0
"""
import sys

import pandas as pd

source, target, mode = sys.argv[1:4]
if mode == "text":
    frame = pd.read_csv(source, encoding="cp932", dtype=str, keep_default_na=False)
    frame.to_csv(target, index=False, encoding="utf-8")
else:
    header = pd.read_csv(source, encoding="cp932", nrows=0).columns
    texts = {name: str for name in header if name not in (header[2], header[3])}
    frame = pd.read_csv(source, encoding="cp932", thousands=",", dtype=texts)
    frame.to_csv(target, index=False, encoding="utf-8-sig")
