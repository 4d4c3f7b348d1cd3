#!/usr/bin/python3
"""A household's first quarter, from hiring to termination, through the running program.

The built program runs as a process of its own in an empty program folder, on the X server this
script is given, with the clock of 08/04/2026 10:00 in Rome. Everything is done through the screen
(driver.py); what the program did is learnt from the screen, the files it writes and a second
process reading its database (e2e_reader). Every expected figure below is worked by hand:
hourly pay 7.01 (level B), INPS band 1.70 an hour of which 0.43 the worker's, 84, 80 and 88 hours
from the schedule, and January's two holidays (1 January a Thursday, 6 January a Tuesday, both
off the schedule) paid a sixth of the 20 weekly hours each: 2 x 20 / 6 = 6.6667 hours.

Two saves of March are cut by SIGKILL inside their transaction (kills.py) and the program started
again; the data must then hold the whole save or none of it.
"""

import argparse
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import time
from decimal import Decimal

import pyatspi

import kills
import screenshot
from driver import (DriverError, Program, cell, cells, check, choose, click, edit_cell, extents,
                    field, find, keys, labels, press, role, set_text, text_of, wait_for, walk)

MAIN = "Vantorello"
EMPLOYER = "Bianchi Paolo"
WORKER = "D'Amico Anna Maria"
WORKER_FILE = "D'Amico_Anna_Maria"

# (month, name, attendance rows, "Ore ordinarie" row, LORDO, INPS_LAV, INPS_DAT, NETTO, RATEO_13,
# RATEO_TFR)
# Every amount to the cent. January: 588.84 + 6.6667 h x 7.01 = 46.7333, 46.73, gross 635.57;
# contribution hours 90.6667, worker 0.43 x 90.6667 = 38.9867, 38.99, employer 1.27 x 90.6667 =
# 115.1467, 115.15; net 635.57 - 38.99 = 596.58; 13th 635.57 / 12 = 52.9642, 52.96; TFR (635.57 +
# 52.96) / 13.5 = 51.0022, 51.00. February: 13th 560.80 / 12 = 46.7333, 46.73, TFR (560.80 +
# 46.73) / 13.5 = 45.0022, 45.00. March: 13th 616.88 / 12 = 51.4067, 51.41, TFR (616.88 + 51.41)
# / 13.5 = 49.5030, 49.50.
MONTHS = [
    (1, "Gennaio", 31, "84,00 7,01 588,84", "635,57", "38,99", "115,15", "596,58", "52,96",
     "51,00"),
    (2, "Febbraio", 28, "80,00 7,01 560,80", "560,80", "34,40", "101,60", "526,40", "46,73",
     "45,00"),
    (3, "Marzo", 31, "88,00 7,01 616,88", "616,88", "37,84", "111,76", "579,04", "51,41",
     "49,50"),
]


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def pdf_text(path):
    expect(os.path.isfile(path), f"no file {path}")
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True, capture_output=True,
                          text=True).stdout
    return " ".join(text.split())


def expect_in(text, wanted, where):
    for piece in wanted:
        expect(piece in text, f"{where}: {piece!r} not found in {text[:4000]!r}")


