#!/usr/bin/python3
"""A household's turn of the year, 2026 into 2027, through the running program.

A relationship hired on 01/10/2026 (level B, 7.01 an hour, 20 weekly hours on Monday 8, Wednesday
8 and Friday 4, 13th month paid in December) has its three months of 2026 paid on the clock of
15/12/2026; the program is then started again on the clock of 08/01/2027 and the household works
out and pays the fourth quarter, looks at the deadlines of 2027, generates and pays January 2027,
certifies 2026 and revalues the severance fund of 2026; last, the relationship ends on
17/02/2027, its settlement saved before February's payslip. Every expected figure below is worked by
hand; a holiday is paid a sixth of the weekly hours, 20 / 6 = 3.3333 hours, whatever its weekday:

- October: 4 Mondays and 4 Wednesdays of 8 hours, 5 Fridays of 4: 84 hours, 588.84; 4 October
  (Saint Francis, a Sunday) 3.3333 hours, 23.3667, 23.37; gross 612.21.
- November: 5 Mondays, 4 Wednesdays, 4 Fridays: 88 hours, 616.88; 1 November (a Sunday) 23.37;
  gross 640.25.
- December: 8 (Tuesday), 25 (Friday) and 26 (Saturday) December are holidays; 4 Mondays, 5
  Wednesdays and 3 Fridays worked: 84 hours, 588.84; the holidays 10 hours, 70.10; 658.94 before
  the 13th month.
- January 2027: 1 January a Friday and 6 January (Epiphany) a Wednesday, both scheduled days and
  both holidays: 4 Mondays, 3 Wednesdays and 4 Fridays worked: 72 hours, 504.72; the holidays
  6.6667 hours, 46.7333, 46.73; gross 551.45; no contribution band for 2027, so net = gross.
- Contributions 2026 (band 1.70 an hour, 0.43 the worker's, 1.27 the employer's): October 87.3333
  hours, 37.5533 -> 37.55 and 110.9133 -> 110.91; November 91.3333 hours, 39.27 and 115.99;
  December 94 hours, 40.42 and 119.38.
- 13th month accrued (gross / 12): October 51.0175 -> 51.02, November 53.3542 -> 53.35, December
  54.9117 -> 54.91; December pays 54.91 + 51.02 + 53.35 = 159.28: gross 818.22, net 818.22 - 40.42
  = 777.80. January 2027: 551.45 / 12 = 45.9542, 45.95.
- TFR accrued ((gross + 13th accrued) / 13.5): October 663.23 / 13.5 = 49.1281 -> 49.13, November
  693.60 / 13.5 = 51.3778 -> 51.38, December 713.85 / 13.5 = 52.8778 -> 52.88; 153.39 in 2026.
  January 2027: 597.40 / 13.5 = 44.2519, 44.25.
- A change from 01/02/2027 to level BS and 25 weekly hours, recorded last, leaves December 2026
  printed again as it was: its holidays stay 3 x 20 / 6 = 10 hours, 70.10 (not 12.5 hours).
  January 2027 computed again after it is priced by January's terms (level B, 20 hours): the
  same 551.45, saved without a question and archived again.
"""

import argparse
import os
import re
import shutil
import sys
import time
from decimal import Decimal

import screenshot
from driver import (DriverError, cells, choose, field, keys, labels, press, role, set_text,
                    showing, text_of, wait_for, walk)
from household_year import (MAIN, WORKER_FILE, Household, pdf_text, registries,
                            relationship)

# (month, year, name, attendance rows, ordinary hours)
MONTHS = [(10, 2026, "Ottobre", 31, "84,00"), (11, 2026, "Novembre", 30, "88,00"),
          (12, 2026, "Dicembre", 31, "84,00"), (1, 2027, "Gennaio", 31, "72,00")]


class Checks:
    """Expectations that do not stop the walk: each failure is kept and reported at the end, so
    that one run shows every fault of the turn of the year."""

    def __init__(self):
        self.failed = []

    def expect(self, condition, message):
        if not condition:
            self.failed.append(message)
            print(f"FAULT: {message}", flush=True)

    def expect_in(self, text, wanted, where):
        for piece in wanted:
            self.expect(piece in text, f"{where}: {piece!r} not found in {text[:3000]!r}")


class Turn(Household):
    """The household's program started on a clock of the walk's choosing."""

    def __init__(self, args):
        super().__init__(args)
        self.clock = None

    def environment(self):
        env = super().environment()
        env["FAKETIME"] = self.clock
        return env

    def start_on(self, clock):
        self.clock = clock
        self.start()


