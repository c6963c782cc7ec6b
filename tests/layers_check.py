#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own.

    tests/layers_check.py [BUILD_DIR]

The layers, lowest first, are listed in LAYERS; a file belongs to the layer
of the longest folder prefix that names it. A file may include headers of
its own layer and of the layers below. A lower layer that needs something of
a higher one owns a hook the higher one installs. Every source file must lie
in a listed folder, so that a new folder is placed in a layer on purpose.
The build folder argument (ctest passes it) is not used.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Lowest first. Folders of one entry form one layer.
LAYERS = [
    ("base", ["runtime/base", "runtime/unicode", "services/bytes", "services/terminal",
              "services/image"]),
    ("runtime", ["runtime"]),
    ("datatypes", ["datatypes"]),
    ("lexer, I/O, binary format", ["services", "services/io", "services/zepbin"]),
    ("evaluator", ["evaluator"]),
    ("boot", ["boot"]),
    ("front ends", ["console", "view"]),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


# The executables' entry points (the final one and the first stage, which
# writes the payload) tie every layer together: they count as the top layer
# wherever they lie.
ENTRY_POINTS = {"boot/main.cpp", "boot/stage1_main.cpp"}


def layer_of(path):
    """The index of the layer holding the path (relative, with /), or None."""
    if path in ENTRY_POINTS:
        return len(LAYERS) - 1
    best, best_length = None, -1
    for index, (_, folders) in enumerate(LAYERS):
        for folder in folders:
            if path.startswith(folder + "/") and len(folder) > best_length:
                best, best_length = index, len(folder)
    return best


def source_files():
    tops = sorted({folder.split("/")[0] for _, folders in LAYERS for folder in folders})
    for top in tops:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), ROOT).replace(os.sep, "/")


def main():
    problems = []
    for path in source_files():
        own = layer_of(path)
        if own is None:
            problems.append(f"{path}: its folder is in no layer")
            continue
        with open(os.path.join(ROOT, path), encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                other = layer_of(target)
                if other is None:
                    problems.append(f"{path}:{number}: includes {target}, which is in no layer")
                elif other > own:
                    problems.append(f"{path}:{number}: includes {target} "
                                    f"({LAYERS[other][0]} is above {LAYERS[own][0]})")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
