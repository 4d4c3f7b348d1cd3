// The hiring documents' tests' household: "Bianchi" "Paolo" of Roma (RM) employs "D'Amico"
// "Anna Maria" at level B, not live-in, paid 7,01 an hour for 20 hours a week on 3 days, hired on
// 01/01/2026 for an indefinite time, without probation, job or conditions; she works Monday and
// Wednesday 08:00-12:00 and 13:00-17:00 and Friday 08:00-12:00. Other workers of the same employer
// take the same terms with the columns a test changes.
#pragma once

#include <map>
#include <string>

#include "testing/ui/ProgramFixture.h"

namespace orv::testing {

// Columns of RAPPORTI_LAVORO and their SQL values.
using TColonne = std::map<std::string, std::string>;

inline std::string Letterale(const std::string& testo) {
  std::string sql = "'";
  for (const char c : testo) sql += c == '\'' ? std::string("''") : std::string(1, c);
  return sql + "'";
}

// Inserts the worker and her relationship with Bianchi Paolo (made the first time), D'Amico's terms
// with `colonne` in their place; answers the relationship's ID.
inline int InserisciAssunzione(TProgramFixture& programma, const std::string& cognome,
                               const std::string& nome, const TColonne& colonne = {}) {
  if (programma.Count("DATORI") == 0)
    programma.Execute(
        "INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA) VALUES "
        "('Bianchi','Paolo','BNCPLA70A01H501X','Via Appia 10','00100','Roma','RM')");
  programma.Execute(
      "INSERT INTO DOMESTICI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA) VALUES (" +
      Letterale(cognome) + "," + Letterale(nome) +
      ",'DMCNMR80A41H501Y','Via Tuscolana 5','00181','Roma','RM')");
  TColonne termini = {
      {"IDDATORE", programma.Value("SELECT MIN(ID) FROM DATORI")},
      {"IDDOMESTICO", programma.Value("SELECT MAX(ID) FROM DOMESTICI")},
      {"LIVELLO", "'B'"},
      {"CONVIVENTE", "False"},
      {"TIPO_RETRIBUZIONE", "'ORARIA'"},
      {"PAGA_ORARIA", "7.01"},
      {"ORE_SETTIMANALI", "20"},
      {"GIORNI_SETTIMANALI", "3"},
      {"DATA_ASSUNZIONE", "'2026-01-01'"},
      {"TEMPO_DETERMINATO", "False"},
      {"GIORNI_PROVA", "0"},
  };
  for (const auto& [colonna, valore] : colonne) termini[colonna] = valore;
  std::string nomi, valori;
  for (const auto& [colonna, valore] : termini) {
    nomi += (nomi.empty() ? "" : ",") + colonna;
    valori += (valori.empty() ? "" : ",") + valore;
  }
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (" + nomi + ") VALUES (" + valori + ")");
  return std::stoi(programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
}

// One day of the weekly schedule; an empty time is NULL.
inline void InserisciGiorno(TProgramFixture& programma, int idRapporto, int giorno,
                            const std::string& inizio1, const std::string& fine1,
                            const std::string& inizio2, const std::string& fine2, double ore,
                            bool lavorativo = true) {
  auto ora = [](const std::string& t) { return t.empty() ? std::string("NULL") : Letterale(t); };
  programma.Execute(
      "INSERT INTO ORARIO_SETTIMANALE (IDRAPPORTO,GIORNO,ORA_INIZIO_1,ORA_FINE_1,ORA_INIZIO_2,"
      "ORA_FINE_2,ORE,LAVORATIVO,RIPOSO) VALUES (" +
      std::to_string(idRapporto) + "," + std::to_string(giorno) + "," + ora(inizio1) + "," +
      ora(fine1) + "," + ora(inizio2) + "," + ora(fine2) + "," + std::to_string(ore) + "," +
      (lavorativo ? "True,False" : "False,True") + ")");
}

// D'Amico's relationship with her week.
inline int InserisciDAmico(TProgramFixture& programma) {
  const int id = InserisciAssunzione(programma, "D'Amico", "Anna Maria");
  InserisciGiorno(programma, id, 1, "08:00", "12:00", "13:00", "17:00", 8);
  InserisciGiorno(programma, id, 3, "08:00", "12:00", "13:00", "17:00", 8);
  InserisciGiorno(programma, id, 5, "08:00", "12:00", "", "", 4);
  return id;
}

}  // namespace orv::testing
