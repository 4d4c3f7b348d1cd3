"""Drives the running program from outside, as a person at the screen would.

Controls are found through the accessibility tree (AT-SPI, which Qt publishes when
QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set) and used only through the X server: synthetic clicks and
keys from xdotool. What the program shows is read back from the same tree; nothing here calls the
program's code.
"""

import subprocess
import time

import pyatspi

TIMEOUT = 60.0

# A program under a sanitizer on a loaded machine may take long to answer the accessibility bus.
pyatspi.setTimeout(120000, 120000)


class DriverError(AssertionError):
    pass


def wait_for(what, probe, timeout=TIMEOUT, interval=0.1):
    """Returns probe()'s first true value, or fails naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # an object may vanish from the tree while it is being walked
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise DriverError(f"timed out waiting for {what}")
        time.sleep(interval)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def role(node):
    return node.getRoleName()


def walk(node, into_tables=False, depth=0, limit=40):
    """Every node under `node`, depth first, in the order the program lists its children. A grid's
    cells are many and each is a round trip to the program, so they are walked only when asked."""
    yield node
    if depth >= limit or (depth > 0 and not into_tables and role(node) == "table"):
        return
    for child in node:
        if child is not None:
            yield from walk(child, into_tables, depth + 1, limit)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def showing(node):
    state = node.getState()
    return state.contains(pyatspi.STATE_SHOWING) and state.contains(pyatspi.STATE_VISIBLE)


def text_of(node):
    """The text a control shows: an edit's contents, else its accessible name."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name or ""


def center(node):
    e = extents(node)
    return e.x + e.width // 2, e.y + e.height // 2


def click(node, repeat=1):
    x, y = center(node)
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", "--repeat", repeat, "--delay", 80, 1)
    time.sleep(0.15)


def keys(*names):
    for name in names:
        xdotool("key", "--clearmodifiers", name)
        time.sleep(0.05)


def type_text(text):
    xdotool("type", "--delay", 15, "--clearmodifiers", text)
    time.sleep(0.1)


class Program:
    """The accessible application of the program's process `pid`, and its windows."""

    def __init__(self, pid):
        self.pid = pid

    def app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:  # an application that ended while the desktop was listed
                continue
        return None

    def windows(self):
        app = self.app()
        return [w for w in app if w is not None] if app else []

    def window(self, title, timeout=TIMEOUT):
        """The shown top-level window called `title`."""
        return wait_for(f"window {title!r}", lambda: next(
            (w for w in self.windows() if w.name == title and showing(w)), None), timeout)

    def gone(self, title, timeout=TIMEOUT):
        wait_for(f"window {title!r} to close", lambda: not any(
            w.name == title and showing(w) for w in self.windows()), timeout)

    def message_box(self, containing, button, timeout=TIMEOUT):
        """The shown dialog with a `button` whose labels contain `containing`; returns (dialog,
        its full text)."""
        def probe():
            for w in self.windows():
                if not showing(w):
                    continue
                nodes = list(walk(w))
                if not any(role(n) == "push button" and n.name == button and showing(n)
                           for n in nodes):
                    continue
                joined = "\n".join(n.name for n in nodes if role(n) == "label" and n.name)
                if containing in joined:
                    return w, joined
            return None
        return wait_for(f"message containing {containing!r}", probe, timeout)

    def maybe_answer(self, containing, button, timeout=1.5):
        """Answers the message box that says `containing` if one shows within `timeout`."""
        try:
            box, _ = self.message_box(containing, button, timeout)
        except DriverError:
            return False
        press(box, button)
        return True

    def answer(self, containing, button, timeout=TIMEOUT):
        """Answers the message box that says `containing` with `button`; returns its text."""
        box, text = self.message_box(containing, button, timeout)
        press(box, button)
        return text

    def menu(self, *path):
        """Opens the main window's menu `path` ("Anagrafiche", "Datori di lavoro") with clicks."""
        main = self.window("Vantorello")
        for name in path:
            item = wait_for(f"menu item {name!r}", lambda: next(
                (n for n in walk(main) if role(n) == "menu item"
                 and n.name.replace("&", "") == name and showing(n)), None))
            click(item)
        return main


