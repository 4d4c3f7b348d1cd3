/*
 * Checks the text naming a document's missing items and the box that shows it. The fixture starts
 * from a complete relationship, and the tests take items away with SQL updates, then compare the
 * text asked for a payslip with the one asked for an INPS document. Dialogs are recorded by the
 * scripted service, so a test can also prove that no box appeared.
 */
#include "app/outputs/DatiMancanti.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/DateTime.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// The two line breaks close the last item's line and leave a blank one before the sentence.
constexpr const char* kFine =
    "\n\nIl documento viene prodotto comunque: completare i dati nelle anagrafiche.";

// Bianchi Paolo employs D'Amico Anna Maria; both codici fiscali and the INPS code are stored
// until a case takes one away.
class DatiMancantiTest : public ::testing::Test {
protected:
  DatiMancantiTest() {
    Programma.Execute("INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE) VALUES "
                      "('Bianchi','Paolo','BNCPLA60A01H501K')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME,CODICEFISCALE) VALUES "
                      "('D''Amico','Anna Maria','DMCNMR80A41F839X')");
    // The two people must be inserted first: MAX(ID) picks up the rows just added.
    Programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,CODICE_RAPPORTO_INPS) "
                      "VALUES (" + Programma.Value("SELECT MAX(ID) FROM DATORI") + "," +
                      Programma.Value("SELECT MAX(ID) FROM DOMESTICI") + ",'1234567890')");
    Id = std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 7, 6)};
  testing::TScriptedDialogs Dialoghi;
  int Id = 0;
};

TEST_F(DatiMancantiTest, EachMissingItemIsNamedOnALineOfItsOwn) {
  const std::string datore = "\n- codice fiscale del datore di lavoro (Bianchi Paolo)";
  const std::string lavoratore = "\n- codice fiscale del lavoratore (D'Amico Anna Maria)";
  const std::string inps = "\n- codice rapporto INPS";
  // The updates pile up on one relationship, so the order of the cases matters: the worker's code
  // removed in the third is still missing in the fourth and fifth, and the last one restores only
  // the INPS code.
  const struct {
    const char* Aggiornamento;
    std::string Cedolino;  // what the payslip lacks
    std::string INPS;      // what an INPS document lacks
  } casi[] = {
      {"UPDATE DATORI SET CODICEFISCALE='BNCPLA60A01H501K'", "", ""},
      {"UPDATE RAPPORTI_LAVORO SET CODICE_RAPPORTO_INPS='  '", "", inps},
      {"UPDATE DOMESTICI SET CODICEFISCALE=NULL", lavoratore, lavoratore + inps},
      {"UPDATE DATORI SET CODICEFISCALE=''", datore + lavoratore, datore + lavoratore + inps},
      {"UPDATE RAPPORTI_LAVORO SET CODICE_RAPPORTO_INPS='1234567890'", datore + lavoratore,
       datore + lavoratore},
  };
  for (const auto& c : casi) {
    Programma.Execute(c.Aggiornamento);
    // With no items the whole text is empty, without heading or closing sentence.
    const auto atteso = [](const std::string& voci) {
      return voci.empty() ? voci : "Dati mancanti nel documento:" + voci + kFine;
    };
    EXPECT_EQ(DatiMancanti(Id, TDatiRichiesti::CodiciFiscali), atteso(c.Cedolino))
        << c.Aggiornamento;
    EXPECT_EQ(DatiMancanti(Id, TDatiRichiesti::CodiciFiscaliECodiceINPS), atteso(c.INPS))
        << c.Aggiornamento;
  }
  // Id is the highest relationship stored, so Id + 1 has no row.
  EXPECT_EQ(DatiMancanti(Id + 1, TDatiRichiesti::CodiciFiscaliECodiceINPS), "");
}

TEST_F(DatiMancantiTest, TheWarningIsABoxWithOKAloneAndOnlyWhenSomethingIsMissing) {
  AvvisaDatiMancanti(Id, TDatiRichiesti::CodiciFiscaliECodiceINPS);
  EXPECT_TRUE(Dialoghi.Records().empty());
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET CODICE_RAPPORTO_INPS=NULL");
  // The INPS code is now missing, but a payslip does not ask for it, so there is still no box.
  AvvisaDatiMancanti(Id, TDatiRichiesti::CodiciFiscali);
  EXPECT_TRUE(Dialoghi.Records().empty());
  AvvisaDatiMancanti(Id, TDatiRichiesti::CodiciFiscaliECodiceINPS);
  // This check is fatal because the lines below read the first record, which must exist.
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Kind, "MessageDlg");
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Attenzione");
  EXPECT_EQ(Dialoghi.Records()[0].Buttons, std::vector<TMsgDlgBtn>{mbOK});
  EXPECT_EQ(Dialoghi.Records()[0].Text,
            std::string("Dati mancanti nel documento:\n- codice rapporto INPS") + kFine);
}

}  // namespace
}  // namespace orv
