// Relationships and their attendance written into a test program's database: an employer, a
// worker and a relationship from a TRapportoCedolino, its weekly schedule, a month of attendance
// generated and saved by the attendance form's own logic, and PRESENZE rows from TPresenza values.
// For the payslip's tests, which then read them back through the program's own queries.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/core/DM.h"
#include "app/core/DatiCedolino.h"
#include "app/core/PresenzeLogica.h"
#include "platform/data/Field.h"

namespace orv::testing {

// A relationship following the CCNL table as the registries save it: CUAF, not fixed term,
// thirteenth month in December, no superminimum or allowances.
inline TRapportoCedolino RapportoCCNL(const char* tipoRetribuzione, const char* livello,
                                      bool convivente, double oreSettimanali,
                                      TDateTime assunzione) {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = tipoRetribuzione;
  r.LIVELLO = livello;
  r.CONVIVENTE = convivente;
  r.ORE_SETTIMANALI = oreSettimanali;
  r.DATA_ASSUNZIONE = assunzione;
  r.CUAF = true;
  r.MODALITA_13 = "DICEMBRE";
  r.USA_TABELLA_CCNL = true;
  return r;
}

// An hourly relationship off the CCNL table, at its own pay, otherwise as RapportoCCNL.
inline TRapportoCedolino RapportoOrario(const char* livello, double oreSettimanali,
                                        double pagaOraria, TDateTime assunzione) {
  TRapportoCedolino r = RapportoCCNL("ORARIA", livello, false, oreSettimanali, assunzione);
  r.USA_TABELLA_CCNL = false;
  r.PAGA_ORARIA = Currency::FromDouble(pagaOraria);
  return r;
}

// The highest ID of a table: the row inserted last.
inline int UltimoID(const std::string& tabella) {
  const auto q = CreaQuery("SELECT MAX(ID) AS ID FROM " + tabella);
  q->Open();
  return q->FieldByName("ID")->AsInteger();
}

// Inserts an employer and a worker with these surnames and the relationship between them, active
// (ATTIVO True); answers the relationship's ID. Optional terms that are absent stay NULL.
inline int InserisciRapporto(const TRapportoCedolino& r, const std::string& cognomeDomestico,
                             const std::string& nomeDomestico,
                             const std::string& cognomeDatore) {
  const auto datore = CreaQuery("INSERT INTO DATORI (COGNOME, NOME) VALUES (:C, 'Anna')");
  datore->ParamByName("C").SetAsString(cognomeDatore);
  datore->ExecSQL();
  const auto domestico = CreaQuery("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES (:C, :N)");
  domestico->ParamByName("C").SetAsString(cognomeDomestico);
  domestico->ParamByName("N").SetAsString(nomeDomestico);
  domestico->ExecSQL();

  const auto q = CreaQuery(
      "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,TIPO_RETRIBUZIONE,PAGA_ORARIA,PAGA_MENSILE,"
      "SUPERMINIMO,ALTRE_INDENNITA,ORE_SETTIMANALI,TEMPO_DETERMINATO,CUAF,DATA_ASSUNZIONE,"
      "DATA_CESSAZIONE,MODALITA_13,LIVELLO,CONVIVENTE,USA_TABELLA_CCNL,ATTIVO) VALUES "
      "(:DAT,:DOM,:TR,:PO,:PM,:SUP,:ALT,:OS,"
      ":TD,:CU,:DA,:DC,:M13,:LIV,:CONV,:CCNL,True)");
  q->ParamByName("DAT").SetAsInteger(UltimoID("DATORI"));
  q->ParamByName("DOM").SetAsInteger(UltimoID("DOMESTICI"));
  q->ParamByName("TR").SetAsString(r.TIPO_RETRIBUZIONE);
  q->ParamByName("PO").SetAsCurrency(r.PAGA_ORARIA);
  q->ParamByName("PM").SetAsCurrency(r.PAGA_MENSILE);
  q->ParamByName("SUP").SetAsCurrency(r.SUPERMINIMO);
  q->ParamByName("ALT").SetAsCurrency(r.ALTRE_INDENNITA);
  q->ParamByName("OS").SetAsFloat(r.ORE_SETTIMANALI);
  q->ParamByName("TD").SetAsBoolean(r.TEMPO_DETERMINATO);
  const auto nulla = [&](const char* nome, TFieldType tipo) {
    TParam& p = q->ParamByName(nome);
    p.SetDataType(tipo);
    p.Clear();
    p.SetBound(true);
  };
  if (r.CUAF) q->ParamByName("CU").SetAsBoolean(*r.CUAF); else nulla("CU", ftBoolean);
  if (r.DATA_ASSUNZIONE) q->ParamByName("DA").SetAsDate(*r.DATA_ASSUNZIONE); else nulla("DA", ftDate);
  if (r.DATA_CESSAZIONE) q->ParamByName("DC").SetAsDate(*r.DATA_CESSAZIONE); else nulla("DC", ftDate);
  if (r.MODALITA_13) q->ParamByName("M13").SetAsString(*r.MODALITA_13); else nulla("M13", ftString);
  q->ParamByName("LIV").SetAsString(r.LIVELLO);
  q->ParamByName("CONV").SetAsBoolean(r.CONVIVENTE);
  if (r.USA_TABELLA_CCNL) q->ParamByName("CCNL").SetAsBoolean(*r.USA_TABELLA_CCNL);
  else nulla("CCNL", ftBoolean);
  q->ExecSQL();
  return UltimoID("RAPPORTI_LAVORO");
}

// The relationship's weekly schedule: `orario` holds the hours of Monday (index 0) to Sunday.
inline void InserisciOrario(int idRapporto, const std::array<double, 7>& orario) {
  for (int giorno = 1; giorno <= 7; ++giorno) {
    const double ore = orario[static_cast<size_t>(giorno - 1)];
    const auto q = CreaQuery(
        "INSERT INTO ORARIO_SETTIMANALE (IDRAPPORTO,GIORNO,ORE,LAVORATIVO,RIPOSO) "
        "VALUES (:ID,:G,:O,:L,:R)");
    q->ParamByName("ID").SetAsInteger(idRapporto);
    q->ParamByName("G").SetAsInteger(giorno);
    q->ParamByName("O").SetAsFloat(ore);
    q->ParamByName("L").SetAsBoolean(ore > 0);
    q->ParamByName("R").SetAsBoolean(ore == 0);
    q->ExecSQL();
  }
}

// The month's attendance as "Genera mese" makes it from the schedule and the holidays, saved as
// "Salva presenze" saves it (its message goes to the dialog service in force).
inline void GeneraPresenze(int idRapporto, int anno, int mese) {
  TPresenzeLogica presenze;
  presenze.GeneraMese({idRapporto, anno, mese});
  presenze.SalvaPresenze();
}

// Writes the days as PRESENZE rows of the relationship with plain INSERT statements, one per day.
inline void InserisciPresenzeSQL(int idRapporto, const std::vector<TPresenza>& presenze) {
  for (const TPresenza& p : presenze) {
    const auto q = CreaQuery(
        "INSERT INTO PRESENZE (IDRAPPORTO,DATA_PRESENZA,CAUSALE,ORE_ORDINARIE,ORE_STRAORD_25,"
        "ORE_STRAORD_40,ORE_STRAORD_50,ORE_LAVORATE_FESTIVO,ORE_LAVORATE_DOMENICA,ORE_FERIE,"
        "ORE_PERMESSO,ORE_MALATTIA,ORE_INFORTUNIO,ORE_MATERNITA,ORE_CONGEDO,ORE_ASSENZA_NR,FESTIVO) "
        "VALUES (:ID,:D,:C,:O,:S25,:S40,:S50,:LF,:LD,:FER,:PER,:MAL,:INF,:MAT,:CNG,:ANR,:F)");
    q->ParamByName("ID").SetAsInteger(idRapporto);
    q->ParamByName("D").SetAsDate(p.DATA_PRESENZA);
    q->ParamByName("C").SetAsString(p.CAUSALE);
    q->ParamByName("O").SetAsFloat(p.ORE_ORDINARIE);
    q->ParamByName("S25").SetAsFloat(p.ORE_STRAORD_25);
    q->ParamByName("S40").SetAsFloat(p.ORE_STRAORD_40);
    q->ParamByName("S50").SetAsFloat(p.ORE_STRAORD_50);
    q->ParamByName("LF").SetAsFloat(p.ORE_LAVORATE_FESTIVO);
    q->ParamByName("LD").SetAsFloat(p.ORE_LAVORATE_DOMENICA);
    q->ParamByName("FER").SetAsFloat(p.ORE_FERIE);
    q->ParamByName("PER").SetAsFloat(p.ORE_PERMESSO);
    q->ParamByName("MAL").SetAsFloat(p.ORE_MALATTIA);
    q->ParamByName("INF").SetAsFloat(p.ORE_INFORTUNIO);
    q->ParamByName("MAT").SetAsFloat(p.ORE_MATERNITA);
    q->ParamByName("CNG").SetAsFloat(p.ORE_CONGEDO);
    q->ParamByName("ANR").SetAsFloat(p.ORE_ASSENZA_NR);
    q->ParamByName("F").SetAsBoolean(p.FESTIVO);
    q->ExecSQL();
  }
}

}  // namespace orv::testing
