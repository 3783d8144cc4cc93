"""Reads the running editor through AT-SPI and checks what a screen reader hears."""
import sys
import time

import pyatspi

today = sys.argv[1]
DEADLINE = time.monotonic() + 60


def walk(acc, found):
    role = acc.getRoleName()
    if role == "menu bar":
        return
    found.append((role, acc.name or "", acc))
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, found)


def editor_tree():
    """The accessible tree of the editor's window, once its table has rows."""
    while time.monotonic() < DEADLINE:
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != "Quo":
                continue
            found = []
            walk(app, found)
            if sum(1 for role, _, _ in found if role == "table cell") >= 4:
                return found
        time.sleep(0.2)  # polling the registry until the window is there, with a deadline
    sys.exit("FAIL: the editor's task table did not appear on the accessibility bus")


tree = editor_tree()
failures = []
tables = [name for role, name, _ in tree if role == "table"]
if tables != ["Tasks"]:
    failures.append(f"task table names: {tables}")
cells = [name for role, name, _ in tree if role == "table cell"]
for wanted in ("x 2020-01-01 Done thing, completed",
               "Pay bills due:2000-01-01, overdue",
               f"Pay rent due:{today}, due today",
               "Call mom +family"):
    if wanted not in cells:
        failures.append(f"no row reads {wanted!r}; rows: {cells}")
# Buttons inside the text fields (the search field's icon and clear button).
field_buttons = []
for role, name, acc in tree:
    if role == "push button" and acc.parent is not None and acc.parent.getRoleName() == "text":
        field_buttons.append(name)
if not field_buttons or any(not name for name in field_buttons):
    failures.append(f"buttons in the fields: {field_buttons}")
texts = [name for role, name, _ in tree if role == "text"]
if "New task" not in texts or "Search" not in texts:
    failures.append(f"text fields: {texts}")

if failures:
    print("FAIL:\n  " + "\n  ".join(failures))
    sys.exit(1)
print(f"ok: table 'Tasks', {len(cells)} rows, field buttons {field_buttons}")
