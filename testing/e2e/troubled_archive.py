#!/usr/bin/python3
"""The program meeting its database file in trouble, through the running program.

The built program makes its database at a first start; the file is then damaged (cut to half its
size, random bytes, emptied, the header's LastUsedPageNo past the end: files no repair can open),
marked as written by a later version of the program (its header's format version above the
program's), made read-only (the file, then its folder) or held by a second copy of the program.
Each time the program must say so in Italian at its start (a picture of the screen is kept), show
the state on its dashboard, keep the commands that would read or write the data disabled (or,
reading only, open the forms with their editing commands disabled), offer no repair where none can
help, and leave the file byte for byte as it was. Then a file damaged in a way the engine's repair
mends is repaired from the main window, a copy of it kept. Last, damage the start does not meet (the
slots of a record page of the employers cleared, the start opens the table but reads no row) is met
by the employers' list while working, with an engine error that no list of damage names: told as
damage, the commands turned off, no form left open on the archive, and repaired from the main
window.
"""

import os
import random
import stat
import struct
import subprocess

import pyatspi

import screenshot
from driver import (Program, cells, field, find, press, role, set_text, showing, text_of,
                    wait_for, walk)
from household_year import MAIN, Household, arguments, expect, run


def picture(h, name):
    """The whole screen as it is now, kept as <artifacts>/<name>.png."""
    screenshot.save_screen(os.path.join(h.shots, name + ".png"))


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


def damaged(h, original, name, damage, containing, repairable):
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
    expect(("Ripara archivio..." in items) == repairable,
           f"{name}: Ripara archivio offered: {'Ripara archivio...' in items}")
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


# Tables the first start fills, whose first column is their autoinc ID.
REFERENCE_TABLES = ("LIVELLI", "RETRIBUZIONI_CCNL", "CAUSALI_PRESENZA", "FESTIVITA",
                    "TIPI_VOCE_PAGA", "CONTRIBUTI_DOMESTICI", "PARAMETRI_CEDOLINO")


def damage_counters(h, b):
    """Damages, in the bytes of the closed database, the block of autoinc counters of a table the
    first start filled: the block's column count, then the ID counter (8 bytes), found by their
    bytes; the count is raised by one, so that opening the table fails while its rows stay whole,
    which the engine's repair mends. Answers the table's name."""
    for table in REFERENCE_TABLES:
        rows = h.read(f"SELECT * FROM {table}")
        if not rows or "ID" not in rows[0]:
            continue
        columns = len(rows[0])
        for counter in sorted({max(int(r["ID"]) for r in rows), len(rows)}):
            block = struct.pack("<iq", columns, counter)
            at = b.find(block)
            if at >= 0 and b.find(block, at + 1) < 0:
                b[at:at + 4] = struct.pack("<i", columns + 1)
                return table
    raise AssertionError("no counters block of a reference table found once in the file")


def menu_state(h):
    """Every menu item the program's windows offer to the accessibility bus, with whether it is
    enabled, sorted. A menu taken out of the bar is not offered there: the items a repair must not
    leave behind in the bar are checked by the main window's own tests."""
    return sorted((n.name.replace("&", ""), enabled(n)) for w in h.ui.windows() for n in walk(w)
                  if role(n) == "menu item")


def counts(h, tables):
    return {t: int(h.read(f"SELECT COUNT(*) AS N FROM {t}")[0]["N"]) for t in tables}