def hired_in_october(h):
    """The household's relationship and schedule (household_year.py), hired on 01/10/2026."""
    relationship(h)
    w = h.open("Rapporti di lavoro", "Anagrafiche", "Rapporti di lavoro")
    press(w, "Modifica")
    set_text(field(w, "Data assunzione"), "01/10/2026")
    press(w, "Salva")
    wait_for("the relationship in the list",
             lambda: "01/10/2026" in [text_of(c) for c in cells(w)])
    h.close(w)


def attendance_rows(h, month, year):
    return [r for r in h.read("SELECT * FROM PRESENZE")
            if r["DATA_PRESENZA"].endswith(f"/{month:02d}/{year}")]


def attendance(h, c, months):
    w = h.open("Presenze mensili", "Elaborazioni", "Presenze mensili")
    for month, year, name, rows, hours in months:
        choose(field(w, "Mese"), name)
        set_text(field(w, "Anno"), str(year))
        press(w, "Genera mese")
        h.ui.maybe_answer("", "Sì")
        wait_for(f"{name} {year}'s {hours} ordinary hours",
                 lambda: any(t.startswith(f"Ord {hours} ") for t in labels(w)))
        h.shot("Presenze mensili", f"Presenze_{year}_{month:02d}")
        press(w, "Salva presenze")
        h.ui.answer("Presenze mensili salvate.", "OK")
        got = attendance_rows(h, month, year)
        c.expect(len(got) == rows, f"{name} {year}: {len(got)} attendance rows, not {rows}")
    h.close(w)


def calculate(h, name, year):
    w = h.open("Calcolo cedolino domestico", "Elaborazioni", "Calcolo cedolino")
    choose(field(w, "Mese"), name)
    set_text(field(w, "Anno"), str(year))
    press(w, "Calcola")
    return w


def payslip(h, c, month, year, name, warning=None, picture=None):
    """Calculates and saves a month's payslip; answers the missing-band warning when expected.
    Returns the window's labels and its grid as shown before the save. The window's picture is
    `picture`, else Cedolino_<year>_<month>."""
    w = calculate(h, name, year)
    if warning:
        h.ui.answer(warning, "OK")
    wait_for("the calculation", lambda: any(t.startswith("Lordo: ") for t in labels(w)))
    shown, grid = labels(w), [text_of(x) for x in cells(w)]
    h.shot("Calcolo cedolino domestico", picture or f"Cedolino_{year}_{month:02d}")
    press(w, "Salva bozza")
    h.ui.answer("Cedolino salvato/aggiornato.", "OK")
    h.close(w)
    return shown, grid


def payslip_pdf(h, month, year, name, again=False, keep=None):
    """The month's payslip archived as PDF (`again`: replacing the one archived before); its
    text. `keep` names a copy of the file kept beside the pictures."""
    w = h.open("Stampe FastReport - modelli FR3", "Elaborazioni", "Stampe FastReport")
    choose(field(w, "Mese"), name)
    set_text(field(w, "Anno"), str(year))
    press(w, "Cedolino PDF")
    if again:
        h.ui.answer("Esiste gia' un cedolino definitivo", "Sì")
    h.ui.answer("Cedolino PDF archiviato in:", "OK")
    h.close(w)
    pdf = os.path.join(h.folder, "CedoliniPDF", str(year), "Bianchi_Paolo", WORKER_FILE,
                       f"Cedolino_{year}_{month:02d}_{WORKER_FILE}.pdf")
    if keep:
        shutil.copyfile(pdf, os.path.join(h.shots, f"{keep}.pdf"))
    return pdf_text(pdf)


