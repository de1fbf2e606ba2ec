#!/usr/bin/env python3
"""An independent reader of the program's delimited text table files, written
from the file format description alone.

A line ends at a CR byte; an LF directly after the CR belongs to the line end;
bytes after the last CR are not a line. Fields are separated by the separator
byte. With a quote character, a quote toggles a quoted state in which the
separator does not end the field. With escapes on, a backslash takes the next
byte along uninterpreted (a CR still ends the line).

Usage:
  delimited_format.py split FILE COLUMNS SEP [--quote Q] [--escapes]
      SEP and Q as two hexadecimal digits. Prints one line per row: the first
      COLUMNS fields as hexadecimal bytes joined by '|', '!' for a field the
      line ends before; then a last line "tail=N" with the bytes after the
      last CR.
"""
import sys


def lines_of(data):
    lines = []
    start = 0
    i = 0
    while True:
        cr = data.find(b"\r", i)
        if cr < 0:
            break
        lines.append(data[start:cr])
        i = cr + 1
        if i < len(data) and data[i] == 0x0A:
            i += 1
        start = i
    return lines, len(data) - start


def split_line(line, sep, quote, escapes):
    fields = []
    current = bytearray()
    quoted = False
    i = 0
    while i < len(line):
        b = line[i]
        if escapes and b == 0x5C:
            current.append(b)
            if i + 1 < len(line):
                current.append(line[i + 1])
            i += 2
            continue
        if quote is not None and b == quote:
            quoted = not quoted
        elif not quoted and b == sep:
            fields.append(bytes(current))
            current = bytearray()
            i += 1
            continue
        current.append(b)
        i += 1
    fields.append(bytes(current))
    return fields


def main(argv):
    if len(argv) < 5 or argv[1] != "split":
        sys.stderr.write(__doc__)
        return 2
    path, columns, sep = argv[2], int(argv[3]), int(argv[4], 16)
    quote = None
    escapes = False
    rest = argv[5:]
    while rest:
        if rest[0] == "--quote":
            quote = int(rest[1], 16)
            rest = rest[2:]
        elif rest[0] == "--escapes":
            escapes = True
            rest = rest[1:]
        else:
            sys.stderr.write("unknown option %s\n" % rest[0])
            return 2
    with open(path, "rb") as f:
        data = f.read()
    lines, tail = lines_of(data)
    out = []
    for line in lines:
        fields = split_line(line, sep, quote, escapes)
        shown = [fields[c].hex() if c < len(fields) else "!" for c in range(columns)]
        out.append("|".join(shown))
    out.append("tail=%d" % tail)
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