class Household:
    """The program folder, the running program and the reader of its database."""

    def __init__(self, args):
        self.args = args
        self.folder = os.path.join(args.work, "Vantorello")
        os.makedirs(self.folder)
        self.program = os.path.join(self.folder, "Cedolini")
        shutil.copy2(args.program, self.program)
        shutil.copytree(args.reports, os.path.join(self.folder, "Reports"))
        self.database = os.path.join(self.folder, "Database", "Cedolini.orv")
        self.journal = self.database + "-journal"
        self.shots = args.artifacts
        os.makedirs(self.shots, exist_ok=True)
        self.process = None
        self.ui = None
        self.blank = []

    def environment(self):
        env = dict(os.environ)
        faketime = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
        expect(faketime, "libfaketime is not installed")
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "TZ": "Europe/Rome",
            "LD_PRELOAD": " ".join(filter(None, [faketime[0], env.get("LD_PRELOAD")])),
            "FAKETIME": "@2026-04-08 10:00:00",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            # A sanitized build's runtime is not first among the preloaded libraries.
            "ASAN_OPTIONS": ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                   "verify_asan_link_order=0"])),
        })
        return env

    def start(self):
        """Starts the program with no argument, in its folder, and waits for its main window."""
        self.process = subprocess.Popen([self.program], cwd=self.folder, env=self.environment(),
                                        stdin=subprocess.DEVNULL)
        self.ui = Program(self.process.pid)
        self.ui.window(MAIN, timeout=60)

    def quit(self):
        """Ends the program with "Esci"; returns its exit status."""
        self.ui.menu("Esci")
        return self.process.wait(timeout=60)

    def read(self, sql):
        """The rows a second process reads from the database, as dicts of canonical texts."""
        out = subprocess.run([self.args.reader, self.database, sql], capture_output=True,
                             text=True)
        expect(out.returncode == 0, f"reader failed on {sql!r}: {out.stderr}")
        lines = out.stdout.splitlines()
        columns = lines[0].split("\t")
        return [dict(zip(columns, line.split("\t"))) for line in lines[1:]]

    def shot(self, title, name):
        """A picture of the window `title` from the X server, kept as <artifacts>/<name>.png. A
        picture still blank after a while (a window shown again after a message box may take a
        moment to be drawn) is reported when the scenario ends, so that the rest still runs."""
        self.shot_of(self.ui.window(title), name)

    def shot_of(self, window, name):
        """A picture of the shown top-level `window` (a form or a message box), as shot()."""
        window_id = self.window_id(window.name, extents(window))
        path = os.path.join(self.shots, name + ".png")
        try:
            wait_for(f"a drawn picture of {window.name!r}",
                     lambda: screenshot.save_window(path, window_id) > 8, timeout=10,
                     interval=0.5)
        except DriverError:
            self.blank.append(window.name)

    @staticmethod
    def window_id(title, place):
        """The X window called `title` in the place `place` (message boxes share the main
        window's title)."""
        ids = subprocess.run(["xdotool", "search", "--name", f"^{re.escape(title)}$"],
                             capture_output=True, text=True).stdout.split()
        for window_id in ids:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", window_id],
                                      capture_output=True, text=True).stdout
            if f"Position: {place.x},{place.y} " in geometry and \
                    f"Geometry: {place.width}x{place.height}" in geometry:
                return window_id
        raise DriverError(f"no X window {title!r} at {place.x},{place.y}")

    def open(self, title, *menu):
        self.ui.menu(*menu)
        return self.ui.window(title)

    def close(self, window):
        title = window.name
        press(window, "Chiudi")
        self.ui.gone(title)


def registries(h):
    w = h.open("Datori di lavoro", "Anagrafiche", "Datori di lavoro")
    press(w, "Nuovo")
    for label, value in [("Cognome", "Bianchi"), ("Nome", "Paolo"),
                         ("Codice fiscale", "BNCPLA60A01H501V"), ("Indirizzo", "Via Roma 1"),
                         ("CAP", "00100"), ("Comune", "Roma"), ("Provincia", "RM")]:
        set_text(field(w, label), value)
    press(w, "Salva")
    wait_for("the employer in the list", lambda: "Bianchi" in [text_of(c) for c in cells(w)])
    h.shot("Datori di lavoro", "DatoriLavoro")
    h.close(w)

    w = h.open("Lavoratori domestici", "Anagrafiche", "Lavoratori domestici")
    press(w, "Nuovo")
    set_text(field(w, "Cognome"), "D'Amico")
    # A name pasted with characters the file cannot hold is refused, naming them, and nothing is
    # stored (the tables' counts at the end hold one worker): cut from another edit, pasted here.
    # The X keyboard types no such characters, so the other edit is filled through its
    # accessible text.
    email = field(w, "Email")
    email.queryEditableText().setTextContents("王芳")
    wait_for("the name to cut", lambda: text_of(email) == "王芳", timeout=5)
    click(email)
    keys("ctrl+a", "ctrl+x")
    click(field(w, "Nome"))
    keys("ctrl+a", "ctrl+v")
    wait_for("the pasted name", lambda: text_of(field(w, "Nome")) == "王芳", timeout=5)
    press(w, "Salva")
    h.ui.answer("Nome: i caratteri 王芳 non si possono memorizzare.", "OK")
    h.shot("Lavoratori domestici", "NomeRifiutato")
    set_text(field(w, "Nome"), "Anna Maria")
    set_text(field(w, "Codice fiscale"), "DMCNMR80A41F839O")
    press(w, "Salva")
    wait_for("the worker in the list", lambda: "D'Amico" in [text_of(c) for c in cells(w)])
    h.shot("Lavoratori domestici", "LavoratoriDomestici")
    h.close(w)