def year_2026(h, c):
    registries(h)
    hired_in_october(h)
    attendance(h, c, MONTHS[:3])
    # (month, gross, worker's INPS, net)
    wanted = {10: ("612,21", "37,55", "574,66"), 11: ("640,25", "39,27", "600,98"),
              12: ("818,22", "40,42", "777,80")}
    for month, year, name, *_ in MONTHS[:3]:
        shown, _ = payslip(h, c, month, year, name)
        gross, inps, net = wanted[month]
        c.expect(f"Lordo: {gross} EUR" in shown, f"{name}'s gross: {shown}")
        c.expect(f"Netto provvisorio: {net} EUR" in shown, f"{name}'s net: {shown}")
        c.expect(any(t.startswith(f"INPS lavoratore: {inps} EUR") for t in shown),
                 f"{name}'s contributions: {shown}")
    text = payslip_pdf(h, 12, 2026, "Dicembre", keep="Cedolino_2026_12")
    h.december = text
    # The 13th month of the three months paid in December; the progressives of 2026: the 13th
    # accrued 159.28 and paid 159.28, TFR 153.39; holidays 3 x 26 / 12 = 6.50 days, permits 3 x
    # 20 / 30 x 12 / 12 = 2.00 hours.
    c.expect_in(text, ["Dicembre 2026", "Tredicesima corrisposta 1,00 159,28 159,28",
                       "Festivita non lavorata 10,00 7,01 70,10", "818,22 40,42 119,38 777,80",
                       "Residue 6,50", "Residui 2,00", "Progressivo 159,28",
                       "Progressivo 153,39"], "December's payslip")
    h.shot(MAIN, "Vantorello_2026")


def open_quarter(h):
    """The contributions form on the fourth quarter of 2026, worked out."""
    w = h.open("Contributi INPS trimestrali", "Elaborazioni", "Riepilogo INPS trimestrale")
    set_text(field(w, "Anno"), "2026")
    choose(field(w, "Trimestre"), "4 - Ottobre / Dicembre")
    press(w, "Elabora")
    wait_for("the quarter's total row", lambda: "TOTALE" in [text_of(x) for x in cells(w)])
    return w


def quarter(h, c):
    w = h.open("Contributi INPS trimestrali", "Elaborazioni", "Riepilogo INPS trimestrale")
    c.expect(text_of(field(w, "Anno")) == "2027", "the quarter's year on 08/01/2027")
    h.close(w)
    w = open_quarter(h)
    shown = [text_of(x) for x in cells(w)]
    total = shown.index("TOTALE")
    # Hours 87.3333 + 91.3333 + 94 = 272.6667; worker 37.55 + 39.27 + 40.42 = 117.24; employer
    # 110.91 + 115.99 + 119.38 = 346.28; in all 463.52.
    c.expect(shown[total:total + 5] == ["TOTALE", "272,67", "117,24", "346,28", "463,52"],
             f"the fourth quarter's total row: {shown[total:total + 5]}")
    c.expect("Scadenza ordinaria: 10/01/2027" in labels(w), f"Q4's deadline: {labels(w)}")
    press(w, "Archivia PDF")
    h.ui.answer("Prospetto archiviato in:", "OK")
    text = pdf_text(os.path.join(h.folder, "ContributiINPS", "2026", WORKER_FILE,
                                 "Contributi_INPS_T4_2026.pdf"))
    c.expect_in(text, ["Anno 2026 - Trimestre 4", "Ottobre", "Novembre", "Dicembre", "117,24",
                       "346,28", "463,52", "10/01/2027"], "the fourth quarter's prospectus")
    c.expect("Gennaio" not in text, f"January in the fourth quarter's prospectus: {text}")
    # Recorded as due, to be paid by the deadline.
    press(w, "Segna da pagare")
    wait_for("the quarter recorded", lambda: "Stato pagamento: DA PAGARE" in labels(w))
    h.shot("Contributi INPS trimestrali", "ContributiT4_2026")
    h.close(w)


def deadline_rows(h, w):
    """The calendar's rows as (date, type, description) as the grid shows them (its first five
    columns fit the screen), with the state and day done of each row's deadline in the
    database."""
    grid = [text_of(x) for x in cells(w)]
    headers = ["Scadenza", "Tipo", "Datore", "Lavoratore", "Descrizione", "Stato", "Eseguito il"]
    width = next(n for n in range(len(headers), 0, -1) if grid[:n] == headers[:n])
    rows = [grid[i:i + width] for i in range(width, len(grid), width)]
    saved = {(r["DATA_SCADENZA"], r["TIPO"]): (r["ESEGUITO"], r["DATA_ESECUZIONE"])
             for r in h.read("SELECT * FROM SCADENZE")}
    return [(r[0], r[1], r[4]) + saved.get((r[0], r[1]), ("", "")) for r in rows if r[0]]


