#!/usr/bin/env python3
"""Turns the ARM image lld-link writes into one a Windows CE device loads.

lld-link knows neither the Windows CE GUI subsystem nor the Thumb machine
type the device's loader expects, so the clock is linked as an ARM desktop
image and this step writes the header fields the device checks:

- machine type 0x1C2 (Thumb) in place of 0x1C4 (ARM desktop);
- subsystem 9 (Windows CE GUI), subsystem version 7.00;
- the image checksum, recomputed over the changed file.

    ce_image_fixup.py LINKED_IMAGE DEVICE_IMAGE

The device image is written through a temporary file, so a failed run never
leaves half an image behind for the build to pick up. Exit code 0 when done,
1 with a message when the linked file is not a 32-bit ARM image.
"""
import os
import struct
import sys

MACHINE_ARMNT = 0x1C4
MACHINE_THUMB = 0x1C2
PE32_MAGIC = 0x10B
SUBSYSTEM_WINDOWS_CE_GUI = 9
SUBSYSTEM_VERSION = (7, 0)

# Offsets inside the PE32 optional header.
OPT_CHECKSUM = 64
OPT_SUBSYSTEM = 68
OPT_MAJOR_SUBSYSTEM_VERSION = 48


class ImageError(Exception):
    pass


def header_offsets(image):
    """(offset of the file header's machine field, offset of the optional header)."""
    if len(image) < 0x40 or image[:2] != b'MZ':
        raise ImageError('not an executable image (no MZ header)')
    pe = struct.unpack_from('<I', image, 0x3C)[0]
    if pe + 24 + 96 > len(image) or image[pe:pe + 4] != b'PE\0\0':
        raise ImageError('not a PE image')
    machine_at = pe + 4
    optional_at = pe + 24
    optional_size = struct.unpack_from('<H', image, pe + 20)[0]
    if optional_size < 96 or struct.unpack_from('<H', image, optional_at)[0] != PE32_MAGIC:
        raise ImageError('not a 32-bit (PE32) image')
    return machine_at, optional_at


def pe_checksum(image, checksum_at):
    """The image checksum: the file summed as 16-bit words with the carry folded
    back in, the checksum field itself counted as zero, plus the file length."""
    data = bytes(image[:checksum_at]) + b'\0\0\0\0' + bytes(image[checksum_at + 4:])
    if len(data) % 2:
        data += b'\0'
    total = 0
    for (word,) in struct.iter_unpack('<H', data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def fix_image(image):
    """Writes the device's header fields into the image (a bytearray) in place."""
    machine_at, optional_at = header_offsets(image)
    machine = struct.unpack_from('<H', image, machine_at)[0]
    if machine not in (MACHINE_ARMNT, MACHINE_THUMB):
        raise ImageError('machine type 0x%X is not ARM' % machine)
    struct.pack_into('<H', image, machine_at, MACHINE_THUMB)
    struct.pack_into('<HH', image, optional_at + OPT_MAJOR_SUBSYSTEM_VERSION, *SUBSYSTEM_VERSION)
    struct.pack_into('<H', image, optional_at + OPT_SUBSYSTEM, SUBSYSTEM_WINDOWS_CE_GUI)
    checksum_at = optional_at + OPT_CHECKSUM
    struct.pack_into('<I', image, checksum_at, pe_checksum(image, checksum_at))


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path, target = argv
    with open(path, 'rb') as f:
        image = bytearray(f.read())
    try:
        fix_image(image)
    except ImageError as e:
        print('%s: %s' % (path, e), file=sys.stderr)
        return 1
    temporary = target + '.tmp'
    with open(temporary, 'wb') as f:
        f.write(image)
    os.replace(temporary, target)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
