"""The layering guard fails on what it must catch: an upward include however it
is written, a source of a later folder built into a lower library, a link to a
later library, a cycle, a library standing on nothing or left out of the
program, an include of a folder the library does not link, and the clock
tangled with the program; and passes a tree that keeps the order."""
import os
import subprocess
import sys
import tempfile
import unittest

GUARD = sys.argv.pop(1)
LAYERS = 'platform foundation database framework tables app'


def tree(files, links=()):
    root = tempfile.mkdtemp()
    files = dict(files)
    # The header the upward includes below aim at exists, as it does in the program.
    files.setdefault('framework/FormWnd.h', '#pragma once\n')
    files['CMakeLists.txt'] = 'set(PALVOR_LAYERS %s exchange clients)\n' % LAYERS
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)
    for path, target in links:
        os.symlink(os.path.join(root, target), os.path.join(root, path))
    return root


def graph(edges):
    names = sorted({n for e in edges for n in e})
    lines = ['digraph "Palvor" {']
    lines += ['"node%d" [ label = "%s", shape = octagon ];' % (i, n) for i, n in enumerate(names)]
    lines += ['"node%d" -> "node%d" [ style = solid ] // %s -> %s' % (names.index(a), names.index(b), a, b)
              for a, b in edges]
    lines.append('}')
    fd, path = tempfile.mkstemp(suffix='.dot')
    os.write(fd, '\n'.join(lines).encode())
    os.close(fd)
    return path


CHAIN = [('foundation', 'platform'), ('database', 'foundation'), ('framework', 'database'),
         ('tables', 'framework'), ('app', 'tables'), ('app', 'user32'), ('demo_tests', 'app')]
BESIDE = [e for e in CHAIN if e != ('tables', 'framework')] + [('tables', 'database'), ('app', 'framework')]


def run(root, dot=None):
    args = [sys.executable, GUARD, root] + (['--graph', dot] if dot else [])
    p = subprocess.run(args, capture_output=True, text=True)
    return p.returncode, p.stdout