def repaired(h, original):
    """A file the engine's repair mends: the start says it is damaged; "Ripara archivio..." keeps
    a copy of the damaged file beside it, byte for byte, repairs the file and tells the rows kept,
    which are all the rows the file held; the commands are enabled again, each offered once, as a
    new start offers them."""
    with open(h.database, "wb") as out:
        out.write(original)
    bytes_ = bytearray(original)
    table = damage_counters(h, bytes_)
    with open(h.database, "wb") as out:
        out.write(bytes_)
    start_with_message(h, "è danneggiato", "riparazione-avvio")
    main = h.ui.window(MAIN)
    expect("Archivio non disponibile" in labels_of(main), "repair: the damage is not shown")
    h.ui.menu("Ripara archivio...")
    h.ui.answer("Riparare l'archivio", "Sì")
    box, text = h.ui.message_box("L'archivio è stato riparato", "OK", timeout=300)
    h.shot_of(box, "riparazione-esito")
    press(box, "OK")
    told = {}
    for line in text.split("Righe conservate:")[1].split("\n\n")[0].splitlines():
        if ": " in line:
            name, outcome = line.split(": ", 1)
            if outcome.split(" ", 1)[0].isdigit():
                told[name.strip()] = int(outcome.split(" ", 1)[0])
    expect(table in told, f"repair: the rows of {table} are not told: {text!r}")
    main = h.ui.window(MAIN)
    expect("Archivio non disponibile" not in labels_of(main),
           f"repair: the dashboard still says the archive is not available: {labels_of(main)}")
    after_repair = menu_state(h)
    names = [name for name, _ in after_repair]
    for command in ("Datori di lavoro", "Lavoratori domestici", "Presenze mensili"):
        expect(names.count(command) == 1, f"repair: {command!r} is listed {names.count(command)}"
               " times in the menus")
    expect("Ripara archivio..." not in names, "repair: Ripara archivio is still offered")
    h.shot(MAIN, "riparazione-principale")
    w = h.open("Datori di lavoro", "Anagrafiche", "Datori di lavoro")
    expect(enabled(find(w, "push button", "Nuovo")), "repair: Nuovo is disabled")
    h.close(w)
    expect(h.quit() == 0, "repair: Esci did not end the program cleanly")
    # The same menu items, in the same state, as a start on the repaired file shows.
    h.start()
    at_start = menu_state(h)
    expect(h.quit() == 0, "repair: Esci after a new start did not end the program cleanly")
    expect(after_repair == at_start,
           f"repair: menus after the repair {after_repair}, at a new start {at_start}")
    folder = os.path.dirname(h.database)
    copies = [f for f in os.listdir(folder)
              if f.startswith("Cedolini-danneggiato-") and f.endswith(".orv")]
    expect(len(copies) == 1, f"repair: copies of the damaged file: {copies}")
    with open(os.path.join(folder, copies[0]), "rb") as f:
        expect(f.read() == bytes(bytes_), "repair: the copy differs from the damaged file")
    # The repaired file opens in another program and holds every row the undamaged one held.
    with open(h.database, "rb") as f:
        repaired_bytes = f.read()
    kept = counts(h, told)
    with open(h.database, "wb") as out:
        out.write(original)
    whole = counts(h, told)
    with open(h.database, "wb") as out:
        out.write(repaired_bytes)
    expect(kept == told, f"repair: rows told {told}, rows in the file {kept}")
    expect(kept == whole, f"repair: rows kept {kept}, rows before the damage {whole}")
    return copies[0]


RECORD_PAGE = 10  # the type of a table's record page, a 16-bit value at 8 of its header


def page_of(b, text):
    """The offset of the first record page of the database bytes `b` holding `text`, and the page
    size: the header chain (76 + 280 + 20 + 4 bytes) comes before page 0, the page size is a
    16-bit value at 26 of the header."""
    first_page = 76 + 280 + 20 + 4
    page_size = struct.unpack_from("<H", b, 26)[0]
    at = b.find(text.encode(), first_page)
    while at >= 0:
        start = first_page + (at - first_page) // page_size * page_size
        if struct.unpack_from("<H", b, start + 8)[0] == RECORD_PAGE:
            return start, page_size
        at = b.find(text.encode(), at + 1)
    raise AssertionError(f"{text!r} is on no record page of the file")


# Errors a damaged file gives that the engine's checks of its structures do not name: a record
# the index leads to that its page does not hold, a page with no record where one must be, a page
# that cannot be read.
UNNAMED_DAMAGE = {"20143", "20170", "20299", "20333", "20345", "30434"}


