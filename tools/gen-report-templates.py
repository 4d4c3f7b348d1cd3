#!/usr/bin/env python3
"""Writes the report templates shipped with the program (app/Reports/*.fr3).

Each template declares exactly the variables its document is filled with, in the order the
program sets them, and lays the document out on A4 (printable width 718 units of 1/96 inch).
Repetitive rows (item rows, months, days, deadline lines) are written by loops here; run
`tools/gen-report-templates.py` after changing a layout and commit the templates it writes.
"""
import os
from xml.sax.saxutils import escape, quoteattr

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "Reports")
WIDTH = 718
FILL_A, FILL_B, FILL_C = "#BED3E8", "#DBE7F3", "#C8D9EA"


def memo(left, top, width, height, text, size=9, bold=False, frame=False, fill=None,
         halign=None, valign=None, font=None, stretch=False, wrap=None, italic=False, shrink=False):
    attrs = [("left", left), ("top", top), ("width", width), ("height", height)]
    if font: attrs.append(("font", font))
    if size != 10: attrs.append(("size", size))
    if bold: attrs.append(("bold", "true"))
    if italic: attrs.append(("italic", "true"))
    if fill: attrs.append(("fill", fill))
    if frame: attrs.append(("frame", "true"))
    if halign: attrs.append(("halign", halign))
    if valign or frame: attrs.append(("valign", valign or "center"))
    if wrap is False: attrs.append(("wrap", "false"))
    if stretch: attrs.append(("stretch", "true"))
    if shrink: attrs.append(("shrink", "true"))
    a = " ".join("%s=%s" % (k, quoteattr(fmt(v))) for k, v in attrs)
    body = escape(text).replace("\r\n", "&#13;&#10;").replace("\n", "&#10;")
    return "      <memo %s>%s</memo>" % (a, body)


def fmt(v):
    if isinstance(v, float):
        return ("%.3f" % v).rstrip("0").rstrip(".")
    return str(v)


def band(kind, height, memos):
    return "    <band kind=\"%s\" height=\"%s\">\n%s\n    </band>" % (kind, fmt(height), "\n".join(memos))


