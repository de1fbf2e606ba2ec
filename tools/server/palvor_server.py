#!/usr/bin/env python3
"""A simulated central server for the Palvor exchange, for tests and the demo.

It listens on loopback only, answers each connection as the exchange protocol
describes (identification, 13-character command header, checksummed file
transfers, the status channel, the result word, the farewell text), and keeps
a byte transcript of every connection. What it answers and which faults it
plays come from a scenario (JSON); it stops by itself after --max-seconds.

    palvor_server.py --demo DIR [--port N]         # serve the demo data set
    palvor_server.py --scenario FILE --port 0 --port-file F --pid-file P --transcript DIR

Scenario keys (all optional):
  password      the exchange password (archives, login check); default "palvor"
  device        the device ID the server expects; default: any
  login         {"state": "success"} | {"reply": "<raw xml>"} | {"reply_hex": ".."}
                default: "success" when the password matches, else "refused"
  farewell      text sent on 'O'
  commands      {letter: behaviour}; behaviour keys:
     delay      seconds before the answer (status channel runs meanwhile)
     status     texts sent on the status channel ('M') while waiting
     result     the result word after an 'I' upload (int, or "close")
     data_hex / data_text / file / package_dir / package_hex
                the download served for that letter
     fault      "bad_checksum" | "negative_length" | "close" | "short_stall"
                | "no_checksum"
     stall      seconds of the stall of "short_stall" (default 2)
     cut, flip  with package_dir: the package less "cut" bytes at its end, or
                with the byte at offset "flip" inverted (a damaged transfer)
     archive_hex  decoded bytes served through the archive stream in "mode"
                (default 0x1FF), less "cut" bytes at the end (a cut transfer)
     config     a configuration package built here (mode 0x100): {"sections":
                [{"tag": "BOLG"|"LCOL"|any, "name": file name, "values":
                {name: text | int}, "cfg_hex": raw file bytes instead}; a
                section without "name" is its tag alone],
                "end": true}
  uploads       folder where received uploads are kept (decoded when known)
  listing, sync_files, files
                file synchronisation: the 'D' listing and the files 'G' serves
                (see the file synchronisation section below)
  watch         a folder of the device listed (and searched for the password)
                when the login request arrives
"""
import argparse
import json
import os
import signal
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xchg_codec as codec  # noqa: E402

HEADER_LEN = 13
ID_LEN = 6


class Closed(Exception):
    pass


