#!/usr/bin/env python3
"""Guards the order of the program's libraries.

The folders named by PALVOR_LAYERS in the top CMakeLists.txt are libraries,
lowest first. A file of one folder may include files of its own folder and of
earlier ones only, and each library links only earlier ones, so that the link
graph has no cycle. A library need not link every folder below it, but it
links at least one of them (the lowest links none), the top library reaches
every library, and a folder includes only folders its library reaches.
The clock stands alone: it includes none of them and none includes it.

Every include is resolved to the file it names the way the compiler finds it:
quoted ones beside the including file first, then on the include path (the
source folder); relative steps, "./" and "folder/../" are followed, symbolic
links resolved, #include_next and includes through a macro followed, and an
include of a file outside the libraries' folders is followed into that file.
Every file of a folder is read whatever its ending. Every path in a folder's
CMake files, and every source or include folder given anywhere to a library,
is resolved to its folder the same way.

    check_layers.py SOURCE_DIR [--graph palvor.dot]

Exit code 0 when the tree keeps the order, 1 with one line per fault.
"""
import argparse
import os
import re
import sys

DIRECTIVE = re.compile(r'^[ \t]*(?:#|%:|\?\?=)[ \t]*(include_next|include|import)\b[ \t]*(.*)$', re.M)
DEFINE = re.compile(r'^[ \t]*(?:#|%:)[ \t]*define[ \t]+([A-Za-z_]\w*)(?![\w(])[ \t]*(.*)$', re.M)
BINARY_SUFFIXES = ('.bmp', '.ico', '.png', '.jpg', '.gif', '.wav', '.cur', '.ani', '.exe', '.dll', '.a', '.o')
# Files whose '#' starts a comment: CMake's are read as CMake, below.
NOT_C_SUFFIXES = ('.cmake', '.txt', '.py', '.sh', '.md')
CMAKE_COMMAND = re.compile(r'\b(add_library|add_executable|target_sources|target_include_directories)\s*\(([^)]*)\)',
                           re.I)
SOURCE_VARS = ('CMAKE_SOURCE_DIR', 'PROJECT_SOURCE_DIR', 'Palvor_SOURCE_DIR', 'CMAKE_HOME_DIRECTORY')
HERE_VARS = ('CMAKE_CURRENT_SOURCE_DIR', 'CMAKE_CURRENT_LIST_DIR')


def read_layers(source_dir):
    text = open(os.path.join(source_dir, 'CMakeLists.txt'), encoding='utf-8').read()
    m = re.search(r'set\(PALVOR_LAYERS\s+([^)]*)\)', text)
    if not m:
        raise SystemExit('check_layers: no PALVOR_LAYERS list in CMakeLists.txt')
    return m.group(1).split()


def read_text(path):
    with open(path, 'rb') as f:
        data = f.read()
    if b'\0' in data:
        return None
    return data.decode('utf-8', errors='replace')


