// The calendar tests' world: the scratch program on 06/07/2026 10:00 in Rome's time zone (the
// dates stepped here cross the clock change of 29 March), the employer Bianchi Paolo and the worker
// D'Amico Anna Maria, and verbs that add their relationships, contribution quarters and deadlines
// and read SCADENZE back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/os/DateTime.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv::testing {

// TZ=Europe/Rome for the life of a test.
class TFusoRoma {
public:
  TFusoRoma() {
    if (const char* tz = std::getenv("TZ")) FPrima = tz;
    ::setenv("TZ", "Europe/Rome", 1);
    ::tzset();
  }
  ~TFusoRoma() {
    if (FPrima)
      ::setenv("TZ", FPrima->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  TFusoRoma(const TFusoRoma&) = delete;
  TFusoRoma& operator=(const TFusoRoma&) = delete;

private:
  std::optional<std::string> FPrima;
};

class TScadenzarioDiProva : public ::testing::Test {
protected:
  TScadenzarioDiProva() {
    Programma.Execute("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Bianchi','Paolo')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('D''Amico','Anna Maria')");
    IdDatore = Programma.Value("SELECT MAX(ID) FROM DATORI");
    IdDomestico = Programma.Value("SELECT MAX(ID) FROM DOMESTICI");
  }

  // A relationship of Bianchi and D'Amico with further columns and their SQL values; its ID.
  int Rapporto(const std::string& colonne = "", const std::string& valori = "") {
    Programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO" +
                      (colonne.empty() ? "" : "," + colonne) + ") VALUES (" + IdDatore + "," +
                      IdDomestico + ",'B'" + (valori.empty() ? "" : "," + valori) + ")");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
  }
  // A fixed-term relationship ending on `termine` ('yyyy-mm-dd').
  int TempoDeterminato(const std::string& termine) {
    return Rapporto("TEMPO_DETERMINATO,DATA_TERMINE", "True,'" + termine + "'");
  }
  // A contribution quarter of the relationship, unpaid; its ID.
  int Trimestre(int idRapporto, int anno, int trimestre, const std::string& totale,
                const std::string& scadenza) {
    Programma.Execute(
        "INSERT INTO CONTRIBUTI_TRIMESTRALI (IDRAPPORTO,ANNO,TRIMESTRE,ORE_CONTRIBUTIVE,"
        "QUOTA_LAVORATORE,QUOTA_DATORE,TOTALE,DATA_SCADENZA,PAGATO) VALUES (" +
        std::to_string(idRapporto) + "," + std::to_string(anno) + "," + std::to_string(trimestre) +
        ",260,111.80,330.20," + totale + ",'" + scadenza + "',False)");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM CONTRIBUTI_TRIMESTRALI"));
  }
  // A deadline written directly, as a manual one of the relationship (0 for none).
  void Scadenza(int idRapporto, const std::string& data, const std::string& tipo,
                const std::string& descrizione, bool eseguito = false) {
    Programma.Execute(
        "INSERT INTO SCADENZE (IDRAPPORTO,DATA_SCADENZA,TIPO,DESCRIZIONE,ESEGUITO,DATA_ESECUZIONE,"
        "ORIGINE) VALUES (" +
        std::to_string(idRapporto) + ",'" + data + "','" + tipo + "','" + descrizione + "'," +
        (eseguito ? "True,'2026-07-01'" : "False,NULL") + ",'MANUALE')");
  }

  // A column of the deadline with this origin key.
  std::string Colonna(const std::string& chiave, const std::string& colonna) {
    return Programma.Value("SELECT " + colonna + " FROM SCADENZE WHERE CHIAVE_ORIGINE='" +
                           chiave + "'");
  }

  TFusoRoma Fuso;
  TProgramFixture Programma{EncodeDate(2026, 7, 6) + EncodeTime(10, 0, 0, 0)};
  TScriptedDialogs Dialoghi;
  std::string IdDatore, IdDomestico;
};

}  // namespace orv::testing
