#!/usr/bin/env python3
"""The layering of src/: every layer includes only the layers its CMakeLists.txt declares, and
uses every layer it declares; the layers below the windows link no QtGui or QtWidgets.

The declared dependencies come from the build (LAYER_TABLE, written by CMake from the layers'
targets: one line "layer: used used ..." per layer), so the picture is written once.
Usage: check_layers.py SOURCE_DIR LIBRARY_DIR LAYER_TABLE"""
import os
import re
import subprocess
import sys

WITHOUT_GUI = ["domain", "security", "data"]
INCLUDE = re.compile(r'\s*#\s*include\s+"([^/"]+)/')
GUI_INCLUDE = re.compile(r"\s*#\s*include\s+<(QtGui|QtWidgets)/")


def read_table(path):
    declared = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                layer, _, used = line.partition(":")
                declared[layer.strip()] = set(used.split())
    return declared


def check_includes(source, declared):
    faults = []
    src = os.path.join(source, "src")
    for layer in sorted(os.listdir(src)):
        folder = os.path.join(src, layer)
        if not os.path.isdir(folder):
            continue
        if layer not in declared:
            faults.append(f"src/{layer}: a folder that is not a known layer (src/CMakeLists.txt)")
            continue
        included = set()
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                where = os.path.relpath(path, source)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) != layer:
                            included.add(m.group(1))
                            if m.group(1) not in declared[layer]:
                                faults.append(f"{where}:{number}: {layer} includes {m.group(1)}, "
                                              f"which src/{layer}/CMakeLists.txt does not declare")
                        g = GUI_INCLUDE.match(line)
                        if layer in WITHOUT_GUI and g:
                            faults.append(f"{where}:{number}: {layer} includes {g.group(1)}")
        for unused in sorted(declared[layer] - included):
            faults.append(f"src/{layer}/CMakeLists.txt: {layer} declares {unused} but includes nothing of it")
    return faults


def check_gui_links(libraries):
    faults = []
    for layer in WITHOUT_GUI:
        library = os.path.join(libraries, f"libquelvara_{layer}.so")
        if not os.path.exists(library):
            faults.append(f"{library}: not built")
            continue
        needed = subprocess.run(["readelf", "-d", library], capture_output=True, text=True, check=True).stdout
        for qt in ("libQt6Gui", "libQt6Widgets"):
            if qt in needed:
                faults.append(f"libquelvara_{layer}.so links {qt}")
    return faults


def main():
    source, libraries, table = sys.argv[1], sys.argv[2], sys.argv[3]
    faults = check_includes(source, read_table(table)) + check_gui_links(libraries)
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