class Connection:
    """One accepted connection with its transcript (client->server and server->client bytes)."""

    def __init__(self, server, sock, number):
        self.server = server
        self.sock = sock
        self.number = number
        self.sock.settimeout(server.io_timeout)
        self.c2s = bytearray()
        self.s2c = bytearray()
        self.device = None
        self.header = None

    def recv_exact(self, n):
        data = bytearray()
        while len(data) < n:
            try:
                chunk = self.sock.recv(min(n - len(data), 65536))
            except socket.timeout:
                raise Closed("timeout after %d of %d bytes" % (len(data), n))
            except OSError as e:
                raise Closed(str(e))
            if not chunk:
                raise Closed("closed after %d of %d bytes" % (len(data), n))
            data += chunk
            self.c2s += chunk
        return bytes(data)

    def send(self, data):
        self.s2c += data
        self.sock.sendall(data)

    def event(self, **kw):
        kw["conn"] = self.number
        if self.device is not None:
            kw.setdefault("device", self.device)
        self.server.event(kw)

    def save_transcript(self):
        if not self.server.transcript_dir:
            return
        base = os.path.join(self.server.transcript_dir, "conn-%03d" % self.number)
        with open(base + "-c2s.bin", "wb") as f:
            f.write(self.c2s)
        with open(base + "-s2c.bin", "wb") as f:
            f.write(self.s2c)

    # --- the two transfers ------------------------------------------------

    def receive_upload(self, behaviour, before_answer=None):
        """length, data, checksum from the client; then the server's own sum back."""
        length = struct.unpack("<I", self.recv_exact(4))[0]
        data = self.recv_exact(length)
        theirs = struct.unpack("<I", self.recv_exact(4))[0]
        ours = codec.checksum(data)
        if before_answer:
            before_answer()
        fault = behaviour.get("fault")
        if fault == "no_checksum":
            self.event(kind="upload", header=self.header, length=length, checksum_ok=theirs == ours, answered=False)
            raise Closed("no checksum answer (scripted)")
        answer = (ours + 1) & 0xFFFFFFFF if fault == "bad_checksum" else ours
        self.send(struct.pack("<I", answer))
        self.event(kind="upload", header=self.header, length=length, checksum_ok=theirs == ours)
        return data

    def send_download(self, data, behaviour):
        fault = behaviour.get("fault")
        if fault == "negative_length":
            self.send(struct.pack("<i", -1))
            self.event(kind="download", header=self.header, fault=fault)
            self.wait_close()
            return
        self.send(struct.pack("<I", len(data)))
        if fault == "short_stall":
            self.send(data[: len(data) // 2])
            self.event(kind="download", header=self.header, length=len(data), fault=fault)
            self.wait_close(float(behaviour.get("stall", 2)))
            return
        self.send(data)
        theirs = struct.unpack("<I", self.recv_exact(4))[0]
        ours = codec.checksum(data)
        answer = (ours + 1) & 0xFFFFFFFF if fault == "bad_checksum" else ours
        self.send(struct.pack("<I", answer))
        self.event(kind="download", header=self.header, length=len(data), checksum_ok=theirs == ours)

    def wait_close(self, limit=None):
        """Waits until the client closes (or the limit passes), answering nothing."""
        deadline = time.time() + (limit if limit is not None else self.server.io_timeout)
        while time.time() < deadline:
            self.sock.settimeout(max(0.01, min(0.2, deadline - time.time())))
            try:
                chunk = self.sock.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            if not chunk:
                return
            self.c2s += chunk

    # --- the conversation -------------------------------------------------

    def run(self):
        try:
            self.device = self.recv_exact(ID_LEN).decode("cp1250")
            self.header = self.recv_exact(HEADER_LEN).decode("cp1250")
            self.event(kind="connect", header=self.header)
            expected = self.server.scenario.get("device")
            if expected is not None and expected != self.device:
                self.event(kind="refused", reason="unknown device")
                return
            letter = self.header[0]
            behaviour = self.server.behaviour(letter)
            if behaviour.get("fault") == "close":
                self.event(kind="closed", header=self.header)
                return
            handler = getattr(self, "on_" + letter, None)
            if handler is None:
                self.event(kind="unknown_command", header=self.header)
                return
            handler(behaviour)
        except Closed as e:
            self.event(kind="ended", reason=str(e))
        except Exception as e:  # a codec error is a finding, not a crash of the server
            self.event(kind="error", reason="%s: %s" % (type(e).__name__, e))
        finally:
            try:
                self.sock.close()
            except OSError:
                pass
            self.save_transcript()
            self.event(kind="done")

    def next_header(self, letter):
        header = self.recv_exact(HEADER_LEN).decode("cp1250")
        if header[0] != letter:
            raise ValueError("expected a repeated %r header, got %r" % (letter, header))
        self.header = header
        return header

    def on_X(self, behaviour):
        # The device's folder is looked at while the device still waits for the answer.
        watched = {}
        request = self.receive_upload(behaviour, lambda: watched.update(self.watch_folder(self.server.password)))
        self.server.keep_upload(self.header, request)
        password = self.server.password
        info = {}
        try:
            info = codec.parse_login_request(codec.archive_read(request, 0x100, password))
            password_ok = info["password"] == password
        except ValueError as e:
            info = {"error": str(e)}
            password_ok = False
        self.event(kind="login", request=info, password_ok=password_ok, **watched)
        self.next_header("X")
        login = self.server.scenario.get("login", {})
        if "reply_hex" in login:
            reply = bytes.fromhex(login["reply_hex"])
        elif "reply" in login:
            reply = login["reply"].encode("utf-8")
        else:
            reply = codec.login_reply(login.get("state", "success" if password_ok else "refused"))
        self.send_download(codec.archive_write(reply, 0x100, password), behaviour)

    def watch_folder(self, secret):
        """What the device keeps in a folder of its own while it logs in: the
        names, and whether any file holds the password in clear."""
        folder = self.server.scenario.get("watch")
        if not folder:
            return {}
        names = sorted(os.listdir(folder))
        forms = [secret.encode(e) for e in ("utf-8", "utf-16-le", "cp1250") if secret]
        leaked = []
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    data = f.read()
                if any(form in data for form in forms):
                    leaked.append(name)
        return {"watched": names, "password_in": leaked}

    def on_I(self, behaviour):
        data = self.receive_upload(behaviour)
        self.server.keep_upload(self.header, data)
        try:
            sections, closed = codec.read_data_package(codec.archive_read(data, 0x1FF, self.server.password))
            self.event(kind="package", sections=[[describe(e) for e in s] for s in sections], closed=closed,
                       rows=package_rows(sections))
            self.server.keep_package(self.header, sections)
        except ValueError as e:
            self.event(kind="package", error=str(e))
        time.sleep(float(behaviour.get("delay", 0.2)))
        result = behaviour.get("result", 0)
        if result == "close":
            self.event(kind="import_result", result=None)
            return
        self.send(struct.pack("<i", int(result)))
        self.event(kind="import_result", result=int(result))
        self.wait_close(2)

    def on_E(self, behaviour):
        time.sleep(float(behaviour.get("delay", 0.2)))
        self.send_download(self.server.download_for(self.header[0], behaviour), behaviour)

    on_F = on_E

    def on_T(self, behaviour):
        self.send_download(self.server.download_for(self.header[0], behaviour), behaviour)

    on_W = on_C = on_D = on_T

    def on_G(self, behaviour):
        request = self.receive_upload(behaviour)
        path = request.decode("utf-16-le", "replace")
        self.event(kind="get", path=path, request_hex=request.hex())
        self.next_header("G")
        self.send_download(self.server.sync_file_for(path), behaviour)

    def on_P(self, behaviour):
        record = self.receive_upload(behaviour)
        info = codec.read_listing_record(record) if len(record) == codec.LISTING_RECORD else {}
        self.event(kind="put", record=info)
        if info and not info.get("folder"):
            self.next_header("P")
            content = self.receive_upload(behaviour)
            self.server.keep_upload(self.header + ".put", content)
            self.event(kind="put_content", **sync_put_content(info, content, self.server.password))

    def on_S(self, behaviour):
        request = self.receive_upload(behaviour)
        self.event(kind="delete", path=request.decode("utf-16-le", "replace"))

    def on_O(self, behaviour):
        text = self.server.scenario.get("farewell", "")
        if text:
            self.send(text.encode("utf-16-le")[:256])
        self.event(kind="logout")
        self.wait_close(3)

    def on_M(self, behaviour):
        # The status channel: the texts of the command now running, then
        # silence until the device closes the channel.
        for text in self.server.status_texts():
            self.send(text.encode("utf-16-le"))
            time.sleep(0.05)
        self.wait_close()


# --- file synchronisation -------------------------------------------------
# Scenario keys: "listing" (records as codec.write_listing_record takes them),
# served on 'D' as the enciphered, compressed listing; "sync_files" {server
# path: text} served on 'G' encoded as the device expects by the extension;
# "files" {server path: hex} served on 'G' as raw bytes (damaged content).

def sync_mode(path):
    """Pictures travel enciphered only, everything else compressed too (the suffix in lower case exactly)."""
    return 0x100 if path.endswith((".jpg", ".gif", ".png")) else 0x1FF


def sync_listing(scenario, password):
    return codec.archive_write(codec.write_listing(scenario.get("listing", [])), 0x1FF, password)


def sync_put_content(record, content, password):
    """What the device sent for a put: the decoded text (or why it could not be decoded)."""
    mode = sync_mode(record["local"])
    try:
        return {"server": record["server"], "mode": mode, "hex": codec.archive_read(content, mode, password).hex()}
    except (ValueError, Exception) as e:  # a damaged upload is a finding, reported in the events
        return {"server": record["server"], "mode": mode, "error": str(e)}


def package_rows(sections):
    """The ROWIDs (first field of each line) of every table text file of an upload, by file name."""
    rows = {}
    for entries in sections:
        for e in entries:
            if not e.is_folder and e.name.lower().endswith(".txt"):
                try:
                    rows[e.name] = [line[0][0] for line in codec.parse_table_text(e.data) if line]
                except ValueError as err:
                    rows[e.name] = "damaged: %s" % err
    return rows


def describe(entry):
    if entry.is_folder:
        return {"name": entry.name, "folder": [describe(c) for c in entry.children]}
    return {"name": entry.name, "size": len(entry.data)}


class Server:
    def __init__(self, args):
        self.scenario = {}
        if args.scenario:
            with open(args.scenario, encoding="utf-8") as f:
                self.scenario = json.load(f)
        self.demo_dir = args.demo
        self.password = self.scenario.get("password", args.password)
        self.transcript_dir = args.transcript
        self.uploads_dir = self.scenario.get("uploads", args.uploads)
        self.io_timeout = float(self.scenario.get("io_timeout", 30))
        self.events_lock = threading.Lock()
        self.counter = 0
        self.events_file = None
        for d in (self.transcript_dir, self.uploads_dir):
            if d:
                os.makedirs(d, exist_ok=True)
        if self.transcript_dir:
            self.events_file = open(os.path.join(self.transcript_dir, "events.jsonl"), "a", encoding="utf-8")
        self.running_letter = None

    def behaviour(self, letter):
        b = self.scenario.get("commands", {}).get(letter, {})
        if not b and self.demo_dir and letter in "TWC":
            # The demo server sets no clock, has no newer program and no settings to send.
            b = {"fault": "negative_length"}
        if letter in "IEF":
            self.running_letter = letter
        return b

    def status_texts(self):
        letter = self.running_letter
        if letter is None:
            return []
        return self.scenario.get("commands", {}).get(letter, {}).get("status", [])

    def event(self, record):
        line = json.dumps(record, ensure_ascii=False)
        with self.events_lock:
            if self.events_file:
                self.events_file.write(line + "\n")
                self.events_file.flush()
            if self.demo_dir:
                print(line, flush=True)

    def keep_upload(self, header, data):
        if self.uploads_dir:
            with open(os.path.join(self.uploads_dir, header.replace(" ", "_") + ".bin"), "wb") as f:
                f.write(data)

    def keep_package(self, header, sections):
        if not self.uploads_dir:
            return
        root = os.path.join(self.uploads_dir, header.replace(" ", "_"))
        for i, entries in enumerate(sections):
            write_entries(os.path.join(root, "%03d" % i), entries)

    def sync_file_for(self, path):
        texts = self.scenario.get("sync_files", {})
        if path in texts:
            return codec.archive_write(texts[path].encode("utf-8"), sync_mode(path), self.password)
        raw = self.scenario.get("files", {})
        return bytes.fromhex(raw[path]) if path in raw else b""

    def download_for(self, letter, behaviour):
        if "archive_hex" in behaviour:
            return encoded_download(behaviour, self.password)
        if "config" in behaviour:
            return config_download(behaviour["config"], self.password)
        if "data_hex" in behaviour:
            return bytes.fromhex(behaviour["data_hex"])
        if "data_text" in behaviour:
            return behaviour["data_text"].encode("utf-8")
        if "file" in behaviour:
            with open(behaviour["file"], "rb") as f:
                return f.read()
        if "package_hex" in behaviour:
            return codec.archive_write(bytes.fromhex(behaviour["package_hex"]), 0x1FF, self.password)
        if letter == "D":
            # Without a listing of its own the server has no files: an empty listing, not an empty transfer.
            return sync_listing(self.scenario, self.password)
        folder = behaviour.get("package_dir")
        if folder is None and letter in "EF" and self.demo_dir:
            folder = self.demo_dir
        if folder is not None:
            return damaged(codec.archive_write(build_package_from(folder), 0x1FF, self.password), behaviour)
        return b""

    def serve(self, host, port, port_file, max_seconds):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((host, port))
        listener.listen(16)
        listener.settimeout(0.1)
        chosen = listener.getsockname()[1]
        if port_file:
            tmp = port_file + ".tmp"
            with open(tmp, "w") as f:
                f.write("%d\n" % chosen)
            os.replace(tmp, port_file)
        if self.demo_dir:
            print("Palvor server on %s:%d, password %r, data %s" % (host, chosen, self.password, self.demo_dir),
                  flush=True)
        deadline = time.time() + max_seconds
        while time.time() < deadline:
            try:
                sock, _ = listener.accept()
            except socket.timeout:
                continue
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.counter += 1
            conn = Connection(self, sock, self.counter)
            threading.Thread(target=conn.run, daemon=True).start()
        listener.close()


def damaged(data, behaviour):
    """The package less "cut" bytes at its end, with the byte at "flip" (from the start) inverted."""
    cut = int(behaviour.get("cut", 0))
    if cut:
        data = data[: len(data) - cut]
    if "flip" in behaviour:
        at = int(behaviour["flip"]) % len(data)
        data = data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1:]
    return data


def encoded_download(behaviour, password):
    """The decoded bytes of "archive_hex" through the archive stream, cut short when asked."""
    data = codec.archive_write(bytes.fromhex(behaviour["archive_hex"]), int(behaviour.get("mode", 0x1FF)), password)
    cut = int(behaviour.get("cut", 0))
    return data[: len(data) - cut] if cut else data


def config_download(config, password):
    """A configuration package: its sections in the order given, each one file."""
    out = bytearray(codec.CONFIG_MAGIC)
    for section in config.get("sections", []):
        if "name" not in section:  # a bare tag
            out += section["tag"].encode("ascii")
            continue
        if "cfg_hex" in section:
            data = bytes.fromhex(section["cfg_hex"])
        else:
            key = codec.RegKey()
            for name, value in section.get("values", {}).items():
                if isinstance(value, int):
                    key.values.append((name, codec.REG_DWORD, struct.pack("<I", value)))
                else:
                    key.values.append((name, codec.REG_SZ, codec.reg_sz(value)))
            data = codec.write_cfg_file(key)
        out += section["tag"].encode("ascii")
        out += codec.write_folder_level([codec.Entry(section["name"], data=data)])
    if config.get("end", True):
        out += codec.CONFIG_END
    return codec.archive_write(bytes(out), 0x100, password)


def write_entries(folder, entries):
    os.makedirs(folder, exist_ok=True)
    for e in entries:
        # Names are checked before use: a device must never write outside the server's folder either.
        if e.name in ("", ".", "..") or any(c in e.name for c in "\\/:"):
            raise ValueError("bad entry name %r" % e.name)
        path = os.path.join(folder, e.name)
        if e.is_folder:
            write_entries(path, e.children)
        else:
            with open(path, "wb") as f:
                f.write(e.data)


def build_package_from(folder):
    """The server's data package from a folder: one section per table text file
    ("tblTables.txt" first, each checked by the table text codec), then "data.id"."""
    names = sorted(n for n in os.listdir(folder) if n.lower().endswith(".txt"))
    names.sort(key=lambda n: n.lower() != "tbltables.txt")
    sections = []
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        codec.parse_table_text(data)  # refuses a damaged demo file here, not on the device
        sections.append([codec.Entry(name, data=data)])
    data_id = os.path.join(folder, "data.id")
    if os.path.exists(data_id):
        with open(data_id, "rb") as f:
            sections.append([codec.Entry("data.id", data=f.read())])
    return codec.write_data_package(sections)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, default=1000, help="TCP port; 0 picks a free one")
    p.add_argument("--port-file", help="write the port here once listening")
    p.add_argument("--pid-file", help="write the process id here")
    p.add_argument("--scenario", help="scenario JSON file")
    p.add_argument("--demo", help="folder of the demo data set served on 'E' and 'F'")
    p.add_argument("--password", default="palvor", help="exchange password when the scenario names none")
    p.add_argument("--transcript", help="folder for the transcripts and events.jsonl")
    p.add_argument("--uploads", help="folder where received uploads are kept")
    p.add_argument("--max-seconds", type=float, help="stop after this long (60 s; 8 hours with --demo)")
    args = p.parse_args()
    if args.max_seconds is None:
        args.max_seconds = 28800.0 if args.demo else 60.0
    if args.demo and not os.path.isdir(args.demo):
        p.error("no such folder: %s" % args.demo)
    if args.pid_file:
        with open(args.pid_file, "w") as f:
            f.write("%d\n" % os.getpid())
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server = Server(args)
    server.serve("127.0.0.1", args.port, args.port_file, args.max_seconds)


if __name__ == "__main__":
    main()