def write(file_name, name, variables, bands, unprinted=()):
    """`unprinted` are variables the document is filled with that the layout prints only through
    a composed line (a person's "C.F. ..." line, say), never on their own."""
    assert len(set(variables)) == len(variables), file_name
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<report name=%s>" % quoteattr(name)]
    lines += ["  <variable name=\"%s\"/>" % v for v in variables]
    lines.append('  <page paper="9" orientation="portrait" margins="10">')
    lines += bands
    lines += ["  </page>", "</report>", ""]
    text = "\n".join(lines)
    for v in variables:
        assert ("[%s]" % v in text) != (v in unprinted), "%s: %s printed or not as declared" % (file_name, v)
    with open(os.path.join(OUT, file_name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def table(top, columns, rows, height, size=8, header_fill=FILL_B):
    """A framed table: columns is [(title, width, halign)], rows a list of cell texts."""
    memos, y = [], top
    x = 0
    for title, width, _ in columns:
        memos.append(memo(x, y, width, height, title, size, bold=True, frame=True, fill=header_fill))
        x += width
    y += height
    for row in rows:
        x = 0
        bold = row[0].startswith("!")
        for (title, width, align), text in zip(columns, row):
            memos.append(memo(x, y, width, height, text.lstrip("!"), size, bold=bold, frame=True,
                              halign=align, fill=FILL_C if bold else None))
            x += width
        y += height
    return memos, y


def parties(top, employer, worker, label_e="DATORE DI LAVORO", label_w="LAVORATORE", shrink_names=False):
    """Two boxes side by side; employer and worker are lists of lines (first bold, shrinking to fit
    when asked)."""
    memos = []
    half = (WIDTH - 10) / 2
    for x, label, rows in ((0, label_e, employer), (half + 10, label_w, worker)):
        memos.append(memo(x, top, half, 17, label, 9, bold=True, frame=True, fill=FILL_B))
        y = top + 17
        for i, row in enumerate(rows):
            h = 28 if i == len(rows) - 1 else 15
            memos.append(memo(x, y, half, h, row, 8, bold=(i == 0), frame=True,
                              valign="top" if h > 15 else None, shrink=shrink_names and i == 0))
            y += h
    return memos, y


def parties_composed(top, employer, employer_details, worker, worker_details, shrink_names=False):
    """Two boxes side by side, each the party's bold name over one block of details that grows
    with its lines; the taller block moves down what follows."""
    memos = []
    half = (WIDTH - 10) / 2
    for x, label, name, details in ((0, "DATORE DI LAVORO", employer, employer_details),
                                    (half + 10, "LAVORATORE", worker, worker_details)):
        memos.append(memo(x, top, half, 17, label, 9, bold=True, frame=True, fill=FILL_B))
        memos.append(memo(x, top + 17, half, 15, name, 8, bold=True, frame=True, shrink=shrink_names))
        memos.append(memo(x, top + 32, half, 15, details, 8, frame=True, valign="top", stretch=True))
    return memos, top + 47


def signatures(top, left_text, right_text):
    half = (WIDTH - 40) / 2
    return [memo(0, top, half, 17, left_text, 9), memo(half + 40, top, half, 17, right_text, 9)]


def paragraph(top, text, size=10, bold=False, height=None):
    return memo(0, top, WIDTH, height or 18, text, size, bold=bold, stretch=True)


# The parties' bare tax codes, which the documents print as "C.F. ..." lines.
TAX_CODES = ("CF_DATORE", "CF_LAVORATORE")


# ------------------------------------------------------------------------------- payslip
def cedolino():
    items = ["MV_%s%d" % (k, n) for n in range(1, 11) for k in ("DESC", "QTA", "BASE", "COMP", "TRATT")]
    variables = (["DATORE", "CF_DATORE", "TESTO_CF_DATORE", "IND_DATORE", "LAVORATORE", "CF_LAVORATORE",
                  "TESTO_CF_LAVORATORE", "IND_LAVORATORE", "DATI_DATORE", "DATI_LAVORATORE",
                  "DATI_PAGAMENTO", "LIVELLO", "TESTO_LIVELLO", "COMP_TITOLO", "COMP_MINIMO",
                  "COMP_INDCCNL", "COMP_SUPER", "COMP_ALTRI", "COMP_TOTALE", "TITOLO_DOCUMENTO",
                  "PERIODO", "NUMERO", "DATA_ELAB"]
                 + ["ORE_%s" % k for k in ("ORD", "S25", "S40", "S50", "FEST")]
                 + ["BASE_%s" % k for k in ("ORD", "S25", "S40", "S50", "FEST")]
                 + ["IMP_%s" % k for k in ("ORD", "S25", "S40", "S50", "FEST")]
                 + items
                 + ["LORDO", "INPS_LAV", "INPS_DAT", "NETTO", "FERIE_MAT", "FERIE_GOD", "PERM_MAT",
                    "PERM_GOD", "RATEO_13", "PAGATA_13", "RATEO_TFR", "FERIE_RES", "PERM_RES",
                    "TRED_PROG", "TFR_PROG", "TRED_RES", "TFR_RES"]
                 + ["CAUS_%02d" % d for d in range(1, 32)] + ["ORE_%02d" % d for d in range(1, 32)])
    bands = []
    m = [memo(0, 0, 500, 24, "[TITOLO_DOCUMENTO]", 11, bold=True, frame=True, fill=FILL_A),
         memo(500, 0, 218, 24, "[PERIODO]", 11, bold=True, frame=True, fill=FILL_A, halign="center"),
         memo(0, 24, WIDTH, 15, "Cedolino n. [NUMERO] - elaborato il [DATA_ELAB]", 8)]
    p, y = parties_composed(42, "[DATORE]", "[DATI_DATORE]", "[LAVORATORE]", "[DATI_LAVORATORE]",
                            shrink_names=True)
    bands.append(band("title", y + 4, m + p))
    bands.append(band("body", 34, [
        memo(0, 0, 200, 32, "[TESTO_LIVELLO]", 9, bold=True, frame=True),
        memo(200, 0, 518, 32, "[DATI_PAGAMENTO]", 8, frame=True, valign="top", stretch=True)]))
    cols = [("Minimo", "COMP_MINIMO"), ("Indennità CCNL", "COMP_INDCCNL"),
            ("Superminimo", "COMP_SUPER"), ("Altre indennità", "COMP_ALTRI"), ("Totale", "COMP_TOTALE")]
    w = WIDTH / 5
    m = [memo(0, 0, WIDTH, 16, "[COMP_TITOLO]", 8, bold=True, frame=True, fill=FILL_B)]
    for i, (title, var) in enumerate(cols):
        m.append(memo(i * w, 16, w, 15, title, 8, frame=True, halign="center"))
        m.append(memo(i * w, 31, w, 15, "[%s]" % var, 8, frame=True, halign="right", bold=(var == "COMP_TOTALE")))
    bands.append(band("body", 50, m))
    hours = [("Ore ordinarie", "ORD"), ("Straordinario 25%", "S25"), ("Straordinario 40%", "S40"),
             ("Straordinario 50%", "S50"), ("Ore festive", "FEST")]
    m, y = table(0, [("Ore del mese", 298, None), ("Ore", 140, "right"), ("Paga base", 140, "right"),
                     ("Importo", 140, "right")],
                 [[t, "[ORE_%s]" % k, "[BASE_%s]" % k, "[IMP_%s]" % k] for t, k in hours], 15)
    bands.append(band("body", y + 4, m))
    m, y = table(0, [("Voci del cedolino", 318, None), ("Quantità", 100, "right"), ("Base", 100, "right"),
                     ("Competenze", 100, "right"), ("Trattenute", 100, "right")],
                 [["[MV_%s%d]" % (k, n) for k in ("DESC", "QTA", "BASE", "COMP", "TRATT")]
                  for n in range(1, 11)], 15)
    bands.append(band("body", y + 4, m))
    totals = [("Lordo", "LORDO"), ("Contributi INPS lavoratore", "INPS_LAV"),
              ("Contributi INPS datore", "INPS_DAT"), ("NETTO DA PAGARE", "NETTO")]
    w = WIDTH / 4
    m = []
    for i, (title, var) in enumerate(totals):
        m.append(memo(i * w, 0, w, 15, title, 8, bold=True, frame=True, fill=FILL_B, halign="center"))
        m.append(memo(i * w, 15, w, 18, "[%s]" % var, 10 if var == "NETTO" else 9, bold=(var == "NETTO"),
                      frame=True, halign="right", fill=FILL_C if var == "NETTO" else None))
    bands.append(band("body", 37, m))
    groups = [("Ferie (giorni)", [("Maturate", "FERIE_MAT"), ("Godute", "FERIE_GOD"), ("Residue", "FERIE_RES")]),
              ("Permessi (ore)", [("Maturati", "PERM_MAT"), ("Goduti", "PERM_GOD"), ("Residui", "PERM_RES")]),
              ("Tredicesima", [("Rateo mese", "RATEO_13"), ("Pagata", "PAGATA_13"),
                               ("Progressivo", "TRED_PROG"), ("Residuo", "TRED_RES")]),
              ("TFR", [("Rateo mese", "RATEO_TFR"), ("Progressivo", "TFR_PROG"), ("Residuo", "TFR_RES")])]
    w = WIDTH / 4
    m = []
    for i, (title, rows) in enumerate(groups):
        m.append(memo(i * w, 0, w, 15, title, 8, bold=True, frame=True, fill=FILL_B))
        for j, (label, var) in enumerate(rows):
            m.append(memo(i * w, 15 + j * 14, w * 0.5, 14, label, 7, frame=True))
            m.append(memo(i * w + w * 0.5, 15 + j * 14, w * 0.5, 14, "[%s]" % var, 7, frame=True, halign="right"))
    bands.append(band("body", 15 + 4 * 14 + 4, m))
    m = [memo(0, 0, WIDTH, 15, "Presenze del mese (causale e ore)", 8, bold=True, frame=True, fill=FILL_B)]
    w = WIDTH / 16
    for block, days in enumerate((range(1, 17), range(17, 32))):
        top = 15 + block * 42
        for i, d in enumerate(days):
            m.append(memo(i * w, top, w, 14, "%02d" % d, 7, bold=True, frame=True, fill=FILL_B, halign="center"))
            m.append(memo(i * w, top + 14, w, 14, "[CAUS_%02d]" % d, 7, frame=True, halign="center"))
            m.append(memo(i * w, top + 28, w, 14, "[ORE_%02d]" % d, 7, frame=True, halign="center"))
    bands.append(band("body", 15 + 84 + 6, m))
    bands.append(band("summary", 40, signatures(20, "Firma del datore di lavoro ____________________",
                                                "Firma del lavoratore per ricevuta ____________________")))
    write("CedolinoDomestico.fr3", "Cedolino paga - lavoro domestico", variables, bands,
          TAX_CODES + ("LIVELLO", "TESTO_CF_DATORE", "IND_DATORE", "TESTO_CF_LAVORATORE", "IND_LAVORATORE"))


# ---------------------------------------------------------------------------- settlement
def liquidazione():
    variables = ["DATORE", "CF_DATORE", "TESTO_CF_DATORE", "IND_DATORE", "LAVORATORE", "CF_LAVORATORE",
                 "TESTO_CF_LAVORATORE", "IND_LAVORATORE", "NASCITA_LAVORATORE", "DATA_ASSUNZIONE", "LIVELLO", "CONVIVENZA", "ORE_SETT",
                 "DATA_CESS", "MOTIVO", "FERIE_RES", "IMP_FERIE", "PERMESSI_RES", "IMP_PERMESSI",
                 "RES_13", "TFR_MAT", "TFR_RIV", "ANTICIPI", "TFR_LIQ", "GIORNI_PREAVVISO", "PREAVVISO",
                 "ALTRE_COMP", "TRATT", "IMPORTO_TRATT", "TOTALE", "ULTIMO_LORDO", "ULTIMI_CONTRIBUTI",
                 "ULTIMO_NETTO", "DATA_ELAB", "FRASE_MOTIVO", "DATI_DATORE", "DATI_LAVORATORE"]
    m = [memo(0, 0, WIDTH, 26, "PROSPETTO DI LIQUIDAZIONE DI FINE RAPPORTO - LAVORO DOMESTICO", 12,
              bold=True, frame=True, fill=FILL_A, halign="center")]
    # Each party's details are one composed block of the lines filled in, so a missing birth date,
    # address or tax code leaves no empty framed row.
    p, y = parties_composed(34, "[DATORE]", "[DATI_DATORE]", "[LAVORATORE]", "[DATI_LAVORATORE]")
    bands = [band("title", y + 8, m + p)]
    w = WIDTH / 5
    data = [("Assunzione", "DATA_ASSUNZIONE"), ("Cessazione", "DATA_CESS"), ("Livello", "LIVELLO"),
            ("Convivenza", "CONVIVENZA"), ("Ore settimanali", "ORE_SETT")]
    m = []
    for i, (label, var) in enumerate(data):
        m.append(memo(i * w, 0, w, 15, label, 8, bold=True, frame=True, fill=FILL_B, halign="center"))
        m.append(memo(i * w, 15, w, 17, "[%s]" % var, 9, frame=True, halign="center"))
    # The reason's line is composed, so a settlement saved without a reason prints no label.
    m.append(memo(0, 32, WIDTH, 19, "[FRASE_MOTIVO]", 9, frame=True, stretch=True))
    bands.append(band("body", 59, m))
    rows = [["Ferie residue", "[FERIE_RES] gg", "[IMP_FERIE]"],
            ["Permessi residui", "[PERMESSI_RES] ore", "[IMP_PERMESSI]"],
            ["Tredicesima residua", "", "[RES_13]"],
            ["TFR maturato", "[TFR_MAT]", ""],
            ["Rivalutazione TFR", "[TFR_RIV]", ""],
            ["Anticipi TFR già corrisposti", "[ANTICIPI]", ""],
            ["TFR da liquidare", "", "[TFR_LIQ]"],
            ["Indennità sostitutiva del preavviso", "[GIORNI_PREAVVISO] giorni", "[PREAVVISO]"],
            ["Altre competenze", "", "[ALTRE_COMP]"],
            ["Trattenute", "", "[IMPORTO_TRATT]"],
            ["!TOTALE LIQUIDAZIONE", "!", "![TOTALE]"]]
    # The amounts column holds only what makes the total, deductions with their minus, so it adds
    # up to the total as printed; the fund's derivation shows in the detail column.
    m, y = table(0, [("Voce", 398, None), ("Dettaglio", 140, "right"), ("Importo", 180, "right")], rows, 17, 9)
    bands.append(band("body", y + 10, m))
    w = WIDTH / 3
    m = [memo(0, 0, WIDTH, 16, "Ultimo cedolino", 9, bold=True, frame=True, fill=FILL_B)]
    for i, (label, var) in enumerate((("Lordo", "ULTIMO_LORDO"), ("Contributi", "ULTIMI_CONTRIBUTI"),
                                      ("Netto", "ULTIMO_NETTO"))):
        m.append(memo(i * w, 16, w * 0.45, 17, label, 9, frame=True))
        m.append(memo(i * w + w * 0.45, 16, w * 0.55, 17, "[%s]" % var, 9, frame=True, halign="right"))
    bands.append(band("body", 43, m))
    bands.append(band("summary", 80, [memo(0, 0, WIDTH, 17, "Elaborato il [DATA_ELAB]", 9)]
                      + signatures(50, "Il datore di lavoro ____________________",
                                   "Il lavoratore per quietanza ____________________")))
    write("LiquidazioneDomestico.fr3", "Liquidazione di fine rapporto", variables, bands,
          TAX_CODES + ("TRATT", "MOTIVO", "TESTO_CF_DATORE", "IND_DATORE", "TESTO_CF_LAVORATORE",
                       "NASCITA_LAVORATORE", "IND_LAVORATORE"))


# The parties of the letters: name, then tax code, address, postal code, town, province,
# telephone and e-mail, of the employer and then of the worker. The letters print the name and the
# street as they are and the rest through composed lines.
LETTER_PARTIES = [party + suffix for party in ("DATORE", "LAVORATORE")
                  for suffix in ("", "_CF", "_INDIRIZZO", "_CAP", "_COMUNE", "_PROVINCIA", "_TELEFONO", "_EMAIL")]
LETTER_UNPRINTED = [party + suffix for party in ("DATORE", "LAVORATORE")
                    for suffix in ("_CF", "_CAP", "_COMUNE", "_PROVINCIA", "_TELEFONO", "_EMAIL")]


def letter_lines(place):
    """The composed lines of the parties: the "C.F." line, `place` ("_LOCALITA" or "_RESIDENZA")
    and the contacts."""
    return [party + suffix for party in ("DATORE", "LAVORATORE") for suffix in ("_TESTO_CF", place, "_CONTATTI")]


def lettera_cessazione():
    variables = (LETTER_PARTIES + ["DATA_ASSUNZIONE", "DATA_CESSAZIONE", "MOTIVO", "LIVELLO", "MANSIONE",
                                   "ORE_SETT", "CONVIVENZA", "PREAVVISO", "COMUNE", "DATA_STAMPA"]
                 + letter_lines("_LOCALITA") + ["LUOGO_DATA", "TERMINI_RAPPORTO", "FRASE_MOTIVO"])
    unprinted = LETTER_UNPRINTED + ["DATA_ASSUNZIONE", "MOTIVO", "LIVELLO", "MANSIONE", "COMUNE", "DATA_STAMPA"]
    bands = [band("title", 220, [
        memo(0, 0, 400, 19, "[DATORE]", 10, bold=True),
        memo(0, 19, 400, 17, "[DATORE_TESTO_CF]", 9),
        memo(0, 36, 400, 17, "[DATORE_INDIRIZZO]", 9, stretch=True),
        memo(0, 53, 400, 17, "[DATORE_LOCALITA]", 9),
        memo(0, 70, 400, 17, "[DATORE_CONTATTI]", 9),
        memo(380, 110, 338, 17, "Spett.le", 9),
        memo(380, 127, 338, 19, "[LAVORATORE]", 10, bold=True),
        memo(380, 146, 338, 17, "[LAVORATORE_TESTO_CF]", 9),
        memo(380, 163, 338, 17, "[LAVORATORE_INDIRIZZO]", 9, stretch=True),
        memo(380, 180, 338, 17, "[LAVORATORE_LOCALITA]", 9),
        memo(380, 197, 338, 17, "[LAVORATORE_CONTATTI]", 9)])]
    body = [
        ("[LUOGO_DATA]", False),
        ("Oggetto: cessazione del rapporto di lavoro domestico", True),
        ("Con la presente si comunica la cessazione del rapporto di lavoro domestico in essere con "
         "Lei[TERMINI_RAPPORTO], per [ORE_SETT] ore settimanali, convivenza: [CONVIVENZA].", False),
        ("Il rapporto cessa in data [DATA_CESSAZIONE].", False),
        ("[FRASE_MOTIVO]", False),
        ("Preavviso: [PREAVVISO].", False),
        ("Le competenze di fine rapporto (ferie e permessi residui, tredicesima residua e trattamento di "
         "fine rapporto) Le saranno liquidate come da prospetto di liquidazione consegnato a parte.", False),
        ("Distinti saluti.", False)]
    m, y = [], 0
    for text, bold in body:
        m.append(paragraph(y, text, 10, bold))
        y += 30
    bands.append(band("body", y, m))
    bands.append(band("summary", 90, signatures(30, "Il datore di lavoro ____________________",
                                                "Per ricevuta, il lavoratore ____________________")))
    write("LetteraCessazione.fr3", "Lettera di cessazione del rapporto", variables, bands, unprinted)


def variazione():
    variables = (LETTER_PARTIES + ["COMUNE", "DATA_DECORRENZA", "TIPO_VARIAZIONE",
                 "LIVELLO", "MANSIONE", "ORE", "GIORNI", "PAGA_ORARIA", "PAGA_MENSILE", "SUPERMINIMO",
                 "ALTRE_INDENNITA", "CONVIVENZA", "DURATA", "DATA_TERMINE", "NOTE", "TESTO_NOTE", "DATA_STAMPA"]
                 + letter_lines("_RESIDENZA") + ["LUOGO_DATA", "TESTO_DURATA"])
    unprinted = LETTER_UNPRINTED + ["DATORE_INDIRIZZO", "LAVORATORE_INDIRIZZO", "COMUNE", "DATA_STAMPA", "NOTE",
                                    "DURATA", "DATA_TERMINE"]
    p, y = parties(0, ["[DATORE]", "[DATORE_TESTO_CF]", "[DATORE_CONTATTI]", "[DATORE_RESIDENZA]"],
                   ["[LAVORATORE]", "[LAVORATORE_TESTO_CF]", "[LAVORATORE_CONTATTI]", "[LAVORATORE_RESIDENZA]"])
    bands = [band("title", y + 10, p)]
    m = [paragraph(0, "[LUOGO_DATA]"),
         paragraph(30, "Oggetto: variazione del rapporto di lavoro domestico - [TIPO_VARIAZIONE]", 10, True),
         paragraph(60, "Con la presente si comunica che, con decorrenza dal [DATA_DECORRENZA], il rapporto di "
                       "lavoro domestico in essere prosegue alle condizioni seguenti:")]
    bands.append(band("body", 90, m))
    rows = [["Livello", "[LIVELLO]"], ["Mansione / qualifica", "[MANSIONE]"], ["Ore settimanali", "[ORE]"],
            ["Giorni settimanali", "[GIORNI]"], ["Paga oraria", "[PAGA_ORARIA]"],
            ["Paga mensile", "[PAGA_MENSILE]"], ["Superminimo", "[SUPERMINIMO]"],
            ["Altre indennità", "[ALTRE_INDENNITA]"], ["Convivenza", "[CONVIVENZA]"],
            ["Durata", "[TESTO_DURATA]"]]
    m, y = table(0, [("Condizione", 260, None), ("Nuovo valore", 458, None)], rows, 17, 9)
    bands.append(band("body", y + 10, m))
    bands.append(band("body", 40, [memo(0, 0, WIDTH, 30, "[TESTO_NOTE]", 9, valign="top", stretch=True)]))
    bands.append(band("body", 40, [paragraph(0, "Restano invariate tutte le altre condizioni del rapporto di "
                                              "lavoro. Si prega di restituire copia della presente firmata per "
                                              "accettazione.")]))
    bands.append(band("summary", 70, signatures(30, "Il datore di lavoro ____________________",
                                                "Il lavoratore per accettazione ____________________")))
    write("VariazioneRapporto.fr3", "Variazione del rapporto di lavoro", variables, bands, unprinted)


def contributi():
    rows = ["MESE", "ORE", "QL", "QD", "TOT"]
    variables = (["ANNO", "TRIMESTRE", "DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "TESTO_CF_DATORE",
                  "TESTO_CF_LAVORATORE", "IND_DATORE",
                  "IND_LAVORATORE", "LIVELLO", "TESTO_LIVELLO"]
                 + ["%s%d" % (k, r) for r in (1, 2, 3) for k in rows]
                 + ["ORE_TOT", "QL_TOT", "QD_TOT", "TOTALE", "SCADENZA", "STATO_PAGAMENTO", "DATA_STAMPA"])
    m = [memo(0, 0, WIDTH, 26, "PROSPETTO CONTRIBUTI INPS - LAVORO DOMESTICO", 12, bold=True, frame=True,
              fill=FILL_A, halign="center"),
         memo(0, 26, WIDTH, 20, "Anno [ANNO] - Trimestre [TRIMESTRE]", 10, bold=True, halign="center")]
    p, y = parties(50, ["[DATORE]", "[TESTO_CF_DATORE]", "[IND_DATORE]"],
                   ["[LAVORATORE]", "[TESTO_CF_LAVORATORE]", "[TESTO_LIVELLO]", "[IND_LAVORATORE]"])
    bands = [band("title", y + 10, m + p)]
    t, y = table(0, [("Mese", 198, None), ("Ore contributive", 130, "right"), ("Quota lavoratore", 130, "right"),
                     ("Quota datore", 130, "right"), ("Totale", 130, "right")],
                 [["[%s%d]" % (k, r) for k in rows] for r in (1, 2, 3)]
                 + [["!TOTALE TRIMESTRE", "![ORE_TOT]", "![QL_TOT]", "![QD_TOT]", "![TOTALE]"]], 18, 9)
    bands.append(band("body", y + 10, t))
    bands.append(band("body", 60, [
        memo(0, 0, 300, 18, "Scadenza del versamento: [SCADENZA]", 10, bold=True),
        memo(0, 20, WIDTH, 18, "Stato del pagamento: [STATO_PAGAMENTO]", 10),
        memo(0, 40, WIDTH, 16, "Stampato il [DATA_STAMPA]", 8)]))
    write("ContributiTrimestrali.fr3", "Contributi INPS trimestrali", variables, bands, TAX_CODES + ("LIVELLO",))


ASSUNZIONE_VARIABLES = ["DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "IND_DATORE", "IND_LAVORATORE",
                        "COMUNE", "DATA_ASSUNZIONE", "DURATA", "DURATA_DETTAGLIO", "LIVELLO", "LIV_DESC",
                        "CONVIVENZA", "ORE_SETT", "GIORNI_SETT", "RETRIBUZIONE", "SUPERMINIMO",
                        "ALTRE_INDENNITA", "MANSIONE", "PERIODO_PROVA", "FRASE_TERMINE",
                        "CONDIZIONI_PARTICOLARI", "ORARIO_DETTAGLIO", "DATA_STAMPA", "PARTE_DATORE",
                        "PARTE_LAVORATORE", "LUOGO_DATA", "INQUADRAMENTO"]
# Printed through the parties' lines, the place and date and the level's line.
ASSUNZIONE_UNPRINTED = ["DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "IND_DATORE", "IND_LAVORATORE",
                        "COMUNE", "LIVELLO", "LIV_DESC"]
SIGNATURE = "Il datore di lavoro ______________________________        Il lavoratore ______________________________"
FOOTER = band("footer", 18, [memo(0, 2, 500, 15, "Stampato il [DATA_STAMPA]", 7),
                             memo(518, 2, 200, 15, "Pagina [#PAGE] di [#PAGES]", 7, halign="right")])


def flow(paragraphs, kind="body"):
    """One band per paragraph, so that a page breaks between paragraphs."""
    out = []
    for text, bold, size in paragraphs:
        out.append(band(kind, 24 if size >= 12 else 20, [paragraph(0, text, size, bold, 22 if size >= 12 else 18)]))
    return out


def lettera_assunzione():
    paragraphs = [
        ("LETTERA DI ASSUNZIONE - LAVORO DOMESTICO", True, 14),
        ("[LUOGO_DATA]", False, 10),
        ("Datore di lavoro: [PARTE_DATORE].", False, 10),
        ("Lavoratore: [PARTE_LAVORATORE].", False, 10),
        ("Oggetto: assunzione con rapporto di lavoro domestico [DURATA].", True, 10),
        ("Con la presente Le comunichiamo l'assunzione a decorrere dal [DATA_ASSUNZIONE] con mansione/qualifica "
         "[MANSIONE], inquadramento al livello [INQUADRAMENTO], in regime [CONVIVENZA].", False, 10),
        ("Il rapporto è instaurato [DURATA_DETTAGLIO].[FRASE_TERMINE] Periodo di prova: [PERIODO_PROVA].",
         False, 10),
        ("L'orario contrattuale è stabilito in [ORE_SETT] ore settimanali distribuite su [GIORNI_SETT] giorni, "
         "secondo l'orario concordato e registrato nel rapporto di lavoro.", False, 10),
        ("Distribuzione giornaliera:\r\n[ORARIO_DETTAGLIO]", False, 10),
        ("La retribuzione pattuita è pari a [RETRIBUZIONE]. Restano dovuti gli ulteriori istituti economici e "
         "normativi previsti dal CCNL applicabile, nonché gli eventuali importi aggiuntivi concordati.", False, 10),
        ("Superminimo concordato: [SUPERMINIMO]. Altre indennità: [ALTRE_INDENNITA].", False, 10),
        ("Condizioni particolari: [CONDIZIONI_PARTICOLARI]", False, 10),
        ("Il rapporto è disciplinato dal CCNL sulla disciplina del rapporto di lavoro domestico vigente e dalle "
         "disposizioni di legge applicabili. Il periodo di prova, i riposi, le ferie, le festività, la "
         "tredicesima, il TFR e il preavviso sono regolati secondo il CCNL e la normativa vigente.", False, 10),
        ("Per accettazione delle condizioni sopra indicate.", False, 10)]
    bands = flow(paragraphs)
    bands.append(band("summary", 60, [memo(0, 30, WIDTH, 18, SIGNATURE, 9)]))
    bands.append(FOOTER)
    write("LetteraAssunzione.fr3", "Lettera di assunzione", ASSUNZIONE_VARIABLES, bands, ASSUNZIONE_UNPRINTED)


def contratto_assunzione():
    clauses = [
        ("1. Decorrenza e durata", "Il rapporto decorre dal [DATA_ASSUNZIONE] ed è instaurato "
                                   "[DURATA_DETTAGLIO].[FRASE_TERMINE]"),
        ("2. Inquadramento e mansioni", "Il lavoratore è inquadrato al livello [INQUADRAMENTO] con "
                                        "mansione/qualifica: [MANSIONE]."),
        ("3. Convivenza e luogo di lavoro", "Il rapporto è [CONVIVENZA]. La prestazione è resa presso l'abitazione "
                                            "del datore di lavoro, salvo diverso accordo compatibile con la natura "
                                            "del rapporto."),
        ("4. Orario di lavoro", "L'orario è di [ORE_SETT] ore settimanali su [GIORNI_SETT] giorni. La distribuzione "
                                "giornaliera è quella risultante dall'orario settimanale concordato:\r\n"
                                "[ORARIO_DETTAGLIO]"),
        ("5. Retribuzione", "La retribuzione pattuita è di [RETRIBUZIONE]. Superminimo: [SUPERMINIMO]. Altre "
                            "indennità: [ALTRE_INDENNITA]. Gli importi non potranno essere inferiori ai minimi "
                            "previsti dal CCNL applicabile."),
        ("6. Periodo di prova", "Periodo di prova: [PERIODO_PROVA], nel rispetto dei limiti previsti dal CCNL vigente."),
        ("7. Riposi, ferie e festività", "Riposo giornaliero e settimanale, ferie, festività e permessi sono "
                                         "riconosciuti secondo il CCNL e la normativa vigente."),
        ("8. Mensilità aggiuntiva e TFR", "Spettano la tredicesima mensilità e il trattamento di fine rapporto "
                                          "secondo le regole previste dal CCNL e dalla legge."),
        ("9. Contributi e comunicazioni", "Il datore provvederà agli adempimenti previdenziali e alle comunicazioni "
                                          "obbligatorie previste per il rapporto di lavoro domestico."),
        ("10. Condizioni particolari", "[CONDIZIONI_PARTICOLARI]"),
        ("11. Rinvio", "Per quanto non espressamente previsto dal presente contratto si rinvia al CCNL sulla "
                       "disciplina del rapporto di lavoro domestico vigente e alle disposizioni di legge applicabili.")]
    bands = flow([("CONTRATTO INDIVIDUALE DI LAVORO DOMESTICO", True, 14),
                  ("Tra [PARTE_DATORE], di seguito “datore di lavoro”,", False, 10),
                  ("e [PARTE_LAVORATORE], di seguito “lavoratore”, "
                   "si conviene quanto segue.", False, 10)])
    for heading, text in clauses:
        bands.append(band("body", 42, [memo(0, 2, WIDTH, 18, heading, 10, bold=True),
                                       memo(0, 20, WIDTH, 18, text, 10, stretch=True)]))
    bands += flow([("Letto, confermato e sottoscritto.", False, 10), ("[LUOGO_DATA]", False, 10)])
    bands.append(band("summary", 60, [memo(0, 30, WIDTH, 18, SIGNATURE, 9)]))
    bands.append(FOOTER)
    write("ContrattoAssunzione.fr3", "Contratto individuale di lavoro domestico",
          [v for v in ASSUNZIONE_VARIABLES if v != "DURATA"], bands, ASSUNZIONE_UNPRINTED)


MESI = ["Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto", "Settembre",
        "Ottobre", "Novembre", "Dicembre"]


def scheda_annuale():
    variables = (["ANNO", "DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "TESTO_CF_DATORE",
                  "TESTO_CF_LAVORATORE", "IND_DATORE", "IND_LAVORATORE",
                  "ASSUNZIONE", "CESSAZIONE", "LIVELLO", "MANSIONE", "STATO"]
                 + ["M%d_%s" % (m, k) for m in range(1, 13) for k in ("LORDO", "NETTO", "CLAV", "CDAT")]
                 + ["TOT_LORDO", "TOT_NETTO", "TREDICESIMA", "TFR", "CONTR_LAV", "CONTR_DAT", "FERIE_MAT",
                    "FERIE_GOD", "FERIE_RES", "PERM_MAT", "PERM_GOD", "PERM_RES", "DATA_STAMPA"])
    m = [memo(0, 0, WIDTH, 26, "SCHEDA ANNUALE DEL LAVORATORE - ANNO [ANNO]", 12, bold=True, frame=True,
              fill=FILL_A, halign="center")]
    p, y = parties(34, ["[DATORE]", "[TESTO_CF_DATORE]", "[IND_DATORE]"],
                   ["[LAVORATORE]", "[TESTO_CF_LAVORATORE]", "[IND_LAVORATORE]"])
    bands = [band("title", y + 8, m + p)]
    w = WIDTH / 5
    m = []
    for i, (label, var) in enumerate((("Assunzione", "ASSUNZIONE"), ("Cessazione", "CESSAZIONE"),
                                      ("Livello", "LIVELLO"), ("Mansione", "MANSIONE"), ("Stato", "STATO"))):
        m.append(memo(i * w, 0, w, 15, label, 8, bold=True, frame=True, fill=FILL_B, halign="center"))
        # A job title is free text: it prints smaller rather than lose its end.
        m.append(memo(i * w, 15, w, 17, "[%s]" % var, 9, frame=True, halign="center",
                      shrink=var == "MANSIONE"))
    bands.append(band("body", 42, m))
    t, y = table(0, [("Mese", 198, None), ("Lordo", 130, "right"), ("Netto", 130, "right"),
                     ("Contributi lav.", 130, "right"), ("Contributi dat.", 130, "right")],
                 [[MESI[i - 1]] + ["[M%d_%s]" % (i, k) for k in ("LORDO", "NETTO", "CLAV", "CDAT")]
                  for i in range(1, 13)]
                 + [["!TOTALE ANNO", "![TOT_LORDO]", "![TOT_NETTO]", "![CONTR_LAV]", "![CONTR_DAT]"]], 17, 9)
    bands.append(band("body", y + 10, t))
    t, y = table(0, [("Ratei dell'anno", 238, None), ("Maturati", 160, "right"), ("Goduti", 160, "right"),
                     ("Residui", 160, "right")],
                 [["Ferie (giorni)", "[FERIE_MAT]", "[FERIE_GOD]", "[FERIE_RES]"],
                  ["Permessi (ore)", "[PERM_MAT]", "[PERM_GOD]", "[PERM_RES]"],
                  ["Tredicesima maturata", "[TREDICESIMA]", "", ""],
                  ["TFR maturato", "[TFR]", "", ""]], 17, 9)
    bands.append(band("body", y + 10, t))
    bands.append(band("summary", 20, [memo(0, 0, WIDTH, 16, "Stampato il [DATA_STAMPA]", 8)]))
    write("SchedaAnnualeLavoratore.fr3", "Scheda annuale del lavoratore", variables, bands, TAX_CODES)


def riepilogo_inps():
    parts = ["DOVUTO", "PAGATO", "DATA", "STATO", "AVVISO", "RICEVUTA"]
    variables = (["ANNO", "DATORE", "CF_DATORE", "LAVORATORE", "CF_LAVORATORE", "TESTO_CF_DATORE",
                  "TESTO_CF_LAVORATORE", "DATA_STAMPA"]
                 + ["T%d_%s" % (q, k) for q in range(1, 5) for k in parts]
                 + ["TOT_DOVUTO", "TOT_PAGATO", "RESIDUO"])
    m = [memo(0, 0, WIDTH, 26, "RIEPILOGO ANNUALE CONTRIBUTI INPS - ANNO [ANNO]", 12, bold=True, frame=True,
              fill=FILL_A, halign="center")]
    p, y = parties(34, ["[DATORE]", "[TESTO_CF_DATORE]"], ["[LAVORATORE]", "[TESTO_CF_LAVORATORE]"])
    bands = [band("title", y + 10, m + p)]
    t, y = table(0, [("Trimestre", 88, None), ("Dovuto", 100, "right"), ("Pagato", 100, "right"),
                     ("Data pagamento", 100, "center"), ("Stato", 110, "center"), ("Avviso", 110, None),
                     ("Ricevuta", 110, None)],
                 [["%d° trimestre" % q] + ["[T%d_%s]" % (q, k) for k in parts] for q in range(1, 5)], 28, 8)
    bands.append(band("body", y + 10, t))
    w = WIDTH / 3
    m = []
    for i, (label, var) in enumerate((("Totale dovuto", "TOT_DOVUTO"), ("Totale pagato", "TOT_PAGATO"),
                                      ("Residuo", "RESIDUO"))):
        m.append(memo(i * w, 0, w, 16, label, 9, bold=True, frame=True, fill=FILL_B, halign="center"))
        m.append(memo(i * w, 16, w, 18, "[%s]" % var, 10, bold=True, frame=True, fill=FILL_C, halign="right"))
    bands.append(band("body", 44, m))
    bands.append(band("summary", 20, [memo(0, 0, WIDTH, 16, "Stampato il [DATA_STAMPA]", 8)]))
    write("RiepilogoAnnualeINPS.fr3", "Riepilogo annuale contributi INPS", variables, bands, TAX_CODES)


def scadenzario():
    variables = ["ANNO", "DATA_STAMPA", "RAPPORTO", "FILTRO"] + ["RIGA%d" % n for n in range(1, 23)]
    heading = "%-10s  %-20s  %-22s  %-22s  %-9s  %s" % ("Scadenza", "Tipo", "Datore", "Lavoratore", "Stato",
                                                        "Descrizione")
    bands = [band("title", 80, [
        memo(0, 0, WIDTH, 26, "SCADENZARIO - ANNO [ANNO]", 12, bold=True, frame=True, fill=FILL_A, halign="center"),
        memo(0, 30, WIDTH, 16, "Rapporto: [RAPPORTO]", 9, stretch=True),
        memo(0, 46, 400, 16, "[FILTRO]", 9),
        memo(418, 46, 300, 16, "Stampato il [DATA_STAMPA]", 9, halign="right"),
        memo(0, 64, WIDTH, 16, heading, 7, bold=True, font="Liberation Mono", fill=FILL_B, wrap=False)])]
    for n in range(1, 23):
        bands.append(band("body", 14, [memo(0, 0, WIDTH, 14, "[RIGA%d]" % n, 7, font="Liberation Mono",
                                            stretch=True)]))
    write("Scadenzario.fr3", "Scadenzario", variables, bands)


if __name__ == "__main__":
    for make in (cedolino, liquidazione, lettera_cessazione, variazione, contributi, lettera_assunzione,
                 contratto_assunzione, scheda_annuale, riepilogo_inps, scadenzario):
        make()