def relationship(h):
    w = h.open("Rapporti di lavoro", "Anagrafiche", "Rapporti di lavoro")
    press(w, "Nuovo")
    choose(field(w, "Datore"), "Bianchi Paolo")
    choose(field(w, "Lavoratore"), "D'Amico Anna Maria")
    set_text(field(w, "Data assunzione"), "01/01/2026")
    choose(field(w, "Livello"), "B")
    choose(field(w, "Convivenza"), "No")
    choose(field(w, "Tipo retribuzione"), "ORARIA")
    choose(field(w, "Pagamento 13a"), "DICEMBRE")
    set_text(field(w, "Ore settimanali"), "20")
    set_text(field(w, "Giorni settimanali"), "3")
    set_text(field(w, "Giorni di prova"), "0")
    set_text(field(w, "Codice rapporto INPS"), "1234567890")
    # A pay typed below the CCNL minimum is asked about, No the answer: nothing is stored and the
    # form stays editing, to take the table's pay.
    check(find(w, "check box", "Usa tabella CCNL automatica"), False)
    set_text(field(w, "Paga oraria"), "5,00")
    press(w, "Salva")
    box, text = h.ui.message_box("inferiore al minimo CCNL", "No")
    expect_in(text, ["Paga oraria 5,00 inferiore al minimo CCNL 7,01 per il livello B. "
                     "Salvare comunque?"], "the question on a pay below the minimum")
    # The form's picture with the question over it.
    h.shot("Rapporti di lavoro", "PagaSottoMinimo")
    press(box, "No")
    expect(h.read("SELECT ID FROM RAPPORTI_LAVORO") == [],
           "a relationship stored after No to the pay below the minimum")
    check(find(w, "check box", "Usa tabella CCNL automatica"))
    check(find(w, "check box", "Contributo CUAF"))
    wait_for("the CCNL table's hourly pay", lambda: text_of(field(w, "Paga oraria")) == "7,01")
    press(w, "Salva")
    wait_for("the relationship in the list",
             lambda: "01/01/2026" in [text_of(c) for c in cells(w)])
    h.shot("Rapporti di lavoro", "RapportiLavoro")
    h.close(w)

    w = h.open("Orario settimanale", "Anagrafiche", "Orario settimanale")
    day = ["08:00", "12:00", "13:00", "17:00"]
    grid = cells(w)
    for name, times in [("Lunedi", day), ("Mercoledi", day), ("Venerdi", day[:2])]:
        for column, value in zip(["Inizio 1", "Fine 1", "Inizio 2", "Fine 2"], times):
            edit_cell(cell(w, name, column, grid), value)
    wait_for("the schedule's total", lambda: any(
        "Totale orario: 20,00 ore" in t and "Differenza: 0,00" in t for t in labels(w)))
    h.shot("Orario settimanale", "OrarioSettimanale")
    press(w, "Salva orario")
    h.ui.answer("Orario settimanale salvato.", "OK")
    h.close(w)


def generate_month(h, w, month):
    """Picks the month and generates its attendance from the schedule, ready to save."""
    _, name, _, ordinary, *_ = MONTHS[month - 1]
    choose(field(w, "Mese"), name)
    press(w, "Genera mese")
    h.ui.maybe_answer("", "Sì")  # a month already saved is generated again on confirmation
    hours = ordinary.split()[0]
    wait_for(f"{name}'s {hours} ordinary hours",
             lambda: any(t.startswith(f"Ord {hours} ") for t in labels(w)))


def attendance_rows(h, month):
    rows = h.read("SELECT * FROM PRESENZE")
    return [r for r in rows if r["DATA_PRESENZA"].endswith(f"/{month:02d}/2026")]


def payslip_rows(h, month):
    return [r for r in h.read("SELECT * FROM CEDOLINI") if r["MESE"] == str(month)]


def settled_state(h):
    """January's and February's attendance and payslips, as a second process reads them."""
    return {"attendance": [r for m in (1, 2) for r in attendance_rows(h, m)],
            "payslips": [r for m in (1, 2) for r in payslip_rows(h, m)]}


class Campaign:
    """March's two saves cut by SIGKILL at seeded points among their writes."""

    def __init__(self, h, count, seed):
        self.h = h
        self.count = count
        self.rng = random.Random(seed)
        self.template = {}
        self.report = []

    def save(self, kind, month, save):
        """Runs a month's `save` (a click that ends in its message). February's is watched as the
        model of March's: the first rows of a table cost a save more writes than later ones."""
        if month == 2:
            self.watch(kind, save)
        else:
            save()

    def watch(self, kind, save):
        """Runs `save` with its writes watched."""
        tracer = kills.Tracer(self.h.process.pid, [self.h.database, self.h.journal])
        save()
        writes = tracer.stop()
        expect(writes, f"no write seen for the {kind} save")
        self.template[kind] = writes

    def run(self, kind, prepare, save_click, check_after):
        """Kills the program at each point during the save `save_click` of March, restarts it and
        checks the data; `prepare` opens the form ready to save."""
        points = kills.choose_points(self.template[kind], self.h.database, self.count, self.rng)
        for point in points:
            before = settled_state(self.h)
            w = prepare()
            tracer = kills.Tracer(self.h.process.pid, [self.h.database, self.h.journal], point)
            save_click(w)
            try:
                status = self.h.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                status = None
            writes = tracer.stop()
            expect(status == -9, f"{kind} save at {point}: the program was not killed (status "
                   f"{status}) after {len(writes)} writes; the watched save made "
                   f"{len(self.template[kind])}: {self.template[kind]}")
            self.h.start()
            expect(settled_state(self.h) == before,
                   f"{kind} save killed at {point}: January and February changed")
            outcome = check_after()
            self.report.append(f"{kind}: killed at write {point.index + 1} of "
                               f"{len(self.template[kind])} ({point.call} #{point.ordinal} to "
                               f"{os.path.basename(point.path)}): {outcome}")
            print(self.report[-1], flush=True)


