#!/usr/bin/python3
"""The program meeting its database file in trouble, through the running program.

The built program makes its database at a first start; the file is then damaged (cut to half its
size, random bytes, emptied, the header's LastUsedPageNo past the end), marked as written by a later
version of the program (its header's format version above the program's), made read-only (the file,
then its folder) or held by a second copy of the program. Each time the program must say so in
Italian at its start (a picture of the screen is kept), show the state on its dashboard, keep the
commands that would read or write the data disabled (or, reading only, open the forms with their
editing commands disabled), and leave the file byte for byte as it was.
"""

import os
import random
import stat
import struct
import subprocess

import pyatspi

import screenshot
from driver import Program, find, press, role, showing, walk
from household_year import MAIN, Household, arguments, expect, run


def picture(h, name):
    """The whole screen as it is now, kept as <artifacts>/<name>.png."""
    with open(os.path.join(h.shots, name + ".png"), "wb") as out:
        out.write(screenshot.png(*screenshot.decode(screenshot.capture_root())))


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def menu_items(main):
    return {n.name.replace("&", ""): n for n in walk(main) if role(n) == "menu item"}


def labels_of(window):
    return [n.name for n in walk(window) if role(n) == "label" and n.name and showing(n)]


def start_with_message(h, containing, name):
    """Starts the program, waits for the start's message saying `containing`, keeps a picture of
    the screen with it and answers OK; returns the message's text."""
    h.process = subprocess.Popen([h.program], cwd=h.folder, env=h.environment(),
                                 stdin=subprocess.DEVNULL)
    h.ui = Program(h.process.pid)
    box, text = h.ui.message_box(containing, "OK", timeout=120)
    picture(h, name)
    press(box, "OK")
    h.ui.window(MAIN, timeout=60)
    return text


def journal_bytes(h):
    """The journal beside the database as it stands (None when there is none)."""
    if not os.path.exists(h.journal):
        return None
    with open(h.journal, "rb") as f:
        return f.read()


def damaged(h, original, name, damage, containing):
    bytes_ = bytearray(original)
    damage(bytes_)
    with open(h.database, "wb") as out:
        out.write(bytes_)
    journal = journal_bytes(h)
    text = start_with_message(h, containing, f"archivio-{name}")
    expect("Dettagli:" in text and "Native error" in text,
           f"{name}: no engine text under Dettagli in {text!r}")
    main = h.ui.window(MAIN)
    expect("Archivio non disponibile" in labels_of(main),
           f"{name}: the dashboard does not say the archive is not available: {labels_of(main)}")
    items = menu_items(main)
    for command in ("Datori di lavoro", "Lavoratori domestici", "Presenze mensili"):
        item = items.get(command)
        expect(item is not None and not enabled(item), f"{name}: {command!r} is not disabled")
    h.shot(MAIN, f"archivio-{name}-principale")
    expect(h.quit() == 0, f"{name}: Esci did not end the program cleanly")
    with open(h.database, "rb") as f:
        expect(f.read() == bytes(bytes_), f"{name}: the damaged file was written")
    expect(journal_bytes(h) == journal, f"{name}: the journal beside the damaged file changed")


def read_only(h, name, make, undo, containing):
    with open(h.database, "rb") as f:
        before = f.read()
    make()
    try:
        text = start_with_message(h, containing, f"sola-lettura-{name}")
        expect("sola lettura" in text, f"{name}: {text!r}")
        main = h.ui.window(MAIN)
        expect(any("sola lettura" in t for t in labels_of(main)),
               f"{name}: the dashboard does not say read-only: {labels_of(main)}")
        w = h.open("Datori di lavoro", "Anagrafiche", "Datori di lavoro")
        for command in ("Nuovo", "Modifica", "Salva", "Elimina"):
            expect(not enabled(find(w, "push button", command)),
                   f"{name}: {command!r} is enabled on a read-only archive")
        expect(enabled(find(w, "push button", "Chiudi")), f"{name}: Chiudi is disabled")
        h.shot("Datori di lavoro", f"sola-lettura-{name}-datori")
        h.close(w)
        expect(h.quit() == 0, f"{name}: Esci did not end the program cleanly")
    finally:
        undo()
    with open(h.database, "rb") as f:
        expect(f.read() == before, f"{name}: the read-only file was written")


def second_copy(h):
    """A second copy of the program started on the file another copy holds."""
    with open(h.database, "rb") as f:
        before = f.read()
    h.start()
    first_process, first_ui = h.process, h.ui
    text = start_with_message(h, "altra copia del programma", "seconda-copia")
    expect("sola lettura" in text, f"second copy: {text!r}")
    w = h.open("Datori di lavoro", "Anagrafiche", "Datori di lavoro")
    expect(not enabled(find(w, "push button", "Nuovo")), "second copy: Nuovo is enabled")
    h.close(w)
    expect(h.quit() == 0, "second copy: Esci did not end the program cleanly")
    h.process, h.ui = first_process, first_ui
    expect(h.quit() == 0, "first copy: Esci did not end the program cleanly")
    with open(h.database, "rb") as f:
        expect(f.read() == before, "second copy: the file changed")


def main():
    h = Household(arguments())
    h.start()
    expect(h.quit() == 0, "the first start did not end cleanly")
    with open(h.database, "rb") as f:
        original = f.read()

    def random_bytes(b):
        generator = random.Random(67)
        b[:] = bytes(generator.randrange(256) for _ in range(len(b)))

    def past_the_end(b):
        b[34:38] = (0x00FF0000).to_bytes(4, "little")

    def later_format(b):
        b[18:26] = struct.pack("<d", 8.0)

    cases = [("tagliato", lambda b: b.__delitem__(slice(len(b) // 2, None)), "L'archivio"),
             ("casuale", random_bytes, "L'archivio"),
             ("vuoto", lambda b: b.clear(), "archivio"),
             ("intestazione", past_the_end, "è danneggiato"),
             ("versione", later_format, "versione più recente del programma")]
    try:
        for name, damage, containing in cases:
            damaged(h, original, name, damage, containing)
            print(f"{name}: passed", flush=True)
        with open(h.database, "wb") as out:
            out.write(original)

        folder = os.path.dirname(h.database)
        file_mode = os.stat(h.database).st_mode
        folder_mode = os.stat(folder).st_mode
        no_write = ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)
        read_only(h, "file", lambda: os.chmod(h.database, file_mode & no_write),
                  lambda: os.chmod(h.database, file_mode), "non può essere scritto")
        print("read-only file: passed", flush=True)
        read_only(h, "cartella", lambda: os.chmod(folder, folder_mode & no_write),
                  lambda: os.chmod(folder, folder_mode), "non può essere scritta")
        print("read-only folder: passed", flush=True)
        second_copy(h)
        print("second copy: passed", flush=True)
    except Exception:
        picture(h, "failure")
        if h.process and h.process.poll() is None:
            h.process.kill()
        raise
    print("troubled archive: passed")


if __name__ == "__main__":
    run(main, "troubled archive")
