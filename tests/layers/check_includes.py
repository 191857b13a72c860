#!/usr/bin/env python3
"""Refuses includes that reach past a folder's include root by a path relative to the including file.

The compiler already refuses "folder/file.h" for a folder the includer may not see, since that
folder's headers are not in its include root; but a quoted include is looked up beside the
including file first, so "../app/sim.h" or "qt/qt_ui.h" would slip through. Here every quoted
include that names a file relative to its includer must name one its include root holds too, and
no include may climb with "..".

Usage: check_includes.py SOURCE_DIR ROOTS_DIR FOLDER=ROOT... ; exit 1 with one line per fault.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def faults(source, roots, folder, root):
    here = os.path.join(source, folder)
    if not os.path.isdir(here):
        return
    for name in sorted(os.listdir(here)):
        path = os.path.join(here, name)
        if not os.path.isfile(path) or not name.endswith((".h", ".cpp")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            where = f"{folder}/{name}:{line}"
            if ".." in target.split("/"):
                yield f'{where}: #include "{target}" climbs out of its folder; name it from the include root'
                continue
            beside = os.path.normpath(os.path.join(here, target))
            if not os.path.isfile(beside) or os.path.dirname(beside) == os.path.normpath(here):
                continue
            seen_as = os.path.relpath(beside, source)
            if not os.path.exists(os.path.join(roots, root, seen_as)):
                yield f'{where}: #include "{target}" reaches {seen_as}, which the {root} layer may not see'


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, roots = argv[1], argv[2]
    found = []
    for pair in argv[3:]:
        folder, _, root = pair.partition("=")
        found.extend(faults(source, roots, folder, root))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