def attendance(h, campaign):
    def prepare():
        w = h.open("Presenze mensili", "Elaborazioni", "Presenze mensili")
        generate_month(h, w, 3)
        return w

    def save_click(w):
        press(w, "Salva presenze")

    def check_march():
        n = len(attendance_rows(h, 3))
        expect(n in (0, 31), f"March holds {n} attendance rows after a killed save")
        return f"{n} March rows"

    w = h.open("Presenze mensili", "Elaborazioni", "Presenze mensili")
    for month, name, rows, *_ in MONTHS[:2]:
        generate_month(h, w, month)
        if month == 1:
            h.shot("Presenze mensili", "PresenzeMensili")

        def save():
            press(w, "Salva presenze")
            h.ui.answer("Presenze mensili salvate.", "OK")
        campaign.save("attendance", month, save)
        got = attendance_rows(h, month)
        expect(len(got) == rows, f"{name}: {len(got)} attendance rows, not {rows}")
    h.close(w)
    holidays = [r for r in attendance_rows(h, 1) if r["DATA_PRESENZA"] in ("01/01/2026",
                                                                            "06/01/2026")]
    # Each shows the 20 / 6 hours it is paid, to two decimals.
    expect([(r["CAUSALE"], Decimal(r["ORE_ORDINARIE"]), Decimal(r["ORE_LAVORATE_FESTIVO"]))
            for r in holidays] == [("FES", Decimal(0), Decimal("3.33"))] * 2,
           f"1 and 6 January: {holidays}")

    campaign.run("attendance", prepare, save_click, check_march)
    w = prepare()
    press(w, "Salva presenze")
    h.ui.answer("Presenze mensili salvate.", "OK")
    expect(len(attendance_rows(h, 3)) == 31, "March's attendance after the repeated save")
    h.close(w)


def payslips(h, campaign):
    def prepare(month_name="Marzo"):
        w = h.open("Calcolo cedolino domestico", "Elaborazioni", "Calcolo cedolino")
        choose(field(w, "Mese"), month_name)
        press(w, "Calcola")
        wait_for("the calculation", lambda: any(t.startswith("Lordo: ") for t in labels(w)))
        return w

    def save_click(w):
        press(w, "Salva bozza")

    def check_march():
        rows = payslip_rows(h, 3)
        expect(len(rows) <= 1, f"{len(rows)} March payslips after a killed save")
        if rows:
            whole = (Decimal("616.88"), Decimal("579.04"))
            expect((Decimal(rows[0]["LORDO"]), Decimal(rows[0]["NETTO"])) == whole,
                   f"a part of March's payslip: {rows[0]}")
        return f"{len(rows)} March payslip"

    for month, name, *_ in MONTHS:
        w = prepare(name)
        if month == 1:
            h.shot("Calcolo cedolino domestico", "CalcoloCedolino")
        if month == 3:
            h.close(w)
            campaign.run("payslip", prepare, save_click, check_march)
            w = prepare(name)

        def save():
            press(w, "Salva bozza")
            h.ui.answer("Cedolino salvato/aggiornato.", "OK")
        campaign.save("payslip", month, save)
        h.close(w)

    w = h.open("Stampe FastReport - modelli FR3", "Elaborazioni", "Stampe FastReport")
    for month, name, _rows, ordinary, gross, inps_w, inps_e, net, r13, rtfr in MONTHS:
        choose(field(w, "Mese"), name)
        press(w, "Cedolino PDF")
        pdf = os.path.join(h.folder, "CedoliniPDF", "2026", "Bianchi_Paolo", WORKER_FILE,
                           f"Cedolino_2026_{month:02d}_{WORKER_FILE}.pdf")
        h.ui.answer("Cedolino PDF archiviato in:", "OK")
        expect_in(pdf_text(pdf), [f"Ore ordinarie {ordinary}", gross, inps_w, inps_e, net, r13,
                                  rtfr], os.path.basename(pdf))
        if month == 1:
            expect_in(pdf_text(pdf), ["Festivita non lavorata 6,6667 7,01 46,73"],
                      "January's holidays")
        if month == 3:
            # The residues of March: holidays 3 x 26/12 days, permits 3 x 8/12 hours, and the
            # 13th (52,96 + 46,73 + 51,41 = 151,10) and TFR (51,00 + 45,00 + 49,50 = 145,50)
            # accrued so far.
            expect_in(pdf_text(pdf), ["Residue 6,50", "Residui 2,00", "Progressivo 151,10",
                                      "Progressivo 145,50"], "March's residues")
    h.shot("Stampe FastReport - modelli FR3", "StampeFastReport")
    h.close(w)


