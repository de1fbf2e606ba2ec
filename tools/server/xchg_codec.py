"""Codecs of every format the device and the central server exchange.

Written from the protocol's description, independently of the device's own
code, so that the simulated server checks the device instead of agreeing with
it by construction. Whole files are handled in memory: the server side only
ever sees test and demo sizes.
"""
import hashlib
import struct
import zlib

import warnings

warnings.filterwarnings("ignore", message=".*CAST5.*")

try:  # cryptography 43 and later keep CAST-128 among the "decrepit" ciphers
    from cryptography.hazmat.decrepit.ciphers.algorithms import CAST5 as _CAST5
except ImportError:  # Debian 12's python3-cryptography
    from cryptography.hazmat.primitives.ciphers.algorithms import CAST5 as _CAST5
from cryptography.hazmat.primitives.ciphers import Cipher, modes

END_MARK = 0xFFFFFFFF


def checksum(data):
    """The transfer checksum: every byte as 0-255, summed modulo 2^32."""
    return sum(data) & 0xFFFFFFFF


# --- archive stream: gzip and CAST-128 keyed by MD5 -------------------------

def password_key(password):
    """The cipher key: MD5 of the password, each UTF-16 unit giving its low 8 bits."""
    units = password.encode("utf-16-le")
    low = bytes(units[i] for i in range(0, len(units), 2))
    return hashlib.md5(low).digest()


def _ecb(key, encrypt):
    cipher = Cipher(_CAST5(key), modes.ECB())
    return cipher.encryptor() if encrypt else cipher.decryptor()


def _blocks(key, data, encrypt):
    op = _ecb(key, encrypt)
    return op.update(bytes(data)) + op.finalize()


def encipher(data, password):
    """The enciphered form of a byte sequence, always as long as the sequence:
    up to 8 bytes stay clear; a multiple of 8 has every block but the last
    enciphered; otherwise every full block is enciphered and then the last 8
    bytes (overlapping) once more."""
    key = password_key(password)
    n = len(data)
    if n <= 8:
        return bytes(data)
    out = bytearray(data)
    if n % 8 == 0:
        out[: n - 8] = _blocks(key, out[: n - 8], True)
        return bytes(out)
    full = n - n % 8
    out[:full] = _blocks(key, out[:full], True)
    out[n - 8:] = _blocks(key, out[n - 8:], True)
    return bytes(out)


def decipher(data, password):
    key = password_key(password)
    n = len(data)
    if n <= 8:
        return bytes(data)
    out = bytearray(data)
    if n % 8 == 0:
        out[: n - 8] = _blocks(key, out[: n - 8], False)
        return bytes(out)
    out[n - 8:] = _blocks(key, out[n - 8:], False)
    full = n - n % 8
    out[:full] = _blocks(key, out[:full], False)
    return bytes(out)


def gzip_bytes(data):
    z = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, 31, 8)
    return z.compress(bytes(data)) + z.flush()


def gunzip_bytes(data):
    """The inflated bytes; ValueError when the stream is damaged or cut short."""
    z = zlib.decompressobj(31)
    try:
        out = z.decompress(bytes(data)) + z.flush()
    except zlib.error as e:
        raise ValueError("damaged gzip stream: %s" % e)
    if not z.eof:
        raise ValueError("gzip stream ends early")
    return out


def archive_write(data, mode, password):
    """A file's bytes in mode 0 (plain), 0x100 (enciphered) or 0x1FF (gzip, then enciphered)."""
    if mode & 0xFF:
        data = gzip_bytes(data)
    if (mode >> 8) & 0xFF and password is not None:
        data = encipher(data, password)
    return bytes(data)


def archive_read(data, mode, password):
    if (mode >> 8) & 0xFF and password is not None:
        data = decipher(data, password)
    if mode & 0xFF:
        data = gunzip_bytes(data)
    return bytes(data)


# --- compound package: folder levels and registry trees ---------------------

class Reader:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise ValueError("short read at %d (wanted %d)" % (self.pos, n))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def at_end(self):
        return self.pos >= len(self.data)


FILE_ATTRIBUTE_DIRECTORY = 0x10
FILE_ATTRIBUTE_ARCHIVE = 0x20