def met_while_working(h, original):
    """Employers enough for three record pages, then the slots of a page of theirs cleared (its
    records are no longer there), a page that is neither the first nor the last (the open of a
    table checks those): the start is clean, the employers' list meets the damage and says the
    archive is damaged (never that nothing was saved), no list is left open on it, the commands go
    off, and "Ripara archivio..." repairs it with a copy kept, the other employers with it."""
    with open(h.database, "wb") as out:
        out.write(original)
    added, batch = 0, 16
    while True:
        h.start()
        w = h.open("Datori di lavoro", "Anagrafiche", "Datori di lavoro")
        for _ in range(batch):
            added += 1
            press(w, "Nuovo")
            set_text(field(w, "Cognome"), f"Guasto{added:02d}")
            press(w, "Salva")
            wait_for(f"employer {added} in the list",
                     lambda: f"Guasto{added:02d}" in [text_of(c) for c in cells(w)])
        h.close(w)
        expect(h.quit() == 0, "working damage: Esci did not end the program cleanly")
        with open(h.database, "rb") as f:
            bytes_ = bytearray(f.read())
        ends = {page_of(bytes_, f"Guasto{n:02d}")[0] for n in (1, added)}
        middle = [n for n in range(2, added) if page_of(bytes_, f"Guasto{n:02d}")[0] not in ends]
        if middle:
            break
        expect(added < 60, "working damage: 60 employers still fill no third record page")
        batch = 4
    first, page_size = page_of(bytes_, f"Guasto{middle[0]:02d}")
    on_page = sum(1 for n in range(1, added + 1) if page_of(bytes_, f"Guasto{n:02d}")[0] == first)
    # The record page's header (40 bytes), then one bit a slot: 16 bytes hold every slot a page
    # of employers has.
    bytes_[first + 40:first + 56] = bytes(16)
    with open(h.database, "wb") as out:
        out.write(bytes_)
    folder = os.path.dirname(h.database)
    copies_before = {f for f in os.listdir(folder) if f.startswith("Cedolini-danneggiato-")}

    h.start()
    main = h.ui.window(MAIN)
    expect("Archivio non disponibile" not in labels_of(main), "working damage: the start met it")
    h.ui.menu("Anagrafiche", "Datori di lavoro")
    box, text = h.ui.message_box("è danneggiato", "OK", timeout=120)
    h.shot_of(box, "guasto-in-lavoro")
    expect("Nulla è stato salvato" not in text, f"working damage: told as a save: {text!r}")
    expect("Dettagli:" in text and "Native error" in text, f"working damage: {text!r}")
    code = text.split("Native error: ")[1][:5]
    expect(code in UNNAMED_DAMAGE, f"working damage: met as {code}, not as an unnamed one")
    press(box, "OK")
    expect(not any(w.name == "Datori di lavoro" and showing(w) for w in h.ui.windows()),
           "working damage: the employers' list opened over the archive not available")
    main = h.ui.window(MAIN)
    expect("Archivio non disponibile" in labels_of(main),
           f"working damage: the dashboard does not say so: {labels_of(main)}")
    items = menu_items(main)
    for command in ("Datori di lavoro", "Lavoratori domestici", "Presenze mensili"):
        expect(not enabled(items[command]), f"working damage: {command!r} is not disabled")
    expect("Ripara archivio..." in items, "working damage: no repair offered")
    h.shot(MAIN, "guasto-in-lavoro-principale")
    h.ui.menu("Ripara archivio...")
    h.ui.answer("Riparare l'archivio", "Sì")
    box, text = h.ui.message_box("L'archivio è stato riparato", "OK", timeout=300)
    h.shot_of(box, "guasto-in-lavoro-riparazione")
    press(box, "OK")
    main = h.ui.window(MAIN)
    expect("Archivio non disponibile" not in labels_of(main),
           f"working damage: still not available after the repair: {labels_of(main)}")
    w = h.open("Datori di lavoro", "Anagrafiche", "Datori di lavoro")
    expect(enabled(find(w, "push button", "Nuovo")), "working damage: Nuovo is disabled")
    h.shot("Datori di lavoro", "guasto-in-lavoro-datori")
    h.close(w)
    expect(h.quit() == 0, "working damage: Esci after the repair did not end the program cleanly")
    copies = {f for f in os.listdir(folder)
              if f.startswith("Cedolini-danneggiato-") and f.endswith(".orv")} - copies_before
    expect(len(copies) == 1, f"working damage: new copies of the damaged file: {copies}")
    with open(os.path.join(folder, copies.pop()), "rb") as f:
        expect(f.read() == bytes(bytes_), "working damage: the copy differs from the damaged file")
    kept = h.read("SELECT COUNT(*) AS N FROM DATORI WHERE COGNOME LIKE 'Guasto%'")
    repaired_rows = int(kept[0]["N"])
    expect(repaired_rows == added - on_page,
           f"working damage: {repaired_rows} employers kept of the {added - on_page} readable")
    print(f"working damage: {added} employers, the slots of employer {middle[0]}'s page cleared "
          f"({code}), {repaired_rows} kept", flush=True)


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

    beyond_repair = "non si può riparare"
    cases = [("tagliato", lambda b: b.__delitem__(slice(len(b) // 2, None)), beyond_repair),
             ("casuale", random_bytes, beyond_repair),
             ("vuoto", lambda b: b.clear(), beyond_repair),
             ("intestazione", past_the_end, beyond_repair),
             ("versione", later_format, "versione più recente del programma")]
    try:
        for name, damage, containing in cases:
            damaged(h, original, name, damage, containing, repairable=False)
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
        repaired(h, original)
        print("repair: passed", flush=True)
        met_while_working(h, original)
        print("damage met while working: passed", flush=True)
    except Exception:
        picture(h, "failure")
        if h.process and h.process.poll() is None:
            h.process.kill()
        raise
    print("troubled archive: passed")


if __name__ == "__main__":
    run(main, "troubled archive")