def quarter(h):
    w = h.open("Contributi INPS trimestrali", "Elaborazioni", "Riepilogo INPS trimestrale")
    choose(field(w, "Trimestre"), "1 - Gennaio / Marzo")
    press(w, "Elabora")
    wait_for("the quarter's total row", lambda: "TOTALE" in [text_of(c) for c in cells(w)])
    shown = [text_of(c) for c in cells(w)]
    total = shown.index("TOTALE")
    # Each month's shares to the cent, as its payslip shows them: January 38.9867 -> 38,99 and
    # 115.1467 -> 115,15, 154,14 in all; February 34,40 + 101,60 = 136,00; March 37,84 + 111,76 =
    # 149,60. Hours 90.6667 + 80 + 88 = 258.6667; worker 38,99 + 34,40 + 37,84 = 111,23; employer
    # 115,15 + 101,60 + 111,76 = 328,51; 154,14 + 136,00 + 149,60 = 111,23 + 328,51 = 439,74.
    january = shown.index("Gennaio")
    expect(shown[january:january + 5] == ["Gennaio", "90,67", "38,99", "115,15", "154,14"],
           f"the quarter's January: {shown[january:january + 5]}")
    expect(shown[total:total + 5] == ["TOTALE", "258,67", "111,23", "328,51", "439,74"],
           f"the quarter's total row: {shown[total:total + 5]}")
    expect("Totale contributi trimestre: 439,74 EUR   (lavoratore 111,23 EUR - datore 328,51 EUR)"
           in labels(w), f"the quarter's totals: {labels(w)}")
    expect("Scadenza ordinaria: 10/04/2026" in labels(w), "the quarter's deadline")
    press(w, "Archivia PDF")
    h.ui.answer("Prospetto archiviato in:", "OK")
    pdf = os.path.join(h.folder, "ContributiINPS", "2026", WORKER_FILE,
                       "Contributi_INPS_T1_2026.pdf")
    expect_in(pdf_text(pdf), ["154,14", "111,23", "328,51", "439,74", "10/04/2026"],
              "the quarter's prospectus")
    press(w, "Segna pagato oggi")
    wait_for("the payment", lambda: "Stato pagamento: PAGATO il 08/04/2026" in labels(w))
    h.shot("Contributi INPS trimestrali", "ContributiTrimestrali")
    h.close(w)


def settlement(h):
    w = h.open("Cessazione e liquidazione rapporto", "Elaborazioni", "Cessazione e liquidazione")
    set_text(field(w, "Data cessazione"), "31/03/2026")
    choose(field(w, "Motivo"), "Licenziamento con preavviso")
    # An amount that is no number is refused with its field named, and nothing can be saved
    # until it is corrected.
    set_text(field(w, "Altre competenze"), "50 euro")
    press(w, "Calcola")
    box, _ = h.ui.message_box("Altre competenze: importo non valido.", "OK")
    h.shot_of(box, "ImportoNonValido")
    press(box, "OK")
    expect(not find(w, "push button", "Salva cessazione").getState().contains(
        pyatspi.STATE_ENABLED), "the settlement can be saved with a refused amount")
    set_text(field(w, "Altre competenze"), "50")
    press(w, "Calcola")
    wait_for("the settlement", lambda: "TOTALE COMPETENZE DI CESSAZIONE" in
             [text_of(c) for c in cells(w)])
    # Daily value 20 / 6 x 7.01 = 23.3667; notice: 8 calendar days (below 25 weekly hours and 24
    # months) of a month's pay of 7.01 x 20 x 52 / 12 = 607.5333, 8 / 30 of it = 162.0089, 162.01.
    got = [text_of(field(w, label)) for label in
           ("Valore giorno ferie (auto)", "Giorni preavviso", "Indennita preavviso")]
    expect(got == ["23,37", "8", "162,01"], f"the settlement's values: {got}")
    shown = [text_of(c) for c in cells(w)]
    rows = dict(zip(shown[2::2], shown[3::2]))
    # Every amount to the cent: holidays 6.5 x 23.3667 = 151.8836, 151.88; permits 2 x 7.01 =
    # 14.02; the 13th and TFR accrued in the quarter (see March's residues); notice 162.01; total
    # 151.88 + 14.02 + 151.10 + 145.50 + 162.01 + 50 = 674.51.
    wanted = {"Ferie residue: 6,50 giorni": "151,88", "Permessi residui: 2,00 ore": "14,02",
              "Tredicesima residua": "151,10", "TFR maturato": "145,50",
              "TFR da liquidare": "145,50", "Preavviso: 8 giorni di calendario": "162,01",
              "Altre competenze": "50,00", "TOTALE COMPETENZE DI CESSAZIONE": "674,51"}
    for label, amount in wanted.items():
        expect(rows.get(label) == amount, f"settlement row {label!r}: {rows.get(label)!r}")
    h.shot("Cessazione e liquidazione rapporto", "CessazioneLiquidazione")
    press(w, "Salva cessazione")
    # The question names the relationship it ends.
    h.ui.answer(f"Salvare la cessazione del rapporto di {WORKER} - {EMPLOYER}", "Sì")
    h.ui.answer("Cessazione e liquidazione salvate.", "OK")
    # March was saved before: it is computed again with the settlement's lines (616,88 - 37,84 +
    # 674,51), and the settlement, worked out over it, keeps its amounts.
    h.ui.answer("Cedolino di Marzo 2026 ricalcolato con la liquidazione: netto 1.253,55 EUR.", "OK")
    press(w, "Salva lettera PDF")
    h.ui.answer("Lettera di cessazione archiviata in:", "OK")
    pdf = os.path.join(h.folder, "DocumentiCessazione", "2026", WORKER_FILE,
                       "Lettera_Cessazione_20260331.pdf")
    expect_in(pdf_text(pdf), ["8 giorni"], "the termination letter")
    h.close(w)


