#!/usr/bin/env python3
"""Checks a data folder against the table layouts transcribed from the tables'
descriptions (fixtures/table_layouts.txt), reading every file with the
independent table reader of tests/database/dbf_format.py.

Usage: check_layouts.py LAYOUTS DATA_FOLDER
Prints one line per fault; exit code 0 when the folder holds exactly the
described tables, each empty, with its fields as described, and a sound memo
file exactly beside the tables that have memo fields.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "database"))
import dbf_format  # noqa: E402

HEADER = [("ROWID", "B", 16, 0), ("SYNCSTAT", "C", 1, 0), ("ROWSTAT", "C", 1, 0), ("AID", "C", 6, 0),
          ("UID", "C", 6, 0), ("DC", "B", 7, 0), ("DM", "B", 7, 0)]


def read_layouts(path):
    tables, cur = [], None
    for line in open(path, encoding="utf-8"):
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        if w[0] == "table":
            cur = {"code": w[2], "file": w[3], "stated": None if w[5] == "-" else int(w[5]), "fields": []}
            tables.append(cur)
        elif w[0] == "header":
            cur["fields"] += HEADER
        elif w[0] != "fk":
            cur["fields"].append((w[0], w[1], int(w[2]), int(w[3]) if len(w) > 3 else 0))
    return tables


def main():
    tables = read_layouts(sys.argv[1])
    folder = sys.argv[2]
    faults = []
    expected_files = set()
    for t in tables:
        if t["stated"] is not None and t["stated"] != len(t["fields"]):
            faults.append("%s: %d fields listed, %d stated" % (t["code"], len(t["fields"]), t["stated"]))
        path = os.path.join(folder, t["file"])
        expected_files.add(t["file"])
        try:
            table = dbf_format.read_table(path)
        except (OSError, dbf_format.FormatError) as e:
            faults.append("%s: %s" % (t["file"], e))
            continue
        got = [(f["name"], f["type"], f["length"], f["decimals"]) for f in table["fields"]]
        if got != t["fields"]:
            for i, (a, b) in enumerate(zip(got + [None] * len(t["fields"]), t["fields"] + [None] * len(got))):
                if a != b:
                    faults.append("%s field %d: file %s, described %s" % (t["file"], i, a, b))
                    break
        if table["count"] != 0:
            faults.append("%s: %d rows in a new table" % (t["file"], table["count"]))
        memo = dbf_format.memo_path(t["file"])
        has_memo = any(f[1] == "M" for f in t["fields"])
        if has_memo:
            expected_files.add(memo)
            try:
                m = dbf_format.Memo(os.path.join(folder, memo))
                if m.data is None:
                    faults.append("%s: no memo file" % t["file"])
            except dbf_format.FormatError as e:
                faults.append("%s: %s" % (memo, e))
    present = set(os.listdir(folder))
    for name in sorted(present - expected_files):
        faults.append("unexpected file %s" % name)
    for f in faults:
        print(f)
    print("%d tables, %d files, %d faults" % (len(tables), len(present), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