def strip_comments(text):
    """C and C++ comments out, line splices joined, line numbers kept."""
    text = text.replace('\\\r\n', '\\\n')
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '\\' and i + 1 < n and text[i + 1] == '\n':
            # A spliced line: joined, its newline kept at the end of the joined line.
            out.append('\x00')
            i += 2
        elif c == '/' and text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif c == '/' and text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(' ' + '\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    # Each splice marker moves to the end of its logical line as a newline.
    lines = []
    for line in ''.join(out).split('\n'):
        lines.append(line.replace('\x00', '') + '\n' * line.count('\x00'))
    return '\n'.join(lines)


def folder_of(path, source_dir):
    """The first folder of a path below the source folder, or None outside it."""
    rel = os.path.relpath(path, source_dir)
    if rel == os.curdir or rel.startswith(os.pardir + os.sep) or rel == os.pardir or os.path.isabs(rel):
        return None
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else ''


class Tree:
    def __init__(self, source_dir, layers):
        self.source_dir = os.path.realpath(source_dir)
        self.layers = layers
        self.rank = {name: i for i, name in enumerate(layers)}
        self.macros = {}
        self.texts = {}

    def text(self, path):
        if path not in self.texts:
            raw = read_text(path)
            self.texts[path] = None if raw is None else strip_comments(raw)
        return self.texts[path]

    def collect_macros(self, paths):
        for path in paths:
            text = self.text(path)
            if text:
                for m in DEFINE.finditer(text):
                    self.macros.setdefault(m.group(1), m.group(2).strip())

    def expand(self, operand, local):
        for _ in range(16):
            operand = operand.strip()
            if operand[:1] in '"<':
                return operand
            m = re.match(r'[A-Za-z_]\w*', operand)
            if not m:
                return None
            name = m.group(0)
            value = local.get(name, self.macros.get(name))
            if value is None:
                return None
            operand = value + operand[m.end():]
        return None

    def candidates(self, including, name, quoted):
        """Where the compiler looks for an include, in its order."""
        places = [os.path.dirname(including)] if quoted else []
        places.append(self.source_dir)
        return [os.path.normpath(os.path.join(p, name)) for p in places]

    def resolve(self, including, name, quoted):
        """The files an include can name: the one that exists, else every place it could."""
        found = self.candidates(including, name, quoted)
        for path in found:
            if os.path.isfile(path):
                return [os.path.realpath(path)]
        return found

    def includes(self, path):
        """(line, target path list, problem) for each include of a file."""
        text = self.text(path)
        if not text:
            return
        local = {m.group(1): m.group(2).strip() for m in DEFINE.finditer(text)}
        for m in DIRECTIVE.finditer(text):
            line = text.count('\n', 0, m.start()) + 1
            operand = m.group(2).strip()
            if operand[:1] not in '"<':
                operand = self.expand(operand, local)
                if operand is None:
                    yield line, [], 'an include through a macro the guard cannot follow'
                    continue
            close = '"' if operand[0] == '"' else '>'
            end = operand.find(close, 1)
            if end < 0:
                yield line, [], 'an include it cannot read'
                continue
            yield line, self.resolve(path, operand[1:end], operand[0] == '"'), None


def layer_files(source_dir, folder):
    top = os.path.join(source_dir, folder)
    for root, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if os.path.islink(path) or name.lower().endswith(BINARY_SUFFIXES + NOT_C_SUFFIXES):
                continue
            yield path


def climb_fault(tree, folder, target):
    """Why an include or a source from one folder into another breaks the order, or None."""
    if target is None or target == folder:
        return None
    if folder == 'clock' and target in tree.rank:
        return 'the clock includes %s/' % target
    if target == 'clock' and folder != 'clock':
        return '%s/ includes the clock' % folder
    if folder in tree.rank and target in tree.rank and tree.rank[target] > tree.rank[folder]:
        return '%s/ includes %s/, a later layer' % (folder, target)
    return None


def include_faults(source_dir, layers, uses=None):
    """Faults of the includes; `uses` collects (folder, included folder) pairs."""
    tree = Tree(source_dir, layers)
    folders = [f for f in layers + ['clock'] if os.path.isdir(os.path.join(tree.source_dir, f))]
    files = {f: list(layer_files(tree.source_dir, f)) for f in folders}
    tree.collect_macros(p for f in folders for p in files[f])
    faults = []
    for folder in folders:
        for path in files[folder]:
            seen = set()
            pending = [(path, None)]
            while pending:
                current, origin = pending.pop()
                for line, targets, problem in tree.includes(current):
                    where = origin or '%s:%d' % (os.path.relpath(current, tree.source_dir), line)
                    if problem:
                        faults.append('%s: %s' % (where, problem))
                        continue
                    for target in targets:
                        into = folder_of(target, tree.source_dir)
                        fault = climb_fault(tree, folder, into)
                        if fault:
                            faults.append('%s: %s' % (where, fault))
                        elif into in tree.rank and into != folder and uses is not None:
                            uses.add((folder, into, where))
                        # A file outside the libraries' folders is read as part of the includer.
                        if (into is not None and into not in tree.rank and into != 'clock'
                                and os.path.isfile(target) and target not in seen):
                            seen.add(target)
                            pending.append((target, where))
    return faults


def cmake_words(text):
    text = re.sub(r'(?m)#.*$', '', text)
    return re.findall(r'"[^"]*"|[^\s()"]+', text)


def cmake_path(word, list_dir, source_dir, variables):
    word = word.strip('"')
    for _ in range(8):
        m = re.search(r'\$\{(\w+)\}', word)
        if not m:
            break
        name = m.group(1)
        if name in SOURCE_VARS:
            value = source_dir
        elif name in HERE_VARS:
            value = list_dir
        elif name in variables:
            value = variables[name]
        else:
            return None
        word = word[:m.start()] + value + word[m.end():]
    if '$' in word or '/' not in word and '.' not in word:
        return None
    return os.path.realpath(os.path.join(list_dir, word)) if not os.path.isabs(word) else os.path.realpath(word)


def cmake_files(source_dir):
    for root, dirs, files in os.walk(source_dir):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and d != 'build'
                         and not os.path.isfile(os.path.join(root, d, 'CMakeCache.txt')))
        for name in sorted(files):
            if name == 'CMakeLists.txt' or name.endswith('.cmake'):
                yield os.path.join(root, name)