def final_payslip(h):
    w = h.open("Calcolo cedolino domestico", "Elaborazioni", "Calcolo cedolino")
    choose(field(w, "Mese"), "Marzo")
    press(w, "Calcola")
    wait_for("the net with the settlement",
             lambda: "Netto provvisorio: 1.253,55 EUR" in labels(w))
    # Every amount paid is a line: the earnings, the deductions and the settlement's items (the
    # residual permits among them) add up to the net; accruals count nowhere.
    grid = [text_of(c) for c in cells(w)]
    paid = [Decimal(grid[i - 1].replace(".", "").replace(",", "."))
            for i, kind in enumerate(grid) if kind in ("COMP", "TRATT", "LIQ")]
    expect(sum(paid) == Decimal("1253.55"), f"March's lines add up to {sum(paid)}: {grid}")
    expect("Liquidazione permessi residui" in grid, f"no line for the residual permits: {grid}")
    press(w, "Salva bozza")
    h.ui.answer("Cedolino salvato/aggiornato.", "OK")
    h.close(w)

    w = h.open("Stampe FastReport - modelli FR3", "Elaborazioni", "Stampe FastReport")
    choose(field(w, "Mese"), "Marzo")
    press(w, "Cedolino PDF")
    h.ui.answer("Sostituirlo?", "Sì")
    h.ui.answer("Cedolino PDF archiviato in:", "OK")
    h.close(w)
    pdf = os.path.join(h.folder, "CedoliniPDF", "2026", "Bianchi_Paolo", WORKER_FILE,
                       f"Cedolino_2026_03_{WORKER_FILE}.pdf")
    # 616,88 - 37,84 + 674,51 = 1.253,55
    expect_in(pdf_text(pdf), [
        "CEDOLINO DI CESSAZIONE - LAVORATORE DOMESTICO",
        "Liquidazione ferie residue 1,00 151,88 151,88",
        "Liquidazione permessi residui 1,00 14,02 14,02",
        "Tredicesima residua cessazione 1,00 151,10 151,10",
        "Indennita sostitutiva preavviso (8 gg) 1,00 162,01 162,01",
        "TFR da liquidare 1,00 145,50 145,50",
        "Altre competenze cessazione 1,00 50,00 50,00", "1.253,55"], "March's final payslip")


