"""The handheld clock's image as the device's loader sees it, read by pefile
(not by the build's own fix-up step), and the copy the program carries.

    check_clock_image.py structure IMAGE
    check_clock_image.py carried IMAGE CARRIER_EXE
"""
import sys
import unittest

import pefile

MODE, IMAGE = sys.argv[1], sys.argv[2]
CARRIER = sys.argv[3] if MODE == 'carried' else None
del sys.argv[1:]

MACHINE_THUMB = 0x1C2
SUBSYSTEM_WINDOWS_CE_GUI = 9


def read(path):
    with open(path, 'rb') as f:
        return f.read()


class DeviceImage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(IMAGE)

    def test_thumb_pe32_image(self):
        pe = self.pe
        self.assertEqual(pefile.OPTIONAL_HEADER_MAGIC_PE, pe.OPTIONAL_HEADER.Magic)
        # Thumb, not x86 (0x14C), x64 (0x8664) or the ARM desktop type (0x1C4).
        self.assertEqual(hex(MACHINE_THUMB), hex(pe.FILE_HEADER.Machine))
        self.assertTrue(pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS['IMAGE_FILE_EXECUTABLE_IMAGE'])
        self.assertFalse(pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS['IMAGE_FILE_DLL'])

    def test_windows_ce_gui_with_a_valid_checksum(self):
        header = self.pe.OPTIONAL_HEADER
        self.assertEqual(SUBSYSTEM_WINDOWS_CE_GUI, header.Subsystem)
        self.assertEqual((7, 0), (header.MajorSubsystemVersion, header.MinorSubsystemVersion))
        self.assertNotEqual(0, header.CheckSum)
        self.assertEqual(self.pe.generate_checksum(), header.CheckSum)

    def test_no_resources(self):
        directory = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY['IMAGE_DIRECTORY_ENTRY_RESOURCE']]
        self.assertEqual((0, 0), (directory.VirtualAddress, directory.Size))
        self.assertFalse(any(s.Name.rstrip(b'\0') == b'.rsrc' for s in self.pe.sections))

    def test_only_the_three_core_library_ordinals(self):
        pe = self.pe
        imports = getattr(pe, 'DIRECTORY_ENTRY_IMPORT', [])
        self.assertEqual([b'COREDLL.dll'], [entry.dll for entry in imports])
        self.assertEqual({23, 858, 1097}, {i.ordinal for i in imports[0].imports})
        self.assertEqual(3, len(imports[0].imports))
        self.assertTrue(all(i.import_by_ordinal and i.name is None for i in imports[0].imports))
        self.assertFalse(hasattr(pe, 'DIRECTORY_ENTRY_DELAY_IMPORT'))
        self.assertFalse(hasattr(pe, 'DIRECTORY_ENTRY_BOUND_IMPORT'))

    def test_entry_is_thumb_code_in_the_code_section(self):
        entry = self.pe.OPTIONAL_HEADER.AddressOfEntryPoint
        # Bit 0 marks Thumb code for the branch that enters it.
        self.assertEqual(1, entry & 1)
        code = [s for s in self.pe.sections
                if s.VirtualAddress <= entry & ~1 < s.VirtualAddress + s.Misc_VirtualSize]
        self.assertEqual(1, len(code), 'the entry lies in no section')
        flags = code[0].Characteristics
        self.assertTrue(flags & pefile.SECTION_CHARACTERISTICS['IMAGE_SCN_CNT_CODE'])
        self.assertTrue(flags & pefile.SECTION_CHARACTERISTICS['IMAGE_SCN_MEM_EXECUTE'])


class CarriedImage(unittest.TestCase):
    def test_carried_byte_for_byte_as_bin_clock_exe(self):
        pe = pefile.PE(CARRIER, fast_load=True)
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY['IMAGE_DIRECTORY_ENTRY_RESOURCE']])
        self.assertTrue(hasattr(pe, 'DIRECTORY_ENTRY_RESOURCE'), 'the carrier has no resources')
        found = []
        for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if kind.name is None or str(kind.name) != 'BIN':
                continue
            for entry in kind.directory.entries:
                if entry.name is not None and str(entry.name) == 'CLOCK.EXE':
                    for language in entry.directory.entries:
                        found.append(pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size))
        self.assertEqual(1, len(found), 'the carrier has no single BIN / CLOCK.EXE resource')
        self.assertEqual(read(IMAGE), found[0])


if __name__ == '__main__':
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(DeviceImage if MODE == 'structure' else CarriedImage)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
