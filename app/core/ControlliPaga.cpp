/*
 * Decides whether a relationship's pay and hours may be stored, talking to the user through
 * message and question dialogs. It stores nothing itself: the caller goes on only when the answer
 * is true. The first refusal or No ends the checks, so a user sees at most one refusal, or up to
 * two questions.
 */
#include "app/core/ControlliPaga.h"

#include "app/core/ColonneRiga.h"
#include "app/core/LetturaCedolino.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/FormatFloat.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

constexpr double kOreMassimeNonConvivente = 40;
constexpr double kOreMassimeConvivente = 54;

}  // namespace

bool VerificaPagaEOre(const TPagaDaVerificare& p) {
  const bool mensile = SameAsciiText(p.TipoRetribuzione, "MENSILE");
  // Only the amount of the pay type counts: monthly pay 0 is refused even when an hourly 8,00 is
  // filled in.
  const Currency paga = mensile ? p.Paga.PagaMese : p.Paga.PagaOra;
  if (p.Paga.Ore == 0) {
    DialogService().ShowMessage("Inserire le ore settimanali.");
    return false;
  }
  if (!p.UsaCCNL && paga == Currency{}) {
    DialogService().ShowMessage(mensile ? "Inserire la paga mensile." : "Inserire la paga oraria.");
    return false;
  }
  if (!p.UsaCCNL) {
    TRapportoCedolino rapporto;
    rapporto.LIVELLO = p.Livello;
    rapporto.CONVIVENTE = p.Convivente;
    rapporto.TIPO_RETRIBUZIONE = p.TipoRetribuzione;
    const auto riga = LeggiRigaCCNL(rapporto, p.Data);
    // Without a row the pay passes unasked. The comparison is strict: against 7,01, a pay of 7,01
    // passes and 7,0095 asks.
    if (riga && paga < riga->MINIMO &&
        !AskDefaultNo(std::string(mensile ? "Paga mensile " : "Paga oraria ") + TestoImporto(paga) +
                      " inferiore al minimo CCNL " + TestoImporto(riga->MINIMO) +
                      " per il livello " + p.Livello + ". Salvare comunque?"))
      return false;
  }
  const double massimo = p.Convivente ? kOreMassimeConvivente : kOreMassimeNonConvivente;
  // The limit itself is allowed: 40 hours return true without a question, while 40,5 ask and the
  // reply becomes the result.
  return p.Paga.Ore <= massimo ||
         AskDefaultNo("Ore settimanali " + FormatFloat("#,##0.##", p.Paga.Ore) +
                      " oltre il massimo CCNL di " + FormatFloat("0", massimo) +
                      (p.Convivente ? " per il lavoratore convivente"
                                    : " per il lavoratore non convivente") +
                      ". Salvare comunque?");
}

}  // namespace orv
