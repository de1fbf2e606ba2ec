"""The GPS receiver stand-in never hangs up on Wine's server.

Wine's server is a session leader without a terminal and opens a serial
device itself, without O_NOCTTY. Were a port's pseudo-terminal free, it would
become the server's controlling terminal, and the receiver's end would send
the server SIGHUP (on which Wine's server prints all its objects and may
crash, leaving every Wine process waiting). A process of the same kind stands
in for the server here: it opens the ports, and the receiver is stopped."""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SCRIPT = sys.argv.pop(1)


def controlling_tty():
    with open("/proc/self/stat") as f:
        # The fields after the command's closing parenthesis: state, ppid, pgrp, session, tty_nr.
        return int(f.read().rsplit(")", 1)[1].split()[4])


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def wait_for(what, seconds=30):
    end = time.time() + seconds
    while not what():
        if time.time() > end:
            return False
        time.sleep(0.05)
    return True


class ReceiverEnd(unittest.TestCase):
    def test_a_session_leader_opening_the_ports_gets_no_terminal_and_no_hang_up(self):
        folder = tempfile.mkdtemp()
        links = [os.path.join(folder, "com%d" % n) for n in (3, 12)]
        pid_file = os.path.join(folder, "pid")
        command = [sys.executable, SCRIPT, "--feed", os.path.join(folder, "feed"), "--pid-file", pid_file,
                   "--max-seconds", "60"]
        for link in links:
            command += ["--link", link]
        port = subprocess.Popen(command)
        self.addCleanup(port.kill)
        self.assertTrue(wait_for(lambda: os.path.exists(pid_file)))
        with open("/proc/%d/task/%d/children" % (port.pid, port.pid)) as f:
            keepers = [int(p) for p in f.read().split()]

        report_r, report_w = os.pipe()
        go_r, go_w = os.pipe()
        server = os.fork()
        if server == 0:
            try:
                os.close(go_w)
                os.close(report_r)
                os.setsid()
                hang_ups = []
                signal.signal(signal.SIGHUP, lambda *_: hang_ups.append(1))
                fds = [os.open(link, os.O_RDWR) for link in links]
                os.write(report_w, b"%d\n" % controlling_tty())
                os.read(go_r, 1)
                time.sleep(0.5)
                os.write(report_w, b"%d\n" % len(hang_ups))
                for fd in fds:
                    os.close(fd)
            finally:
                os._exit(0)
        os.close(report_w)
        os.close(go_r)
        self.addCleanup(os.waitpid, server, 0)
        self.addCleanup(os.close, go_w)
        reports = os.fdopen(report_r)
        self.addCleanup(reports.close)
        self.assertEqual(0, int(reports.readline()), "a port became the opener's controlling terminal")

        port.terminate()
        self.assertEqual(0, port.wait(30))
        os.write(go_w, b"1")
        self.assertEqual(0, int(reports.readline()), "the opener got SIGHUP")
        # Whatever the receiver started ends with it.
        self.assertTrue(wait_for(lambda: all(gone(p) for p in keepers)))
        self.assertFalse(any(os.path.lexists(link) for link in links))


if __name__ == "__main__":
    unittest.main()