def certification(h):
    w = h.open("Certificazione annuale delle somme corrisposte", "Operazioni annuali",
               "Certificazione annuale")
    press(w, "Certificazione PDF")
    h.ui.answer("Certificazione PDF archiviata in:", "OK")
    h.close(w)
    pdf = os.path.join(h.folder, "CertificazioniAnnuali", "2026", WORKER_FILE,
                       f"Certificazione_2026_{WORKER_FILE}.pdf")
    # Every figure to the cent as printed. January 635,57 - 38,99 = 596,58; gross 635,57 + 560,80
    # + 616,88 = 1.813,25, net of the worker's 38,99 + 34,40 + 37,84 = 111,23: 1.702,02 (596,58 +
    # 526,40 + 579,04); employer 115,15 + 101,60 + 111,76 = 328,51, contributions 439,74.
    # Separate sums: holidays and permits 151,88 + 14,02, 13th 151,10, other items 162,01 + 50,00,
    # TFR 145,50 = 674,51 (the settlement's total); in all 1.813,25 + 674,51 = 2.487,76.
    expect_in(pdf_text(pdf), [
        "Gennaio 635,57 0,00 635,57 38,99 115,15 596,58", "Febbraio 560,80", "Marzo 616,88",
        "TOTALE ANNO 1.813,25 0,00 1.813,25 111,23 328,51 1.702,02",
        "Ferie e permessi residui liquidati 165,90", "Tredicesima residua liquidata 151,10",
        "Altre competenze / trattenute 212,01", "TFR corrisposto (separato) 145,50",
        "TOTALE SOMME SEPARATE 674,51", "Totale contributi 439,74",
        "TOTALE COMPLESSIVO 2.487,76", "dal 01/01/2026 al 31/03/2026"],
        "the yearly certification")


def dossier_and_calendar(h):
    w = h.open("Fascicolo del lavoratore", "Anagrafiche", "Fascicolo lavoratore")
    shown = labels(w)
    expect("6 documenti trovati - doppio clic per aprire" in shown, f"the dossier: {shown}")
    expect("03/2026  -  netto 1.253,55 EUR" in shown, "the dossier's last payslip")
    expect("145,50 EUR" in shown, "the dossier's TFR paid")
    grid = [text_of(c) for c in cells(w)]
    # A document's row reads its date, its kind, its file and whether the file is there.
    kinds = sorted(grid[i - 1] for i, t in enumerate(grid) if t.endswith(".pdf"))
    expect(kinds == sorted(["Cedolino"] * 3 + ["Contributi INPS", "Cessazione",
                                               "Certificazione annuale"]),
           f"the dossier's documents: {kinds}")
    first = grid.index("1° trimestre")
    expect(grid[first + 1] == "439,74" and "PAGATO" in grid[first:first + 7],
           f"the dossier's first quarter: {grid[first:first + 7]}")
    h.shot("Fascicolo del lavoratore", "FascicoloLavoratore")
    h.close(w)

    w = h.open("Scadenzario", "Operazioni annuali", "Scadenzario")
    press(w, "Genera automatiche")
    h.ui.maybe_answer("", "OK")
    grid = [text_of(c) for c in cells(w)]
    first = grid.index("10/04/2026")
    row = grid[first:first + 7]
    expect(row[1] == "Contributi INPS" and row[5:7] == ["ESEGUITO", "08/04/2026"],
           f"the INPS deadline: {row}")
    h.shot("Scadenzario", "Scadenzario")
    h.close(w)

    w = h.open("Archivio cedolini PDF definitivi", "Operazioni annuali", "Archivio cedolini PDF")
    files = wait_for("the archive's payslips", lambda: sorted(
        n.name for n in walk(w) if role(n) == "list item" and n.name.endswith(".pdf")))
    expect(files == [f"Cedolino_2026_0{m}_{WORKER_FILE}.pdf" for m in (1, 2, 3)],
           f"the archive's files: {files}")
    h.shot("Archivio cedolini PDF definitivi", "ArchivioCedolini")
    h.close(w)


def screen_shot(h, name):
    """A picture of the whole screen, kept as <artifacts>/<name>.png: a message box over its form."""
    screenshot.save_screen(os.path.join(h.shots, name + ".png"))


def deletions_refused(h):
    """Neither the employer of a relationship nor a relationship with history can be deleted:
    each refusal says why, before any question, and nothing goes."""
    w = h.open("Datori di lavoro", "Anagrafiche", "Datori di lavoro")
    press(w, "Elimina")
    box, _ = h.ui.message_box("Il datore è indicato in 1 rapporto di lavoro (D'Amico Anna Maria "
                              "dal 01/01/2026): eliminare prima il rapporto.", "OK")
    screen_shot(h, "DatoreNonEliminabile")
    press(box, "OK")
    h.close(w)

    w = h.open("Rapporti di lavoro", "Anagrafiche", "Rapporti di lavoro")
    press(w, "Elimina")
    box, text = h.ui.message_box("Il rapporto ha ", "OK")
    screen_shot(h, "RapportoNonEliminabile")
    press(box, "OK")
    # Three payslips, the settlement, the quarter and the six documents of the dossier.
    for part in ("3 cedolini", "1 liquidazione", "1 trimestre di contributi",
                 "6 documenti archiviati: non si può eliminare."):
        expect(part in text, f"the relationship's refusal lacks {part!r}: {text!r}")
    h.close(w)
    for table in ("DATORI", "RAPPORTI_LAVORO"):
        expect(len(h.read(f"SELECT ID FROM {table}")) == 1, f"a row of {table} went")


