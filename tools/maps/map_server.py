#!/usr/bin/env python3
"""A static map image server on loopback, for tests and the demo.

Answers GET /maps/api/staticmap?...&center=LAT,LON&zoom=Z&key=K with a GIF:
a pale paper with a grid of lines every 0.01 degree (0.1 degree below zoom 13)
at their true places, so that panning and zooming show where the map is.

--mode-file FILE   how to answer, read for every request (default "gif"):
                   gif, html (status 200 with an HTML page), 404, cut (a GIF
                   whose body stops halfway), nokey (401 without a key)
--log FILE         one JSON line per request: path, headers
--port-file FILE   the port, once listening (--port 0 takes a free one)
"""
import argparse
import http.server
import json
import math
import os
import sys
import threading
import time
import urllib.parse

PAPER = (236, 232, 220)
GRID = (190, 200, 215)
MAJOR = (150, 165, 190)
PALETTE = [PAPER, GRID, MAJOR, (0, 0, 0)]
SIZE = 320


def lzw(pixels, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0
    code_size = min_code_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += code_size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    prefix = ()
    for p in pixels:
        candidate = prefix + (p,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            code_size = min_code_size + 1
        prefix = (p,)
    if prefix:
        emit(table[prefix])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(width, height, pixels, palette):
    head = b"GIF89a" + width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([0xF1, 0, 0])
    colours = b"".join(bytes(c) for c in palette) + b"\0" * (3 * (4 - len(palette)))
    image = b"," + (0).to_bytes(2, "little") * 2 + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\0"
    data = lzw(pixels, 2)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return head + colours + image + bytes([2]) + blocks + b"\0;"


def map_image(lat, lon, zoom):
    """lat, lon in 1e-5 degree; the image covers the same span as the real service's."""
    half_lon = 43 << (20 - zoom)
    half_lat = int(math.cos(lat / 100000.0 * math.pi / 180) * 690000) >> (zoom - 6)
    step = 1000 if zoom >= 13 else 10000
    cols = []
    for x in range(SIZE):
        v = lon - half_lon + (2 * half_lon) * x // SIZE
        w = lon - half_lon + (2 * half_lon) * (x + 1) // SIZE
        cols.append(2 if v // (step * 10) != w // (step * 10) else 1 if v // step != w // step else 0)
    rows = []
    for y in range(SIZE):
        v = lat + half_lat - (2 * half_lat) * y // SIZE
        w = lat + half_lat - (2 * half_lat) * (y + 1) // SIZE
        rows.append(2 if v // (step * 10) != w // (step * 10) else 1 if v // step != w // step else 0)
    pixels = bytearray()
    for y in range(SIZE):
        r = rows[y]
        pixels.extend(max(r, c) for c in cols)
    return gif(SIZE, SIZE, pixels, PALETTE)


def parse_centre(query):
    q = urllib.parse.parse_qs(query)
    lat_text, lon_text = q.get("center", ["0,0"])[0].split(",")

    def units(text):
        sign = -1 if text.startswith("-") else 1
        whole, _, frac = text.lstrip("-").partition(".")
        return sign * (int(whole) * 100000 + int((frac + "00000")[:5]))

    return units(lat_text), units(lon_text), int(q.get("zoom", ["15"])[0]), q.get("key", [""])[0]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        server = self.server
        if server.log:
            with server.lock, open(server.log, "a") as f:
                f.write(json.dumps({"path": self.path, "headers": dict(self.headers.items())}) + "\n")
        mode = "gif"
        if server.mode_file and os.path.exists(server.mode_file):
            with open(server.mode_file) as f:
                mode = f.read().strip() or "gif"
        url = urllib.parse.urlsplit(self.path)
        if url.path != "/maps/api/staticmap" or mode == "404":
            return self.answer(404, b"<html><body>Not found</body></html>", "text/html")
        lat, lon, zoom, key = parse_centre(url.query)
        if not key and mode == "nokey":
            return self.answer(401, b"<html><body>No key</body></html>", "text/html")
        if mode == "html":
            return self.answer(200, b"<html><body>The service is busy.</body></html>", "text/html")
        body = map_image(lat, lon, max(6, min(20, zoom)))
        if mode == "cut":
            self.send_response(200)
            self.send_header("Content-Type", "image/gif")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.answer(200, body, "image/gif")

    def answer(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--pid-file")
    parser.add_argument("--mode-file")
    parser.add_argument("--log")
    parser.add_argument("--max-seconds", type=float, default=0)
    parser.add_argument("--write-gif", nargs=4, metavar=("FILE", "LAT", "LON", "ZOOM"),
                        help="write one image and end")
    args = parser.parse_args()
    if args.write_gif:
        path, lat, lon, zoom = args.write_gif
        with open(path, "wb") as f:
            f.write(map_image(int(lat), int(lon), int(zoom)))
        return
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.mode_file = args.mode_file
    server.log = args.log
    server.lock = threading.Lock()
    if args.pid_file:
        with open(args.pid_file + ".tmp", "w") as f:
            f.write(str(os.getpid()))
        os.replace(args.pid_file + ".tmp", args.pid_file)
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(server.server_address[1]))
        os.replace(args.port_file + ".tmp", args.port_file)
    print("Map server on 127.0.0.1:%d" % server.server_address[1], flush=True)
    if args.max_seconds:
        threading.Timer(args.max_seconds, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
