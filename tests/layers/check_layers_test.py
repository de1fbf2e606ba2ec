"""The layering guard fails on what it must catch: an upward include, a link
to a later library, a cycle, a broken chain, and the clock tangled with the
program; and passes a tree that keeps the order."""
import os
import subprocess
import sys
import tempfile
import unittest

GUARD = sys.argv.pop(1)
LAYERS = 'platform foundation database framework tables app'


def tree(files):
    root = tempfile.mkdtemp()
    files = dict(files)
    files['CMakeLists.txt'] = 'set(PALVOR_LAYERS %s exchange clients)\n' % LAYERS
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)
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
            ('angle brackets too', {'foundation/X.h': '#pragma once\n#  include <app/ProductKey.h>\n'}, 1,
             'foundation/X.h:2: foundation/ includes app/'),
            ('business folder below the shell', {'app/Y.cpp': '\n\n#include "clients/ClientList.h"\n'}, 1,
             'app/Y.cpp:3: app/ includes clients/'),
            ('clock stands alone', {'clock/Clock.cpp': '#include "foundation/String.h"\n'}, 1, 'the clock includes foundation/'),
            ('nobody includes the clock', {'app/Z.cpp': '#include "clock/Clock.h"\n'}, 1, 'app/ includes the clock'),
            ('tests may include anything', {'tests/app/T.cpp': '#include "clients/ClientList.h"\n'}, 0, ''),
        ]
        for name, files, code, text in cases:
            with self.subTest(name):
                got, out = run(tree(files))
                self.assertEqual(code, got, out)
                self.assertIn(text, out)


class LinkGraph(unittest.TestCase):
    def test_cases(self):
        cases = [
            ('chain', CHAIN, 0, 'layers kept'),
            ('link to a later library', CHAIN + [('database', 'tables')], 1, 'database links tables'),
            ('cycle outside the layers', CHAIN + [('x', 'y'), ('y', 'x')], 1, 'link cycle'),
            ('chain broken', [e for e in CHAIN if e != ('tables', 'framework')] + [('tables', 'database')], 1,
             'tables does not link framework'),
        ]
        for name, edges, code, text in cases:
            with self.subTest(name):
                got, out = run(tree({}), graph(edges))
                self.assertEqual(code, got, out)
                self.assertIn(text, out)


if __name__ == '__main__':
    unittest.main()
