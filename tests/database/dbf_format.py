#!/usr/bin/env python3
"""An independent reader and writer of the program's DBF table files and
their memo files, written from the file format description alone.

Table file: a 32-byte header (version 3, date of last write as year % 100,
month, day; 32-bit row count; 16-bit header length 33 + 53 * fields; 16-bit
row length 1 + sum of field lengths; 20 zero bytes), one 53-byte descriptor
per field (name in 32 zero-padded bytes, type letter, 4 zeros, length,
decimals, 14 zeros), the byte 0x0D, then the rows (a leading space, then the
fields without separators), and nothing after the last row.
Field types: C text and N numbers as Windows-1250 text padded with spaces;
B binary: 16 bytes an identifier in memory order, 8 or 4 bytes little-endian
integers, 7 bytes a date-time (year big-endian, month, day, hour, minute,
second); M: the 32-bit number of the text's first memo block (0 or four
spaces: none).
Memo file (".dbt" in place of ".dbf"): a 128-byte header (free-list head,
block size 128, zeros), then 128-byte blocks: next block (0 = last), used
bytes, 120 bytes of text.

Usage:
  dbf_format.py dump TABLE.dbf        print header, fields, rows and memo texts
  dbf_format.py write SPEC.json       write a table (and memo) file from a spec
"""
import json
import os
import struct
import sys
import uuid

HEADER = 32
DESC = 53
BLOCK = 128


class FormatError(Exception):
    pass


def memo_path(table_path):
    root, ext = os.path.splitext(table_path)
    return root + ".dbt" if ext.lower() == ".dbf" else table_path + ".dbt"


def read_table(path):
    data = open(path, "rb").read()
    if len(data) < HEADER + 1:
        raise FormatError("file shorter than its header")
    version, yy, mm, dd, count, header_len, row_len = struct.unpack_from("<BBBBIHH", data, 0)
    if any(data[12:32]):
        raise FormatError("header bytes 12-31 not zero")
    fields = []
    pos = HEADER
    while pos < len(data) and data[pos] != 0x0D:
        if pos + DESC > len(data):
            raise FormatError("descriptor runs past the end")
        raw = data[pos:pos + DESC]
        name = raw[:32].split(b"\0", 1)[0].decode("ascii")
        if any(raw[32 + 1 + 4 + 2:]) or any(raw[33:37]):
            raise FormatError("descriptor %s has non-zero reserved bytes" % name)
        fields.append({"name": name, "type": chr(raw[32]), "length": raw[37], "decimals": raw[38]})
        pos += DESC
    if pos >= len(data):
        raise FormatError("no 0x0D after the descriptors")
    start = pos + 1
    if header_len != start:
        raise FormatError("header length %d, descriptors end at %d" % (header_len, start))
    if row_len != 1 + sum(f["length"] for f in fields):
        raise FormatError("row length %d does not match the fields" % row_len)
    if len(data) != start + count * row_len:
        raise FormatError("file size %d, expected %d" % (len(data), start + count * row_len))
    rows = [data[start + i * row_len:start + (i + 1) * row_len] for i in range(count)]
    return {"version": version, "date": (yy, mm, dd), "count": count, "header_len": header_len,
            "row_len": row_len, "fields": fields, "rows": rows}


def split_row(fields, row):
    values, pos = [], 1
    for f in fields:
        values.append(row[pos:pos + f["length"]])
        pos += f["length"]
    return values


class Memo:
    def __init__(self, path):
        self.data = open(path, "rb").read() if os.path.exists(path) else None
        if self.data is not None:
            if len(self.data) < BLOCK:
                raise FormatError("memo file shorter than its header")
            self.free_head, self.block_size = struct.unpack_from("<II", self.data, 0)
            if self.block_size != BLOCK:
                raise FormatError("memo block size %d" % self.block_size)
            if any(self.data[8:BLOCK]):
                raise FormatError("memo header bytes 8-127 not zero")

    def blocks(self):
        return len(self.data) // BLOCK

    def block(self, n):
        if n <= 0 or n >= self.blocks():
            raise FormatError("memo block %d outside the file" % n)
        nxt, used = struct.unpack_from("<II", self.data, n * BLOCK)
        return nxt, used, self.data[n * BLOCK + 8:n * BLOCK + 8 + used]

    def chain(self, first):
        used_list, text, seen, n = [], b"", set(), first
        while n:
            if n in seen:
                raise FormatError("memo chain loops at block %d" % n)
            seen.add(n)
            nxt, used, chunk = self.block(n)
            if used > BLOCK - 8:
                raise FormatError("memo block %d uses %d bytes" % (n, used))
            used_list.append(used)
            text += chunk
            n = nxt
        return used_list, text.decode("cp1250")

    def free_list(self):
        out, n, seen = [], self.free_head, set()
        while n:
            if n in seen:
                raise FormatError("memo free list loops")
            seen.add(n)
            out.append(n)
            n = self.block(n)[0]
        return out


