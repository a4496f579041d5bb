#!/usr/bin/env python3
"""The layering of src/: no include goes upward, and the layers below the windows link no
QtGui or QtWidgets. Usage: check_layers.py SOURCE_DIR LIBRARY_DIR"""
import os
import re
import subprocess
import sys

# What each layer may include besides itself (src/CMakeLists.txt draws the same picture).
BELOW = {
    "domain": set(),
    "security": {"domain"},
    "data": {"domain", "security"},
    "reports": {"domain", "security", "data"},
    "widgets": {"domain", "security", "data", "reports"},
    "system": {"domain", "security", "data", "reports", "widgets"},
    "patients": {"domain", "security", "data", "reports", "widgets"},
    "agenda": {"domain", "security", "data", "reports", "widgets", "patients"},
    "finance": {"domain", "security", "data", "reports", "widgets", "patients", "agenda"},
    "mailing": {"domain", "security", "data", "reports", "widgets", "patients", "agenda", "finance"},
    "app": {"domain", "security", "data", "reports", "widgets", "system", "patients", "agenda", "finance", "mailing"},
}
WITHOUT_GUI = ["domain", "security", "data"]

def main():
    source, libraries = sys.argv[1], sys.argv[2]
    faults = []
    src = os.path.join(source, "src")
    for layer in sorted(os.listdir(src)):
        folder = os.path.join(src, layer)
        if not os.path.isdir(folder):
            continue
        if layer not in BELOW:
            faults.append(f"src/{layer}: a folder that is not a known layer")
            continue
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        m = re.match(r'\s*#\s*include\s+"([^/"]+)/', line)
                        if m and m.group(1) != layer and m.group(1) not in BELOW[layer]:
                            faults.append(f"{os.path.relpath(path, source)}:{number}: {layer} includes {m.group(1)}")
                        g = re.match(r"\s*#\s*include\s+<(QtGui|QtWidgets)/", line)
                        if layer in WITHOUT_GUI and g:
                            faults.append(f"{os.path.relpath(path, source)}:{number}: {layer} includes {g.group(1)}")
    for layer in WITHOUT_GUI:
        library = os.path.join(libraries, f"libquelvara_{layer}.so")
        if not os.path.exists(library):
            faults.append(f"{library}: not built")
            continue
        needed = subprocess.run(["readelf", "-d", library], capture_output=True, text=True, check=True).stdout
        for qt in ("libQt6Gui", "libQt6Widgets"):
            if qt in needed:
                faults.append(f"libquelvara_{layer}.so links {qt}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0

if __name__ == "__main__":
    sys.exit(main())
