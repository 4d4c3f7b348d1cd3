/*
 * Ties the names of menu commands to the functions that create their forms, with one call to
 * RegistraFormComando per command. The creators are handed over without being called, so
 * registering builds no form. The names are plain strings that the compiler cannot check: a
 * misspelt one still builds.
 */
#include "app/core/FormNucleo.h"

#include "app/core/ComandiMain.h"
#include "app/core/FrmCalcoloCedolino.h"
#include "app/core/FrmCausaliPresenza.h"
#include "app/core/FrmContributiDomestici.h"
#include "app/core/FrmDatore.h"
#include "app/core/FrmDomestico.h"
#include "app/core/FrmFestivita.h"
#include "app/core/FrmOrarioSettimanale.h"
#include "app/core/FrmPresenze.h"
#include "app/core/FrmRapporto.h"
#include "app/core/FrmRetribuzioniCCNL.h"
#include "app/core/FrmSintesiContrattuale.h"
#include "app/core/FrmVariazioniRapporto.h"
#include "app/core/FrmVociPaga.h"

namespace orv {

// A further form needs its header included above and its own line here, pairing the command's
// exact name with the creator; swapping two creators would compile just as well if their types
// agree.
void RegistraFormNucleo() {
  RegistraFormComando("mnuDatoriClick", CreaFrmDatore);
  RegistraFormComando("mnuLavoratoriClick", CreaFrmDomestico);
  RegistraFormComando("mnuRapportiClick", CreaFrmRapporto);
  RegistraFormComando("mnuVariazioniClick", CreaFrmVariazioniRapporto);
  RegistraFormComando("mnuOrarioClick", CreaFrmOrarioSettimanale);
  RegistraFormComando("mnuVociPagaClick", CreaFrmVociPaga);
  RegistraFormComando("mnuCausaliClick", CreaFrmCausaliPresenza);
  RegistraFormComando("mnuFestivitaClick", CreaFrmFestivita);
  RegistraFormComando("mnuContributiDomesticiClick", CreaFrmContributiDomestici);
  RegistraFormComando("mnuRetribuzioniClick", CreaFrmRetribuzioniCCNL);
  RegistraFormComando("mnuGuidaCCNLClick", CreaFrmSintesiContrattuale);
  RegistraFormComando("mnuPresenzeClick", CreaFrmPresenze);
  RegistraFormComando("mnuCalcoloClick", CreaFrmCalcoloCedolino);
}

}  // namespace orv