def deadlines(h, c, done, done_on, dashboard, name):
    """The calendar of 2027 as it opens: the fourth quarter of 2026 due 10/01/2027 and the
    certification of 2026 due 31/01/2027, each once; then the dashboard's counters."""
    w = h.open("Scadenzario", "Operazioni annuali", "Scadenzario")
    c.expect(text_of(field(w, "Anno")) == "2027", "the calendar's year on 08/01/2027")
    rows = wait_for("the deadlines", lambda: deadline_rows(h, w))
    h.shot("Scadenzario", name)
    wanted = [("10/01/2027", "Contributi INPS",
               "Versamento contributi INPS - trimestre 4 - 463,52 EUR", done, done_on),
              ("31/01/2027", "Certificazione annuale", "Promemoria interno: predisporre la "
               "certificazione delle somme corrisposte nell'anno 2026", "False", "NULL")]
    c.expect(rows == wanted, f"the deadlines of 2027: {rows}")
    press(w, "Genera automatiche")
    h.ui.maybe_answer("", "OK")
    again = deadline_rows(h, w)
    c.expect(again == rows, f"a second generation changed 2027's deadlines: {again}")
    h.close(w)
    shown = wait_for("the dashboard", lambda: [t for t in labels(h.ui.window(MAIN))
                                                if ": " in t])
    c.expect(shown == dashboard, f"the dashboard on 08/01/2027: {shown}")
    h.shot(MAIN, name.replace("Scadenzario", "Vantorello"))


def deadlines_open(h, c):
    deadlines(h, c, "False", "NULL", ["INPS da pagare: 1", "Scadenze (15 gg): 1",
                                    "Cedolini da elaborare: 1", "Rapporti in scadenza: 0"],
              "Scadenzario_2027_da_pagare")


def deadlines_done(h, c):
    deadlines(h, c, "True", "08/01/2027", ["INPS da pagare: 0", "Scadenze (15 gg): 0",
                                               "Cedolini da elaborare: 1",
                                               "Rapporti in scadenza: 0"], "Scadenzario_2027")


def pay_quarter(h, c):
    w = open_quarter(h)
    press(w, "Segna pagato oggi")
    wait_for("the payment", lambda: "Stato pagamento: PAGATO il 08/01/2027" in labels(w))
    h.close(w)


def january(h, c):
    attendance(h, c, MONTHS[3:])
    holidays = [(r["DATA_PRESENZA"], r["CAUSALE"], Decimal(r["ORE_ORDINARIE"]),
                 Decimal(r["ORE_LAVORATE_FESTIVO"]))
                for r in attendance_rows(h, 1, 2027) if r["FESTIVO"] == "True"]
    c.expect(holidays == [("01/01/2027", "FES", Decimal(0), Decimal("3.33")),
                          ("06/01/2027", "FES", Decimal(0), Decimal("3.33"))],
             f"January 2027's holidays: {holidays}")
    shown, grid = payslip(h, c, 1, 2027, "Gennaio",
                          "ATTENZIONE: tabella contributiva non trovata")
    c.expect("ATTENZIONE: tabella contributiva non trovata per anno/rapporto selezionato."
             in shown, f"January 2027's warning: {shown}")
    c.expect("Lordo: 551,45 EUR" in shown, f"January 2027's gross: {shown}")
    c.expect("Netto provvisorio: 551,45 EUR" in shown, f"January 2027's net: {shown}")
    c.expect("13PAG" not in grid and "INPS" not in grid, f"January 2027's lines: {grid}")
    c.expect(grid[grid.index("13RATEO") + 5] == "45,95" and grid[grid.index("TFR") + 5]
             == "44,25", f"January 2027's accruals: {grid}")
    text = payslip_pdf(h, 1, 2027, "Gennaio")
    # The 13th month starts again with the year: accrued 45.95, none paid, 45.95 left. The TFR
    # and the holidays and permits not taken carry on: TFR 153.39 + 44.25 = 197.64; holidays 6.50
    # + 2.17 = 8.67 days; permits 2.00 + 0.67 = 2.67 hours.
    c.expect_in(text, ["Gennaio 2027", "Festivita non lavorata 6,6667 7,01 46,73",
                       "551,45 0,00 0,00 551,45", "Rateo mese 45,95 Rateo mese 44,25",
                       "Pagata 0,00 Progressivo 197,64", "Residue 8,67 Residui 2,67 "
                       "Progressivo 45,95", "Residuo 197,64 Residuo 45,95"],
                "January 2027's payslip")
    shown = [t for t in labels(h.ui.window(MAIN)) if t.startswith("Cedolini")]
    c.expect(shown == ["Cedolini da elaborare: 0"], f"the dashboard after January: {shown}")