def cmake_faults(source_dir, layers):
    """A path in a folder's CMake files, or a source or include folder given
    anywhere to a library, that lies in a later folder."""
    tree = Tree(source_dir, layers)
    source_dir = tree.source_dir
    faults = []
    for path in cmake_files(source_dir):
        text = open(path, encoding='utf-8', errors='replace').read()
        list_dir = os.path.dirname(path)
        home = folder_of(path, source_dir)
        variables = {}
        for m in re.finditer(r'\bset\s*\(\s*(\w+)\s+([^)]*)\)', text, re.I):
            words = cmake_words(m.group(2))
            if words:
                variables[m.group(1)] = words[0].strip('"')
        rel = os.path.relpath(path, source_dir)
        if home in tree.rank or home == 'clock':
            for word in cmake_words(text):
                target = cmake_path(word, list_dir, source_dir, variables)
                fault = climb_fault(tree, home, folder_of(target, source_dir)) if target else None
                if fault:
                    faults.append('%s: %s (%s)' % (rel, fault.replace('includes', 'builds from'), word))
        for m in CMAKE_COMMAND.finditer(text):
            words = cmake_words(m.group(2))
            if not words or words[0] not in tree.rank:
                continue
            for word in words[1:]:
                target = cmake_path(word, list_dir, source_dir, variables)
                into = folder_of(target, source_dir) if target else None
                fault = climb_fault(tree, words[0], into)
                if fault and (home != words[0]):
                    faults.append('%s: the library %s %s (%s)' % (
                        rel, words[0], fault.split('/ ', 1)[1].replace('includes', 'builds from'), word))
    return faults


def read_graph(dot_path):
    """Nodes by id with their labels, and edges as (from, to) label pairs."""
    labels = {}
    edges = []
    node = re.compile(r'"(\w+)"\s*\[\s*label\s*=\s*"([^"]*)"')
    edge = re.compile(r'"(\w+)"\s*->\s*"(\w+)"')
    for line in open(dot_path, encoding='utf-8'):
        m = node.search(line)
        if m:
            labels[m.group(1)] = m.group(2)
            continue
        m = edge.search(line)
        if m:
            edges.append((m.group(1), m.group(2)))
    return [(labels.get(a, a), labels.get(b, b)) for a, b in edges], set(labels.values())


def reach(links, start):
    seen = set()
    pending = [start]
    while pending:
        n = pending.pop()
        for m in links.get(n, ()):
            if m not in seen:
                seen.add(m)
                pending.append(m)
    return seen


def graph_faults(dot_path, layers, uses=()):
    edges, nodes = read_graph(dot_path)
    rank = {name: i for i, name in enumerate(layers)}
    faults = []
    links = {}
    for a, b in edges:
        links.setdefault(a, set()).add(b)
        if a in rank and b in rank and rank[b] >= rank[a]:
            faults.append('link: %s links %s, which is not before it' % (a, b))
    # A cycle anywhere among the targets.
    state = {}

    def visit(n, path):
        state[n] = 1
        for m in sorted(links.get(n, ())):
            if state.get(m) == 1:
                cycle = path[path.index(m):] + [m] if m in path else [n, m]
                faults.append('link cycle: ' + ' -> '.join(cycle))
            elif m not in state:
                visit(m, path + [m])
        state[n] = 2

    for n in sorted(links):
        if n not in state:
            visit(n, [n])
    # The libraries that exist form one order: each but the lowest stands on
    # one before it, and the top one reaches them all.
    present = [name for name in layers if name in nodes]
    for name in present[1:]:
        if not any(b in rank and rank[b] < rank[name] for b in links.get(name, ())):
            faults.append('link: %s links none of the libraries before it' % name)
    if present:
        missing = [n for n in present[:-1] if n not in reach(links, present[-1])]
        for name in missing:
            faults.append('link: %s is not reached from %s, the top library' % (name, present[-1]))
    # A folder includes only what its library links.
    for folder, into, where in sorted(uses):
        if folder in nodes and into in nodes and into not in reach(links, folder):
            faults.append('%s: %s/ includes %s/, which its library does not link' % (where, folder, into))
    return faults


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument('source_dir')
    parser.add_argument('--graph', help='the link graph written by cmake --graphviz')
    args = parser.parse_args(argv)
    layers = read_layers(args.source_dir)
    uses = set()
    faults = include_faults(args.source_dir, layers, uses)
    faults += cmake_faults(args.source_dir, layers)
    if args.graph:
        faults += graph_faults(args.graph, layers, uses)
    for f in faults:
        print(f)
    if not faults:
        print('layers kept: ' + ' < '.join(layers))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
