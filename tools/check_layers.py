#!/usr/bin/env python3
"""Guards the order of the program's libraries.

The folders named by PALVOR_LAYERS in the top CMakeLists.txt are libraries,
lowest first. A file of one folder may include headers of its own folder and
of earlier ones only, and each library links only earlier ones, the one just
before it among them, so that the link graph is a chain without a cycle.
The clock stands alone: it includes none of them and none includes it.

    check_layers.py SOURCE_DIR [--graph palvor.dot]

Exit code 0 when the tree keeps the order, 1 with one line per fault.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([A-Za-z0-9_]+)/', re.M)
SOURCE_SUFFIXES = ('.c', '.cpp', '.h', '.hpp', '.inl', '.rc')


def read_layers(source_dir):
    text = open(os.path.join(source_dir, 'CMakeLists.txt'), encoding='utf-8').read()
    m = re.search(r'set\(PALVOR_LAYERS\s+([^)]*)\)', text)
    if not m:
        raise SystemExit('check_layers: no PALVOR_LAYERS list in CMakeLists.txt')
    return m.group(1).split()


def include_faults(source_dir, layers):
    rank = {name: i for i, name in enumerate(layers)}
    faults = []
    for folder in layers + ['clock']:
        top = os.path.join(source_dir, folder)
        if not os.path.isdir(top):
            continue
        for root, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(root, name)
                text = open(path, encoding='utf-8', errors='replace').read()
                for m in INCLUDE.finditer(text):
                    target = m.group(1)
                    line = text.count('\n', 0, m.start()) + 1
                    where = '%s:%d' % (os.path.relpath(path, source_dir), line)
                    if folder == 'clock' and target in rank:
                        faults.append('%s: the clock includes %s/' % (where, target))
                    elif target == 'clock' and folder != 'clock':
                        faults.append('%s: %s/ includes the clock' % (where, folder))
                    elif folder in rank and target in rank and rank[target] > rank[folder]:
                        faults.append('%s: %s/ includes %s/, a later layer' % (where, folder, target))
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


def graph_faults(dot_path, layers):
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
    # The libraries that exist form one chain: each links the one before it.
    present = [name for name in layers if name in nodes]
    for before, after in zip(present, present[1:]):
        if before not in links.get(after, set()):
            faults.append('link: %s does not link %s, the library before it' % (after, before))
    return faults


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument('source_dir')
    parser.add_argument('--graph', help='the link graph written by cmake --graphviz')
    args = parser.parse_args(argv)
    layers = read_layers(args.source_dir)
    faults = include_faults(args.source_dir, layers)
    if args.graph:
        faults += graph_faults(args.graph, layers)
    for f in faults:
        print(f)
    if not faults:
        print('layers kept: ' + ' < '.join(layers))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