def certification(h, c):
    w = h.open("Certificazione annuale delle somme corrisposte", "Operazioni annuali",
               "Certificazione annuale")
    set_text(field(w, "Anno"), "2026")
    press(w, "Certificazione PDF")
    h.ui.answer("Certificazione PDF archiviata in:", "OK")
    h.close(w)
    text = pdf_text(os.path.join(h.folder, "CertificazioniAnnuali", "2026", WORKER_FILE,
                                 f"Certificazione_2026_{WORKER_FILE}.pdf"))
    # Pay without the 13th 612.21 + 640.25 + 658.94 = 1,911.40; the 13th 159.28; gross 2,070.68;
    # worker 117.24; employer 346.28 (463.52 in all, the quarter's); net of the worker's share
    # 2,070.68 - 117.24 = 1,953.44. The period runs from the hiring.
    c.expect_in(text, ["dal 01/10/2026 al 31/12/2026", "Settembre 0,00 0,00 0,00 0,00 0,00 0,00",
                       "Ottobre 612,21 0,00 612,21 37,55 110,91 574,66",
                       "Novembre 640,25 0,00 640,25 39,27 115,99 600,98",
                       "Dicembre 658,94 159,28 818,22 40,42 119,38 777,80",
                       "TOTALE ANNO 1.911,40 159,28 2.070,68 117,24 346,28 1.953,44",
                       "Totale contributi 463,52", "TOTALE COMPLESSIVO 2.070,68"],
                "the certification of 2026")
    c.expect("551,45" not in text, "January 2027 in the certification of 2026")


def fund_rows(w):
    grid = [text_of(x) for x in cells(w)]
    return dict(zip(grid[2::2], grid[3::2]))


def severance_fund(h, c):
    w = h.open("TFR - Fondo, rivalutazione e anticipazioni", "Elaborazioni",
               "Gestione TFR e rivalutazione")
    c.expect(text_of(field(w, "Anno")) == "2026", "the fund's year on 08/01/2027")
    press(w, "Calcola")
    wait_for("the fund", lambda: "Fondo finale: 153,39 EUR" in labels(w), timeout=10)
    # The first year: nothing carried, nothing revalued, the year's accruals 153.39.
    rows = fund_rows(w)
    c.expect((rows.get("Fondo TFR pregresso"), rows.get("Rivalutazione lorda"),
              rows.get("Quote TFR maturate nell'anno")) == ("0,00", "0,00", "153,39"),
             f"the fund of 2026: {rows}")
    press(w, "Registra rivalutazione")
    h.ui.answer("Rivalutazione TFR registrata.", "OK")
    h.shot("TFR - Fondo, rivalutazione e anticipazioni", "FondoTFR_2026")
    saved = h.read("SELECT * FROM TFR_RIVALUTAZIONI")
    c.expect([(r["ANNO"], Decimal(r["FONDO_INIZIALE"]), Decimal(r["FONDO_FINALE"]))
              for r in saved] == [("2026", Decimal(0), Decimal("153.39"))],
             f"the revaluation of 2026: {saved}")
    # 2027 carries 2026's fund: index 0, 1.5 %, 153.39 x 1.5 / 100 = 2.3009 (2.30), tax 2.3009 x
    # 0.17 = 0.3912 (0.39), final 153.39 + 2.3009 - 0.3912 + 44.25 = 199.5497, 199.55.
    set_text(field(w, "Anno"), "2027")
    press(w, "Calcola")
    wait_for("the fund of 2027", lambda: "Fondo finale: 199,55 EUR" in labels(w), timeout=10)
    rows = fund_rows(w)
    c.expect((rows.get("Fondo TFR pregresso"), rows.get("Rivalutazione lorda"),
              rows.get("Imposta sostitutiva 17%"), rows.get("Quote TFR maturate nell'anno"))
             == ("153,39", "2,30", "0,39", "44,25"), f"the fund of 2027: {rows}")
    h.close(w)


