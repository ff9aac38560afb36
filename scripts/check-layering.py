#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Checks that every C++ file includes project headers only from the folders that
# docs/architecture.md's layering table lets its folder include. The table is read from the
# document itself, so the two cannot drift apart. Exits 1 naming each include that breaks it.
#
#   python3 scripts/check-layering.py [ROOT]
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
document = root / "docs" / "architecture.md"

# The table's rows: | `folder/`, `folder/` | `allowed/`, `shell/header.h`, ... | why |
# A cell of "anything" lets a folder include from every folder.
row = re.compile(r"^\|\s*(`[^|]+`)\s*\|\s*([^|]+?)\s*\|")
allowed = {}
in_table = False
for line in document.read_text(encoding="utf-8").splitlines():
    if line.startswith("## "):
        in_table = line.strip() == "## Layering"
        continue
    match = row.match(line) if in_table else None
    if not match:
        continue
    folders = re.findall(r"`([^`]+)/`", match.group(1))
    cell = match.group(2)
    targets = ["*"] if cell.strip() == "anything" else re.findall(r"`([^`]+)`", cell)
    for folder in folders:
        allowed[folder] = [t.rstrip("/") for t in targets]
if not allowed:
    sys.exit(f"{document}: no layering table under '## Layering'")


def permitted(folder, header):
    """Whether `folder` may include `header` ("shell/host_services.h")."""
    for target in allowed[folder]:
        if target == "*" or header == target or header.startswith(target + "/"):
            return True
    return False


include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
faults = []
checked = 0
for path in sorted(root.rglob("*")):
    if path.suffix not in (".cpp", ".h") or not path.is_file():
        continue
    relative = path.relative_to(root)
    top = relative.parts[0]
    if top.startswith("build") or top.startswith("."):
        continue
    if top not in allowed:
        faults.append(f"{relative}: the folder {top}/ has no row in {document.name}'s layering table")
        continue
    checked += 1
    lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    for number, text in enumerate(lines, 1):
        match = include.match(text)
        if not match:
            continue
        header = match.group(1)
        if "/" not in header:
            header = "/".join(relative.parts[:-1] + (header,))
        if not permitted(top, header):
            faults.append(f"{relative}:{number}: {top}/ may not include \"{match.group(1)}\"")

for fault in faults:
    print(fault)
if faults:
    print(f"layering: {len(faults)} includes break docs/architecture.md's layering table")
    sys.exit(1)
print(f"layering: {checked} files include only what docs/architecture.md's table allows")