class Entry:
    """A file (data is bytes) or a folder (children is a list) of a folder level."""

    def __init__(self, name, data=None, children=None, attributes=None, filetime=0):
        self.name = name
        self.data = data
        self.children = children
        self.filetime = filetime
        if attributes is None:
            attributes = FILE_ATTRIBUTE_DIRECTORY if children is not None else FILE_ATTRIBUTE_ARCHIVE
        self.attributes = attributes

    @property
    def is_folder(self):
        return self.children is not None

    def __repr__(self):
        if self.is_folder:
            return "Entry(%r, folder %r)" % (self.name, self.children)
        return "Entry(%r, %d bytes)" % (self.name, len(self.data))


def write_folder_level(entries):
    out = bytearray()
    for e in entries:
        name = e.name.encode("utf-16-le")
        out += struct.pack("<IH", e.attributes, len(name)) + name
        if e.is_folder:
            out += write_folder_level(e.children)
        else:
            out += struct.pack("<IQ", len(e.data) & 0xFFFFFFFF, e.filetime) + e.data
    out += struct.pack("<I", END_MARK)
    return bytes(out)


def read_folder_level(r):
    entries = []
    while True:
        attributes = r.u32()
        if attributes == END_MARK:
            return entries
        name_bytes = r.take(r.u16())
        if len(name_bytes) % 2:
            raise ValueError("odd name length")
        name = name_bytes.decode("utf-16-le")
        if attributes & FILE_ATTRIBUTE_DIRECTORY:
            entries.append(Entry(name, children=read_folder_level(r), attributes=attributes))
        else:
            size = r.u32()
            filetime = struct.unpack("<Q", r.take(8))[0]
            entries.append(Entry(name, data=r.take(size), attributes=attributes, filetime=filetime))


REG_SZ = 1
REG_BINARY = 3
REG_DWORD = 4


class RegKey:
    def __init__(self, values=None, subkeys=None, klass=""):
        self.values = values or []    # (name, type, data bytes)
        self.subkeys = subkeys or []  # (name, RegKey)
        self.klass = klass


def _wname(text):
    return struct.pack("<I", len(text)) + text.encode("utf-16-le")


def write_registry_key(key):
    out = bytearray()
    for name, vtype, data in key.values:
        out += _wname(name) + struct.pack("<II", vtype, len(data)) + data
    out += struct.pack("<I", END_MARK)
    for name, sub in key.subkeys:
        out += _wname(name) + _wname(sub.klass) + write_registry_key(sub)
    out += struct.pack("<I", END_MARK)
    return bytes(out)


def read_registry_key(r):
    key = RegKey()
    while True:
        n = r.u32()
        if n == END_MARK:
            break
        name = r.take(2 * n).decode("utf-16-le")
        vtype = r.u32()
        key.values.append((name, vtype, r.take(r.u32())))
    while True:
        n = r.u32()
        if n == END_MARK:
            break
        name = r.take(2 * n).decode("utf-16-le")
        klass = r.take(2 * r.u32()).decode("utf-16-le")
        sub = read_registry_key(r)
        sub.klass = klass
        key.subkeys.append((name, sub))
    return key


def reg_sz(text):
    return (text + "\0").encode("utf-16-le")


# --- data package ------------------------------------------------------------

PACKAGE_MAGIC = b"FCAC"
SECTION_TAG = b"ELIF"
PACKAGE_END = b" DNE"


def write_data_package(sections, with_end=True):
    """sections: a list of folder levels (lists of Entry)."""
    out = bytearray(PACKAGE_MAGIC)
    for entries in sections:
        out += SECTION_TAG + write_folder_level(entries)
    if with_end:
        out += PACKAGE_END
    return bytes(out)


def read_data_package(data):
    """The sections of a decoded package and whether it was closed by " DNE"."""
    r = Reader(data)
    if r.take(4) != PACKAGE_MAGIC:
        raise ValueError("not a data package")
    sections = []
    while len(data) - r.pos >= 4:
        tag = r.take(4)
        if tag in (PACKAGE_END, b"\0\0\0\0"):
            return sections, tag == PACKAGE_END
        if tag == SECTION_TAG:
            sections.append(read_folder_level(r))
    return sections, False


# --- configuration package ---------------------------------------------------

CONFIG_MAGIC = b"FNOC"
CONFIG_GLOBAL = b"BOLG"
CONFIG_DEVICE = b"LCOL"
CONFIG_END = b"DNEF"
CFG_MAGIC = b"GFCM"


def write_cfg_file(key):
    """A ".cfg" file: "GFCM" and a registry key (stored plain)."""
    return CFG_MAGIC + write_registry_key(key)


def read_cfg_file(data):
    r = Reader(data)
    if r.take(4) != CFG_MAGIC:
        raise ValueError("not a configuration file")
    return read_registry_key(r)


