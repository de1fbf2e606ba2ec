#!/usr/bin/env python3
"""Prints what a device backup holds, read with the server's own codecs.

    read_backup.py FILE PASSWORD

One JSON object: the first word, the folder level (names, sizes, last-write
times as FILETIME numbers, folders with their entries), the registry tree
(values as [type, hex data], subkeys) and how many bytes followed it.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xchg_codec as codec  # noqa: E402


def entries_json(entries):
    out = []
    for e in entries:
        if e.is_folder:
            out.append({"name": e.name, "folder": entries_json(e.children)})
        else:
            out.append({"name": e.name, "size": len(e.data), "time": e.filetime})
    return out


def key_json(key):
    return {"values": {name: [vtype, data.hex()] for name, vtype, data in key.values},
            "subkeys": {name: key_json(sub) for name, sub in key.subkeys}}


def main():
    with open(sys.argv[1], "rb") as f:
        data = codec.archive_read(f.read(), 0x1FF, sys.argv[2])
    r = codec.Reader(data)
    magic = r.u32()
    files = codec.read_folder_level(r)
    registry = codec.read_registry_key(r)
    print(json.dumps({"magic": magic, "files": entries_json(files), "registry": key_json(registry),
                      "rest": len(data) - r.pos}, ensure_ascii=True, sort_keys=True))


if __name__ == "__main__":
    main()
