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


def keep_terminal(slave, masters):
    """Makes the terminal of a port the controlling terminal of a session of its own.

    Wine's server opens the serial device itself, without O_NOCTTY, and it runs
    as a session leader without a terminal: a pseudo-terminal no session holds
    would become the server's controlling terminal, and when this script ends,
    closing the master hangs that terminal up and the kernel sends the server
    SIGHUP. Wine's server answers SIGHUP by printing all its objects, and that
    printing can crash it; every Wine process then waits for ever on a server
    that is gone. A small child in its own session takes the terminal first (a
    terminal controls one session only) and ends by that very hang-up.
    """
    ready_r, ready_w = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            signal.signal(signal.SIGHUP, signal.SIG_DFL)
            signal.signal(signal.SIGINT, signal.SIG_IGN)
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
            # The master ends must close when the parent ends, or no hang-up comes.
            for fd in masters + [ready_r]:
                os.close(fd)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            os.write(ready_w, b"1")
            # Nothing of the parent's stays open here: not the output a caller waits on.
            for fd in os.listdir("/proc/self/fd"):
                try:
                    os.close(int(fd))
                except OSError:
                    pass
            while True:
                signal.pause()
        finally:
            os._exit(1)
    os.close(ready_w)
    taken = os.read(ready_r, 1)
    os.close(ready_r)
    if taken != b"1":
        os.waitpid(pid, 0)
        raise SystemExit("the serial port's terminal could not be made a session's own")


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
        keep_terminal(slave, [m for _, m, _ in ports] + [master])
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