def write_config_package(global_key=None, device_id=None, device_key=None):
    out = bytearray(CONFIG_MAGIC)
    if global_key is not None:
        out += CONFIG_GLOBAL + write_folder_level([Entry("Global.cfg", data=write_cfg_file(global_key))])
    if device_key is not None:
        out += CONFIG_DEVICE + write_folder_level([Entry(device_id + ".cfg", data=write_cfg_file(device_key))])
    out += CONFIG_END
    return bytes(out)


# --- directory listing of the file synchronisation ---------------------------

LISTING_MAGIC = "DIR_INFO".encode("utf-16-le")
LISTING_RECORD = 1060


def _path_field(text):
    b = text.encode("utf-16-le")
    if len(b) > 518:
        raise ValueError("path too long")
    return b + b"\0" * (520 - len(b))


def write_listing_record(local, server, filetime, size, is_folder, flag):
    return _path_field(local) + _path_field(server) + struct.pack("<QIII", filetime, size, 1 if is_folder else 0, flag)


def read_listing_record(b):
    def text(field):
        s = field.decode("utf-16-le")
        return s.split("\0", 1)[0]
    filetime, size, folder, flag = struct.unpack("<QIII", b[1040:1060])
    return {"local": text(b[:520]), "server": text(b[520:1040]), "filetime": filetime,
            "size": size, "folder": folder == 1, "flag": flag}


def write_listing(records):
    return LISTING_MAGIC + b"".join(write_listing_record(**r) for r in records)


def read_listing(data):
    if data[:16] != LISTING_MAGIC:
        raise ValueError("not a listing")
    return [read_listing_record(data[i:i + LISTING_RECORD])
            for i in range(16, len(data) - LISTING_RECORD + 1, LISTING_RECORD)]


# --- table text files --------------------------------------------------------

def parse_table_text(data):
    """Lines of a table text file as lists of (text, quoted) pairs.

    Fields are separated by ","; quoted fields use backslash escapes
    (\\n, \\r, \\", \\\\); every line ends with "," and CR LF."""
    text = data.decode("cp1250")
    rows = []
    i = 0
    n = len(text)
    while i < n:
        fields = []
        while True:
            if i >= n:
                raise ValueError("line without its end")
            if text.startswith("\r\n", i):
                i += 2
                break
            if text[i] == '"':
                i += 1
                value = []
                while True:
                    if i >= n:
                        raise ValueError("open quote")
                    c = text[i]
                    if c == "\\" and i + 1 < n:
                        nxt = text[i + 1]
                        value.append({"n": "\n", "r": "\r"}.get(nxt, nxt))
                        i += 2
                    elif c == '"':
                        i += 1
                        break
                    else:
                        value.append(c)
                        i += 1
                field = ("".join(value), True)
            else:
                j = i
                while j < n and text[j] not in ",\r":
                    j += 1
                field = (text[i:j], False)
                i = j
            if i >= n or text[i] != ",":
                raise ValueError("field not closed by a comma at %d" % i)
            i += 1
            fields.append(field)
        rows.append(fields)
    return rows


def write_table_text(rows):
    out = []
    for fields in rows:
        line = []
        for value, quoted in fields:
            if quoted:
                esc = value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\r", "\\r")
                line.append('"' + esc + '"')
            else:
                line.append(value)
        out.append(",".join(line) + ",\r\n")
    return "".join(out).encode("cp1250")


# --- login documents -------------------------------------------------------

def parse_login_request(xml_bytes):
    """The fields of a login request; ValueError when it is not one."""
    import xml.etree.ElementTree as ET
    try:
        root = ET.fromstring(xml_bytes)
    except ET.ParseError as e:
        raise ValueError("not XML: %s" % e)
    if root.tag != "login":
        raise ValueError("document element is %r" % root.tag)
    children = [c.tag for c in root]
    app = root.find("application")
    dev = root.find("device")
    pw = root.find("password")
    if app is None or dev is None or pw is None:
        raise ValueError("missing elements: %r" % children)
    return {"date": root.get("date"), "children": children,
            "app_name": app.get("name"), "app_version": app.get("version"), "app_date": app.get("date"),
            "device_id": dev.get("id"), "device_type": dev.get("type"), "password": pw.text or ""}


def login_reply(state):
    from xml.sax.saxutils import quoteattr
    return ('<?xml version="1.0"?>\r\n<login state=%s/>\r\n' % quoteattr(state)).encode("utf-8")
