#include "app/core/SqlRapporti.h"

#include "app/core/ElencoRapporti.h"
#include "engine/components/OrvQuery.h"

namespace orv {

namespace {

const std::string kColonneScelta =
    std::string("SELECT R.ID,R.DATA_ASSUNZIONE,D.COGNOME AS DC,D.NOME AS DN,L.COGNOME AS LC,L.NOME AS LN FROM ") +
    kRapportoDatoreLavoratore;

const TIstruzioneSql kScelta{"Rapporti.Scelta", kColonneScelta + " ORDER BY L.COGNOME,L.NOME"};
const TIstruzioneSql kSceltaMesiAperti{
    "Rapporti.SceltaMesiAperti",
    kColonneScelta + " WHERE " + kRapportiConMesiAperti + " ORDER BY L.COGNOME,L.NOME"};
const TIstruzioneSql kSceltaPerLavoratore{
    "Rapporti.SceltaPerLavoratore", kColonneScelta + " ORDER BY L.COGNOME,L.NOME,R.DATA_ASSUNZIONE DESC"};
const TIstruzioneSql kSceltaPiuRecenti{"Rapporti.SceltaPiuRecenti", kColonneScelta + " ORDER BY R.ID DESC"};

}  // namespace

const std::vector<const TIstruzioneSql*>& IstruzioniRapporti() {
  static const std::vector<const TIstruzioneSql*> istruzioni{&kScelta, &kSceltaMesiAperti,
                                                              &kSceltaPerLavoratore, &kSceltaPiuRecenti};
  return istruzioni;
}

const TIstruzioneSql& IstruzioneScelta(TSceltaRapporti scelta) {
  switch (scelta) {
    case TSceltaRapporti::Tutti: return kScelta;
    case TSceltaRapporti::MesiAperti: return kSceltaMesiAperti;
    case TSceltaRapporti::PerLavoratore: return kSceltaPerLavoratore;
    case TSceltaRapporti::PiuRecenti: return kSceltaPiuRecenti;
  }
  return kScelta;
}

void CaricaElenco(TElencoRapporti& elenco, TSceltaRapporti scelta) {
  const auto query = CreaQuery(IstruzioneScelta(scelta));
  elenco.Carica(*query, NomeRapporto);
}

}  // namespace orv