class Includes(unittest.TestCase):
    def test_cases(self):
        cases = [
            ('own and earlier folders', {'tables/A.cpp': '#include "tables/A.h"\n#include "database/B.h"\n'}, 0, ''),
            ('planted upward include', {'database/Rows.cpp': '#include "framework/FormWnd.h"\n'}, 1,
             'database/Rows.cpp:1: database/ includes framework/'),
            ('angle brackets too', {'foundation/X.h': '#pragma once\n#  include <app/ProductRegistryKey.h>\n'}, 1,
             'foundation/X.h:2: foundation/ includes app/'),
            ('business folder below the shell', {'app/Y.cpp': '\n\n#include "clients/ClientList.h"\n'}, 1,
             'app/Y.cpp:3: app/ includes clients/'),
            ('clock stands alone', {'clock/Clock.cpp': '#include "foundation/String.h"\n'}, 1, 'the clock includes foundation/'),
            ('nobody includes the clock', {'app/Z.cpp': '#include "clock/Clock.h"\n'}, 1, 'app/ includes the clock'),
            ('tests may include anything', {'tests/app/T.cpp': '#include "clients/ClientList.h"\n'}, 0, ''),
            ('a commented-out include is no include',
             {'database/Rows.cpp': '// #include "framework/FormWnd.h"\n/* #include "framework/FormWnd.h"\n*/\n'}, 0, ''),
        ]
        for name, files, code, text in cases:
            with self.subTest(name):
                got, out = run(tree(files))
                self.assertEqual(code, got, out)
                self.assertIn(text, out)

    def test_ways_around_the_folder_name(self):
        """Each still names framework/FormWnd.h from database/, as the compiler resolves it."""
        upward = 'database/ includes framework/'
        cases = [
            ('climbing out of the folder', {'database/Rows.cpp': '#include "../framework/FormWnd.h"\n'}, upward),
            ('through the current folder', {'database/Rows.cpp': '#include "./framework/FormWnd.h"\n'}, upward),
            ('down and back up', {'database/Rows.cpp': '#include "database/../framework/FormWnd.h"\n'}, upward),
            ('include_next', {'database/Rows.cpp': '#include_next <framework/FormWnd.h>\n'}, upward),
            ('a macro include', {'database/Rows.cpp': '#define VIEW "framework/FormWnd.h"\n#include VIEW\n'}, upward),
            ('a macro of another file', {'database/Paths.h': '#define VIEW <framework/FormWnd.h>\n',
                                         'database/Rows.cpp': '#include "database/Paths.h"\n#include VIEW\n'},
             'database/Rows.cpp:2: ' + upward),
            ('a macro it cannot follow', {'database/Rows.cpp': '#define S(x) #x\n#include S(framework/FormWnd.h)\n'},
             'a macro the guard cannot follow'),
            ('a .hh header', {'database/Rows.hh': '#include "framework/FormWnd.h"\n'}, 'database/Rows.hh:1: ' + upward),
            ('an .ipp file', {'database/Rows.ipp': '#include "framework/FormWnd.h"\n'}, 'database/Rows.ipp:1: ' + upward),
            ('a spliced line', {'database/Rows.cpp': '#include \\\n  "framework/FormWnd.h"\n'}, upward),
            ('through a file outside the libraries', {'shared/Bridge.h': '#include "framework/FormWnd.h"\n',
                                                     'database/Rows.cpp': '#include "shared/Bridge.h"\n'},
             'database/Rows.cpp:1: ' + upward),
            ('a source of a later folder in a lower library',
             {'database/CMakeLists.txt': 'add_library(database STATIC Rows.cpp ${CMAKE_SOURCE_DIR}/app/Currency.cpp)\n'},
             'database/CMakeLists.txt: database/ builds from app/'),
            ('a later source given to a library from elsewhere',
             {'tests/CMakeLists.txt': 'target_sources(database PRIVATE ../app/Currency.cpp)\n'},
             'the library database builds from app/'),
        ]
        for name, files, text in cases:
            with self.subTest(name):
                got, out = run(tree(files))
                self.assertEqual(1, got, out)
                self.assertIn(text, out)
        with self.subTest('a link to a later file'):
            got, out = run(tree({'database/Rows.cpp': '#include "database/View.h"\n'},
                                links=[('database/View.h', 'framework/FormWnd.h')]))
            self.assertEqual(1, got, out)
            self.assertIn(upward, out)


class LinkGraph(unittest.TestCase):
    def test_cases(self):
        cases = [
            ('chain', CHAIN, 0, 'layers kept'),
            ('link to a later library', CHAIN + [('database', 'tables')], 1, 'database links tables'),
            ('cycle outside the layers', CHAIN + [('x', 'y'), ('y', 'x')], 1, 'link cycle'),
            ('a library beside another: tables on database alone', BESIDE, 0, 'layers kept'),
            ('a library standing on none before it', [e for e in BESIDE if e[0] != 'tables'] + [('tables', 'user32')], 1,
             'tables links none of the libraries before it'),
            ('a library the top does not reach', [e for e in BESIDE if e != ('app', 'framework')], 1,
             'framework is not reached from app'),
        ]
        for name, edges, code, text in cases:
            with self.subTest(name):
                got, out = run(tree({}), graph(edges))
                self.assertEqual(code, got, out)
                self.assertIn(text, out)

    def test_includes_follow_the_links(self):
        lookup = {'tables/ListLookups.cpp': '#include "framework/FormWnd.h"\n'}
        got, out = run(tree(lookup), graph(BESIDE))
        self.assertEqual(1, got, out)
        self.assertIn('tables/ListLookups.cpp:1: tables/ includes framework/, which its library does not link', out)
        got, out = run(tree(lookup), graph(CHAIN))
        self.assertEqual(0, got, out)


if __name__ == '__main__':
    unittest.main()