def database_rows(h):
    """What a second process reads from the database at the end of the quarter."""
    one = [("DATORI", 1), ("DOMESTICI", 1), ("RAPPORTI_LAVORO", 1),
           ("ORARIO_SETTIMANALE", 7), ("PRESENZE", 90), ("CEDOLINI", 3),
           ("CONTRIBUTI_TRIMESTRALI", 1), ("LIQUIDAZIONI_RAPPORTO", 1)]
    for table, count in one:
        rows = h.read(f"SELECT * FROM {table}")
        expect(len(rows) == count, f"{table}: {len(rows)} rows, not {count}")
    rel = h.read("SELECT * FROM RAPPORTI_LAVORO")[0]
    expect((rel["STATO_RAPPORTO"], rel["ATTIVO"], rel["DATA_CESSAZIONE"])
           == ("CESSATO", "False", "31/03/2026"), f"the relationship: {rel}")
    slips = sorted(h.read("SELECT * FROM CEDOLINI"), key=lambda r: int(r["MESE"]))
    expect([Decimal(r["LORDO"]) for r in slips] == [Decimal("635.57"), Decimal("560.80"),
                                                   Decimal("616.88")], f"gross: {slips}")
    # March: 616.88 - 37.84 + 674.51.
    expect([Decimal(r["NETTO"]) for r in slips] == [Decimal("596.58"), Decimal("526.40"),
                                                   Decimal("1253.55")], f"net: {slips}")
    q = h.read("SELECT * FROM CONTRIBUTI_TRIMESTRALI")[0]
    # The quarter's shares and total as its window shows them.
    expect((Decimal(q["QUOTA_LAVORATORE"]), Decimal(q["QUOTA_DATORE"]), Decimal(q["TOTALE"]),
            q["PAGATO"], q["DATA_PAGAMENTO"])
           == (Decimal("111.23"), Decimal("328.51"), Decimal("439.74"), "True", "08/04/2026"),
           f"the quarter: {q}")
    s = h.read("SELECT * FROM LIQUIDAZIONI_RAPPORTO")[0]
    wanted = {"IMPORTO_FERIE": "151.88", "IMPORTO_PERMESSI": "14.02",
              "TREDICESIMA_RESIDUA": "151.10", "TFR_DA_LIQUIDARE": "145.50",
              "PREAVVISO": "162.01", "TOTALE_LIQUIDAZIONE": "674.51"}
    for column, value in wanted.items():
        expect(Decimal(s[column]) == Decimal(value), f"settlement {column}: {s[column]}")


def arguments():
    """The program, its reports, the reader, the work folder and the pictures' folder, as the
    runner scripts pass them."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--reports", required=True)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--artifacts", required=True)
    return parser.parse_args()


def run(scenario, name):
    """Runs the scenario; a failed expectation ends the process with status 1 and its reason."""
    try:
        scenario()
    except (AssertionError, DriverError) as error:
        print(f"{name}: FAILED: {error}", file=sys.stderr)
        sys.exit(1)


def main():
    args = arguments()

    full = os.environ.get("ORV_FULL_CAMPAIGNS") == "1"
    # Three kill points in the suite (two in the attendance's save, one in the payslip's), thirty
    # in the full campaign.
    h = Household(args)
    h.start()
    expect(os.path.isfile(h.database), "the first start did not create Database/Cedolini.orv")
    h.shot(MAIN, "Vantorello")
    attendance_campaign = Campaign(h, 15 if full else 2, seed=20260408)
    payslip_campaign = Campaign(h, 15 if full else 1, seed=20260331)

    steps = [(registries,), (relationship,), (attendance, attendance_campaign),
             (payslips, payslip_campaign), (quarter,), (settlement,), (final_payslip,),
             (certification,), (dossier_and_calendar,), (deletions_refused,), (database_rows,)]
    try:
        for step, *extra in steps:
            began = time.monotonic()
            step(h, *extra)
            print(f"{step.__name__}: {time.monotonic() - began:.1f} s", flush=True)
    except Exception:
        # The screen as it was when the scenario failed, and no program left behind.
        screenshot.save_screen(os.path.join(args.artifacts, "failure.png"))
        h.process.kill()
        raise
    status = h.quit()
    expect(status == 0, f'"Esci" ended the program with status {status}')
    database_rows(h)
    expect(not h.blank, f"windows drawn blank on the X server: {h.blank}")
    for line in attendance_campaign.report + payslip_campaign.report:
        print(line)
    print("household year: passed")


if __name__ == "__main__":
    run(main, "household year")