def find(window, wanted_role, name, timeout=TIMEOUT):
    """The first shown node of `wanted_role` called `name` in `window`."""
    return wait_for(f"{wanted_role} {name!r}", lambda: next(
        (n for n in walk(window) if role(n) == wanted_role and n.name.replace("&", "") == name
         and showing(n)), None), timeout)


def press(window, caption, timeout=TIMEOUT):
    click(find(window, "push button", caption, timeout))


INPUT_ROLES = {"text", "combo box", "spin button", "check box", "date editor", "password text"}


def field(window, label):
    """The input control that a label names: the nearest control to the label's right on its line,
    else the nearest one just below it."""
    named = [n for n in walk(window) if role(n) == "label" and n.name == label and showing(n)]
    if not named:
        raise DriverError(f"no label {label!r}")
    lab = extents(named[0])
    best = None
    for n in walk(window):
        if role(n) not in INPUT_ROLES or not showing(n):
            continue
        e = extents(n)
        same_line = abs((e.y + e.height / 2) - (lab.y + lab.height / 2)) < 12
        right = e.x >= lab.x + lab.width - 2 and same_line
        below = 0 <= e.y - (lab.y + lab.height) < 20 and abs(e.x - lab.x) < 40
        if right:
            score = e.x - lab.x
        elif below:
            score = 1000 + (e.y - lab.y)
        else:
            continue
        if best is None or score < best[0]:
            best = (score, n)
    if best is None:
        raise DriverError(f"no control beside label {label!r}")
    return best[1]


def set_text(control, text):
    """Replaces an edit's contents by typing, then checks the edit shows it."""
    click(control)
    keys("ctrl+a", "BackSpace")
    type_text(text)
    wait_for(f"edit to show {text!r}", lambda: text_of(control) == text, timeout=5)


def labels(window):
    return [n.name for n in walk(window) if role(n) == "label" and n.name and showing(n)]


def choose(combo, item):
    """Picks `item` from a combo box's drop-down list with the mouse."""
    if combo.name == item:
        return
    click(combo)
    entry = wait_for(f"list item {item!r}", lambda: next(
        (n for n in walk(combo) if role(n) == "list item" and n.name == item and showing(n)), None),
        timeout=5)
    click(entry)
    wait_for(f"combo to show {item!r}", lambda: combo.name == item, timeout=5)


def check(box, on=True):
    """Ticks or clears a check box by clicking it when it is not as wanted."""
    if box.getState().contains(pyatspi.STATE_CHECKED) != on:
        click(box)
        wait_for(f"check box {box.name!r} to be {'on' if on else 'off'}",
                 lambda: box.getState().contains(pyatspi.STATE_CHECKED) == on, timeout=5)


def cells(window):
    return [n for n in walk(window, into_tables=True)
            if role(n) in ("table cell", "table column header") and showing(n)]


def cell(window, row_name, column_name, all_cells=None):
    """The grid cell on the row whose first cell reads `row_name`, under the column headed
    `column_name` (a header may be a header cell or the grid's first row). `all_cells`, when
    given, are the window's cells as read before, so that a grid is walked once for many cells."""
    all_cells = all_cells if all_cells is not None else cells(window)
    column = next((c for c in all_cells if text_of(c) == column_name), None)
    row = next((c for c in all_cells if text_of(c) == row_name and c is not column), None)
    if column is None or row is None:
        raise DriverError(f"no cell at row {row_name!r}, column {column_name!r}")
    cx, _ = center(column)
    _, ry = center(row)
    for c in all_cells:
        e = extents(c)
        if e.x <= cx < e.x + e.width and e.y <= ry < e.y + e.height:
            return c
    raise DriverError(f"no cell at row {row_name!r}, column {column_name!r}")


def edit_cell(target, text):
    """Types `text` into a grid cell: a double click opens its editor, Return commits it."""
    click(target, repeat=2)
    keys("ctrl+a")
    type_text(text)
    keys("Return")
    wait_for(f"cell to show {text!r}", lambda: text_of(target) == text, timeout=5)
