#!/usr/bin/env python3
"""A GPS receiver on a serial port of a Wine prefix, for tests and the demo.

Wine opens \\\\.\\COMn through the prefix's dosdevices/comN link; this script
links that name to one end of a pseudo-terminal pair and writes NMEA 0183
sentences into the other end, as a receiver on a cable would:

  --feed FILE     forward whatever is appended to FILE (tests write sentences
                  there; after each forward the byte count goes to FILE.ack)
  --replay FILE   send the sentences of FILE one a second, round and round
                  (the demo); "$...*" without a checksum get one computed

The link is removed again when the script ends (SIGTERM, --max-seconds).
"""
import argparse
import fcntl
import os
import signal
import sys
import termios
import time
import tty


def with_checksum(sentence):
    sentence = sentence.strip()
    if not sentence.startswith("$"):
        return None
    if "*" not in sentence:
        body = sentence[1:]
        total = 0
        for ch in body.encode("ascii"):
            total ^= ch
        sentence = "%s*%02X" % (sentence, total)
    return (sentence + "\r\n").encode("ascii")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--link", required=True, action="append", help="dosdevices/comN path (may repeat)")
    parser.add_argument("--feed")
    parser.add_argument("--replay")
    parser.add_argument("--interval", type=float, default=1.0)
    parser.add_argument("--pid-file")
    parser.add_argument("--max-seconds", type=float, default=0)
    args = parser.parse_args()

    ports = []
    for link in args.link:
        master, slave = os.openpty()
        # Raw, so that a read returns every byte waiting, not one line of a terminal.
        tty.setraw(slave)
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(os.ttyname(slave), link)
        ports.append((link, master, slave))

    def finish(*_):
        for link, master, slave in ports:
            try:
                if os.path.islink(link):
                    os.unlink(link)
            except OSError:
                pass
        sys.exit(0)

    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)
    if args.pid_file:
        with open(args.pid_file + ".tmp", "w") as f:
            f.write(str(os.getpid()))
        os.replace(args.pid_file + ".tmp", args.pid_file)

    replay = []
    if args.replay:
        with open(args.replay) as f:
            replay = [s for s in (with_checksum(line) for line in f) if s]
    started = time.time()
    forwarded = 0
    turn = 0
    next_replay = 0.0
    while True:
        now = time.time()
        if args.max_seconds and now - started > args.max_seconds:
            finish()
        if args.feed and os.path.exists(args.feed):
            with open(args.feed, "rb") as f:
                f.seek(forwarded)
                data = f.read()
            if data:
                for _, master, _ in ports:
                    os.write(master, data)
                forwarded += len(data)
                with open(args.feed + ".ack.tmp", "w") as f:
                    f.write(str(forwarded))
                os.replace(args.feed + ".ack.tmp", args.feed + ".ack")
        if replay and now >= next_replay:
            for _, master, slave in ports:
                # Nobody reading: drop what waits, so a reader gets today's fix, not an hour-old one.
                waiting = fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0")
                if int.from_bytes(waiting, sys.byteorder) > 2048:
                    termios.tcflush(slave, termios.TCIFLUSH)
                os.write(master, replay[turn % len(replay)])
            turn += 1
            next_replay = now + args.interval
        time.sleep(0.02)


if __name__ == "__main__":
    main()