def text_of(f, raw, memo):
    t = f["type"]
    if t in "CN":
        return "[" + raw.decode("cp1250") + "]"
    if t == "B":
        if raw == b" " * len(raw):
            return "spaces"
        if f["length"] == 16:
            return "" if raw == bytes(16) else "{" + str(uuid.UUID(bytes_le=raw)).upper() + "}"
        if f["length"] == 8:
            return str(struct.unpack("<q", raw)[0])
        if f["length"] == 4:
            return str(struct.unpack("<i", raw)[0])
        if f["length"] == 7:
            y, mo, d, h, mi, s = struct.unpack(">HBBBBB", raw)
            return "%04d-%02d-%02d %02d:%02d:%02d" % (y, mo, d, h, mi, s)
        return raw.hex()
    if t == "M":
        if raw == b"    ":
            return "memo:none"
        first = struct.unpack("<I", raw)[0]
        if first == 0:
            return "memo:none"
        used, text = memo.chain(first)
        return "memo:%d(%s)=%s" % (first, ",".join(map(str, used)), text)
    return raw.hex()


def dump(path):
    t = read_table(path)
    memo = Memo(memo_path(path))
    print("version=%d date=%02d-%02d-%02d count=%d headerlen=%d rowlen=%d" %
          ((t["version"],) + t["date"] + (t["count"], t["header_len"], t["row_len"])))
    for f in t["fields"]:
        print("field %s %s %d %d" % (f["name"], f["type"], f["length"], f["decimals"]))
    for i, row in enumerate(t["rows"]):
        if row[0:1] != b" ":
            raise FormatError("row %d does not start with a space" % i)
        print("row %d: %s" % (i, "|".join(text_of(f, raw, memo) for f, raw in zip(t["fields"], split_row(t["fields"], row)))))
    if memo.data is not None:
        print("memo blocks=%d free=%s" % (memo.blocks(), ",".join(map(str, memo.free_list()))))


# ---------------------------------------------------------------------------
# Writing

def encode_value(f, value):
    t, n = f["type"], f["length"]
    if value is None:
        return b" " * n
    if t in "CN":
        raw = str(value).encode("cp1250")[-n:] if n else b""
        return raw.rjust(n, b" ")
    if t == "B":
        if n == 16:
            return uuid.UUID(value).bytes_le
        if n == 8:
            return struct.pack("<q", int(value))
        if n == 4:
            return struct.pack("<i", int(value))
        if n == 7:
            y, mo, d, h, mi, s = value
            return struct.pack(">HBBBBB", y, mo, d, h, mi, s)
    if t == "M":
        return struct.pack("<I", int(value))
    raise FormatError("cannot encode %r for %r" % (value, f))


def write_table(spec):
    fields = spec["fields"]
    rows = spec.get("rows", [])
    n = len(fields)
    descs = b""
    for f in fields:
        name = f["name"].encode("ascii")
        descs += name.ljust(32, b"\0") + f["type"].encode("ascii") + bytes(4) + \
            bytes([f["length"], f.get("decimals", 0)]) + bytes(14)
    row_len = spec.get("row_len", 1 + sum(f["length"] for f in fields))
    count = spec.get("count", len(rows))
    header = struct.pack("<BBBBIHH", 3, spec.get("yy", 26), spec.get("mm", 1), spec.get("dd", 2), count,
                         HEADER + 1 + DESC * n, row_len) + bytes(20)
    body = b""
    for r in rows:
        body += (b" " + b"".join(encode_value(f, v) for f, v in zip(fields, r))).ljust(row_len, b" ")
    terminator = b"" if spec.get("no_terminator") else b"\x0d"
    data = header + descs + terminator + body
    if "truncate" in spec:
        data = data[:spec["truncate"]]
    with open(spec["path"], "wb") as out:
        out.write(data)
    if "memo" in spec:  # {"free": head, "blocks": [[next, used, text], ...]} blocks from 1
        m = spec["memo"]
        mdata = struct.pack("<II", m.get("free", 0), m.get("block_size", BLOCK)) + bytes(BLOCK - 8)
        for nxt, used, text in m["blocks"]:
            raw = text.encode("cp1250")
            mdata += struct.pack("<II", nxt, used) + raw[:BLOCK - 8].ljust(BLOCK - 8, b"\0")
        with open(memo_path(spec["path"]), "wb") as out:
            out.write(mdata)


def main(argv):
    sys.stdout.reconfigure(encoding="utf-8")
    try:
        if len(argv) == 3 and argv[1] == "dump":
            dump(argv[2])
        elif len(argv) == 3 and argv[1] == "write":
            write_table(json.load(open(argv[2], encoding="utf-8")))
        else:
            print(__doc__)
            return 2
    except FormatError as e:
        print("error: %s" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