def accruals(h, c):
    w = h.open("Progressivi ferie, tredicesima e TFR", "Operazioni annuali",
               "Progressivi annuali")
    c.expect(text_of(field(w, "Anno")) == "2027", "the accruals' year on 08/01/2027")
    # Each year from nothing: 2026 three months, the 13th paid in December; 2027 one month.
    for year, rows, total in [
            ("2026", [["10", "2,17", "0,00", "2,17", "0,67", "0,00", "0,67", "51,02", "0,00",
                       "51,02", "49,13"],
                      ["11", "2,17", "0,00", "4,33", "0,67", "0,00", "1,33", "104,37", "0,00",
                       "104,37", "100,51"],
                      ["12", "2,17", "0,00", "6,50", "0,67", "0,00", "2,00", "159,28", "159,28",
                       "0,00", "153,39"]],
             "13a: maturata 159,28 EUR - pagata 159,28 EUR = residua 0,00 EUR   |  "
             "TFR maturato: 153,39 EUR"),
            ("2027", [["1", "2,17", "0,00", "2,17", "0,67", "0,00", "0,67", "45,95", "0,00",
                       "45,95", "44,25"]],
             "13a: maturata 45,95 EUR - pagata 0,00 EUR = residua 45,95 EUR   |  "
             "TFR maturato: 44,25 EUR")]:
        set_text(field(w, "Anno"), year)
        press(w, "Carica")
        wait_for(f"the accruals of {year}", lambda: any(total in t for t in labels(w)),
                 timeout=10)
        grid = [text_of(x) for x in cells(w)]
        got = [grid[i:i + 11] for i in range(11, len(grid), 11)]
        c.expect(got == rows, f"the accruals of {year}: {got}")
        h.shot("Progressivi ferie, tredicesima e TFR", f"Progressivi_{year}")
    h.close(w)


def reprint_after_change(h, c):
    """A change of the relationship from February 2027 (level BS, 25 weekly hours) leaves the
    payslips paid before it as they were: December 2026 archived again reads as it did on
    15/12/2026 (its holidays 10 hours, not 12.5), but for the date of printing."""
    w = h.open("Variazioni del rapporto di lavoro", "Anagrafiche", "Variazioni rapporto")
    set_text(field(w, "Decorrenza"), "01/02/2027")
    choose(field(w, "Tipo variazione"), "Variazione orario")
    set_text(field(w, "Livello"), "BS")
    set_text(field(w, "Ore sett."), "25")
    press(w, "Registra variazione")
    h.ui.answer("Variazione registrata e rapporto aggiornato.", "OK")
    h.shot("Variazioni del rapporto di lavoro", "Variazione_2027_02")
    h.close(w)
    terms = [(r["LIVELLO"], Decimal(r["ORE_SETTIMANALI"]))
             for r in h.read("SELECT * FROM RAPPORTI_LAVORO")]
    c.expect(terms == [("BS", Decimal(25))], f"the relationship after the change: {terms}")
    text = payslip_pdf(h, 12, 2026, "Dicembre", again=True, keep="Cedolino_2026_12_ristampa")
    c.expect(text == h.december.replace("15/12/2026", "08/01/2027"),
             f"December 2026 printed again after the change: {text[:3000]!r}")
    c.expect_in(text, ["Livello B - CCNL dal", "Festivita non lavorata 10,00 7,01 70,10",
                       "818,22 40,42 119,38 777,80"], "December's payslip printed again")


def recompute_after_change(h, c):
    """January 2027, paid and archived before the change from 01/02/2027, computed again after it:
    priced by the terms in force in January (level B, 20 hours, 7.01), its figures are those saved,
    so the form says nothing of the saved payslip and "Salva bozza" asks nothing (a box about the
    saved payslip would stop the walk); archived again, it reads as it did."""
    shown, _ = payslip(h, c, 1, 2027, "Gennaio", "ATTENZIONE: tabella contributiva non trovata",
                       picture="Cedolino_2027_01_ricalcolato")
    c.expect("Lordo: 551,45 EUR" in shown and "Netto provvisorio: 551,45 EUR" in shown,
             f"January 2027 computed again: {shown}")
    saved = [(r["RAPPORTO_LIVELLO"], Decimal(r["RAPPORTO_ORE_SETTIMANALI"]), Decimal(r["LORDO"]))
             for r in h.read("SELECT * FROM CEDOLINI WHERE ANNO=2027 AND MESE=1")]
    c.expect(saved == [("B", Decimal(20), Decimal("551.45"))],
             f"January 2027 saved again: {saved}")
    text = payslip_pdf(h, 1, 2027, "Gennaio", again=True, keep="Cedolino_2027_01_ricalcolato")
    c.expect_in(text, ["Gennaio 2027", "Livello B - CCNL dal", "Ore ordinarie 72,00 7,01 504,72",
                       "Festivita non lavorata 6,6667 7,01 46,73", "551,45 0,00 0,00 551,45"],
                "January 2027's payslip computed again after the change")


def amount(text):
    return Decimal(text.replace(".", "").replace(",", "."))


def settlement_pdf(h):
    """The settlement statement saved as PDF where the save dialog proposes it (beside the
    termination letter); its text."""
    w = h.open("Stampe FastReport - modelli FR3", "Elaborazioni", "Stampe FastReport")
    press(w, "Liquidazione PDF")
    # The save dialog opens on the proposed file's name: Return accepts it.
    wait_for("the save dialog", lambda: any(
        role(n) == "text" and text_of(n).startswith("Liquidazione_")
        for win in h.ui.windows() if showing(win) for n in walk(win)))
    keys("Return")
    told = h.ui.answer("PDF creato:", "OK")
    h.close(w)
    path = told[told.index("PDF creato:") + len("PDF creato:"):].strip()
    shutil.copyfile(path, os.path.join(h.shots, "Liquidazione_2027_02.pdf"))
    return pdf_text(path)


def mid_month_termination(h, c):
    """The relationship ends on Wednesday 17/02/2027 with notice. The settlement is saved before
    February has a payslip, so it is worked out on January's accruals; February's attendance
    then stops at the termination, and its payslip, saved after, brings the settlement up to
    date with the month's own accruals. The final payslip pays every residue out (none left),
    and its settlement lines are the statement's amounts."""
    w = h.open("Cessazione e liquidazione rapporto", "Elaborazioni", "Cessazione e liquidazione")
    set_text(field(w, "Data cessazione"), "17/02/2027")
    choose(field(w, "Motivo"), "Licenziamento con preavviso")
    press(w, "Calcola")
    wait_for("the settlement", lambda: "TOTALE COMPETENZE DI CESSAZIONE" in
             [text_of(x) for x in cells(w)])
    shown = [text_of(x) for x in cells(w)]
    before = dict(zip(shown[2::2], shown[3::2]))
    # With no payslip of February yet, the residues are January's (see january()).
    c.expect(("Ferie residue: 8,67 giorni" in before, "Permessi residui: 2,67 ore" in before,
              before.get("Tredicesima residua"), before.get("TFR maturato"))
             == (True, True, "45,95", "197,64"),
             f"the settlement on January's accruals: {before}")
    h.shot("Cessazione e liquidazione rapporto", "Cessazione_2027_02")
    press(w, "Salva cessazione")
    h.ui.answer("Salvare la cessazione del rapporto di", "Sì")
    h.ui.answer("Cessazione e liquidazione salvate.", "OK")
    h.close(w)

    w = h.open("Presenze mensili", "Elaborazioni", "Presenze mensili")
    choose(field(w, "Mese"), "Febbraio")
    set_text(field(w, "Anno"), "2027")
    press(w, "Genera mese")
    h.ui.maybe_answer("", "Sì")
    wait_for("February 2027's ordinary hours", lambda: any(t.startswith("Ord ") for t in labels(w)))
    h.shot("Presenze mensili", "Presenze_2027_02")
    press(w, "Salva presenze")
    h.ui.answer("Presenze mensili salvate.", "OK")
    h.close(w)
    after_end = [r["DATA_PRESENZA"] for r in attendance_rows(h, 2, 2027)
                 if int(r["DATA_PRESENZA"][:2]) > 17 and Decimal(r["ORE_ORDINARIE"]) > 0]
    c.expect(not after_end, f"hours after the termination: {after_end}")

    w = calculate(h, "Febbraio", 2027)
    h.ui.answer("ATTENZIONE: tabella contributiva non trovata", "OK")
    wait_for("the calculation", lambda: any(t.startswith("Lordo: ") for t in labels(w)))
    h.shot("Calcolo cedolino domestico", "Cedolino_2027_02")
    press(w, "Salva bozza")
    h.ui.answer("Cedolino salvato/aggiornato.", "OK")
    told = h.ui.answer("Liquidazione ricalcolata con i cedolini salvati:", "OK")
    h.close(w)

    payslip = payslip_pdf(h, 2, 2027, "Febbraio", keep="Cedolino_2027_02")
    statement = settlement_pdf(h)
    # The settlement follows the payslip saved after it: the message names the total it had and
    # the one the statement now prints.
    total = re.search(r"TOTALE LIQUIDAZIONE (\S+)", statement)
    c.expect(total and f"totale competenze di cessazione {total[1]} EUR (prima "
             f"{before.get('TOTALE COMPETENZE DI CESSAZIONE')} EUR)." in told,
             f"the settlement worked out again: {told!r}; statement {statement!r}")
    c.expect_in(statement, ["Assunzione Cessazione", "01/10/2026 17/02/2027",
                            "Motivo della cessazione: Licenziamento con preavviso"],
                "the settlement statement")
    # February worked up to the termination: Mondays 1, 8, 15 and Wednesdays 3, 10, 17 of 8
    # hours, Fridays 5 and 12 of 4: 56 hours.
    c.expect_in(payslip, ["CEDOLINO DI CESSAZIONE - LAVORATORE DOMESTICO", "Febbraio 2027",
                          "Ore ordinarie 56,00"], "the final payslip")
    # Nothing is left to accrue: holidays, permits, 13th month and TFR are all paid out.
    residues = re.findall(r"Residu[eio] (\S+)", payslip)
    c.expect(len(residues) == 4 and set(residues) == {"0,00"},
             f"the final payslip's residues: {residues}; {payslip!r}")
    # Each settlement line of the payslip is the statement's amount, and their sum its total.
    pairs = [(r"Liquidazione ferie residue 1,00 (\S+) \1", r"Ferie residue \S+ gg (\S+)"),
             (r"Liquidazione permessi residui 1,00 (\S+) \1", r"Permessi residui \S+ ore (\S+)"),
             (r"Tredicesima residua cessazione 1,00 (\S+) \1", r"Tredicesima residua (\S+)"),
             (r"Indennita sostitutiva preavviso \((\d+) gg\) 1,00 (\S+) \2",
              r"Indennità sostitutiva del preavviso (\d+) giorni (\S+)"),
             (r"TFR da liquidare 1,00 (\S+) \1", r"TFR da liquidare (\S+)")]
    paid = Decimal(0)
    for on_payslip, on_statement in pairs:
        a, b = re.search(on_payslip, payslip), re.search(on_statement, statement)
        c.expect(a and b and a.groups()[:2] == b.groups(),
                 f"{on_payslip!r} on the payslip {a and a.groups()} and the statement "
                 f"{b and b.groups()}")
        paid += amount(a[a.lastindex]) if a else 0
    c.expect(total and paid == amount(total[1]),
             f"the payslip's settlement lines add up to {paid}, the statement's total is "
             f"{total and total[1]}")
    # The 13th month and the TFR accrued up to the end are what the settlement pays.
    accrued = sorted(amount(x) for x in re.findall(r"Progressivo (\S+)", payslip))
    owed = [re.search(r"Tredicesima residua (\S+)", statement),
            re.search(r"TFR maturato (\S+)", statement)]
    c.expect(all(owed) and accrued == sorted(amount(x[1]) for x in owed),
             f"the payslip's progressives {accrued}, the statement's {owed}")
    # The statement's last payslip is this one: its gross, and the net that adds the
    # settlement (no contributions in 2027).
    gross = re.search(r"Ultimo cedolino Lordo (\S+) Contributi (\S+) Netto (\S+)", statement)
    c.expect(gross and re.search(rf"{re.escape(gross[1])} {re.escape(gross[2])} \S+ "
                                 rf"{re.escape(gross[3])}", payslip)
             and amount(gross[3]) == amount(gross[1]) - amount(gross[2]) + paid,
             f"the statement's last payslip {gross and gross.groups()} against {payslip!r}")

def arguments():
    parser = argparse.ArgumentParser()
    for name in ("--program", "--reports", "--reader", "--work", "--artifacts"):
        parser.add_argument(name, required=True)
    return parser.parse_args()


def main():
    args = arguments()
    c = Checks()
    h = Turn(args)
    steps = [("@2026-12-15 10:00:00", [year_2026]),
             ("@2027-01-08 10:00:00", [quarter, deadlines_open, pay_quarter, deadlines_done,
                                       january, certification, severance_fund, accruals,
                                       reprint_after_change, recompute_after_change,
                                       mid_month_termination])]
    try:
        for clock, phase in steps:
            h.start_on(clock)
            for step in phase:
                began = time.monotonic()
                step(h, c)
                print(f"{step.__name__}: {time.monotonic() - began:.1f} s", flush=True)
            status = h.quit()
            c.expect(status == 0, f'"Esci" ended the program with status {status}')
    except Exception:
        screenshot.save_screen(os.path.join(args.artifacts, "failure.png"))
        h.process.kill()
        raise
    c.expect(not h.blank, f"windows drawn blank on the X server: {h.blank}")
    if c.failed:
        print("turn of the year: FAILED:\n" + "\n".join(c.failed), file=sys.stderr)
        sys.exit(1)
    print("turn of the year: passed")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, DriverError) as error:
        print(f"turn of the year: FAILED: {error}", file=sys.stderr)
        sys.exit(1)
