// The payslips and their items: what the reading of a month gathers for the calculation, the draft
// save, the manual items of a month, and the relationships the calculation offers. Each function
// runs one statement of IstruzioniCedolini() with its parameters set; a reading answers the opened
// query, positioned on its first row, for the caller to walk.
#pragma once

#include <memory>
#include <string>

#include "app/core/DatiCedolino.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// --- The month's reading (LeggiDatiCedolino) ---
// The payroll parameter `codice` in force on `data`, the newest first.
std::unique_ptr<TOrvQuery> ApriParametroCedolino(const std::string& codice, TDateTime data);
// The active attendance reasons (CODICE, ORE_CONTRIBUTIVE) by ID.
std::unique_ptr<TOrvQuery> ApriCausaliContributive();
// The days (DATA_PRESENZA) with sick hours from `dal` to before `al`, in date order.
std::unique_ptr<TOrvQuery> ApriGiorniMalattia(int idRapporto, TDateTime dal, TDateTime al);
// The days with injury hours up to `al`, in date order.
std::unique_ptr<TOrvQuery> ApriGiorniInfortunio(int idRapporto, TDateTime al);
// The attendance rows from `dal` to `al`, in date order.
std::unique_ptr<TOrvQuery> ApriPresenzeCedolino(int idRapporto, TDateTime dal, TDateTime al);
// The manual items of the month with every column the calculation reads, in their order.
std::unique_ptr<TOrvQuery> ApriVociManualiCalcolo(int idRapporto, int anno, int mese);
// RESIDUO: what January to November accrued of the thirteenth and did not pay (NULL when none).
std::unique_ptr<TOrvQuery> ApriResiduoTredicesima(int idRapporto, int anno);
// The year's contribution bands, by ID.
std::unique_ptr<TOrvQuery> ApriFasceContributive(int anno);
// The relationship's settlements, the newest first.
std::unique_ptr<TOrvQuery> ApriLiquidazioneCedolino(int idRapporto);
// The collective agreement's row in force on `data` for the level, table and kind of pay.
std::unique_ptr<TOrvQuery> ApriRigaCCNL(const std::string& livello, const std::string& tipo,
                                        const std::string& tipoRetribuzione, TDateTime data);
// The relationship's terms the calculation reads.
std::unique_ptr<TOrvQuery> ApriRapportoCedolino(int idRapporto);
// TOT: the weekly schedule's hours.
std::unique_ptr<TOrvQuery> ApriOreOrario(int idRapporto);
// The relationship's own allowance (INDENNITA_CCNL).
std::unique_ptr<TOrvQuery> ApriIndennitaRapporto(int idRapporto);

// --- The draft save (SalvaCedolino) ---
// The newest payslip's ID of the month, none when the month has none.
std::unique_ptr<TOrvQuery> ApriUltimoCedolino(int idRapporto, int anno, int mese);
// Writes the figures on payslip `idCedolino` as a draft computed today.
void AggiornaCedolino(int idCedolino, const TFigureCedolino& figure);
// Adds the month's payslip with the figures as a draft computed today.
void InserisciCedolino(int idRapporto, int anno, int mese, const TFigureCedolino& figure);
// Deletes the month's payslips other than `tenuto`.
void EliminaAltriCedolini(int idRapporto, int anno, int mese, int tenuto);
// Writes the collective agreement's figures of a payslip; a `decorrenza` of 0 is written NULL.
void ImpostaCCNLCedolino(int idCedolino, Currency minimo, Currency indennita, TDateTime decorrenza,
                         const std::string& tipoTabella);
// Writes the terms a payslip was priced under (its relationship's level, pay and weekly hours as read,
// the public holidays it paid), which its print reads in place of the relationship's current ones.
void ImpostaTerminiCedolino(int idCedolino, const TFigureCedolino& figure);
// Ties the month's manual items to the payslip.
void CollegaVociManuali(int idCedolino, int idRapporto, int anno, int mese);
// Deletes the settlement items a save wrote on the payslip (codes "LIQ_..."; the user's stay).
void EliminaVociLiquidazione(int idCedolino);
// Adds one settlement item to the payslip.
void InserisciVoceLiquidazione(int idCedolino, int idRapporto, int anno, int mese, int ordine,
                               const std::string& codice, const std::string& descrizione,
                               Currency base, Currency importo, const std::string& tipo);

// --- The manual items' form ---
// The item types a user may add (ID, CODICE, DESCRIZIONE), by order and description.
std::unique_ptr<TOrvQuery> ApriTipiVoceManuali();
// The type's ALIQUOTA.
std::unique_ptr<TOrvQuery> ApriAliquotaTipoVoce(int idTipo);
// The month's manual items as the form lists them.
std::unique_ptr<TOrvQuery> ApriVociManuali(int idRapporto, int anno, int mese);
// The type's columns a new item copies.
std::unique_ptr<TOrvQuery> ApriTipoVoce(int idTipo);
// Adds a manual item to the month; the type's columns come from `tipo` (ApriTipoVoce).
void InserisciVoceManuale(int idRapporto, int anno, int mese, const TOrvQuery& tipo, double quantita,
                          Currency base, double aliquota, Currency importo);
// Deletes a manual item (never a computed one).
void EliminaVoceManuale(int idVoce);

// --- The documents ---
// The newest payslip's ANNO, MESE and NETTO.
std::unique_ptr<TOrvQuery> ApriUltimoNetto(int idRapporto);
// The year's months that have payslips, each with the highest value of its payslips' columns, by
// month: for the dossier's accruals (FM, FG, PM, PG, R13, RTFR, CLAV, CDAT), for the year's sheet
// (those and LORDO, NETTO), for the accruals' form (FERIE_MATURATE, FERIE_GODUTE,
// PERMESSI_MATURATI, PERMESSI_GODUTI, RATEO_TREDICESIMA, TREDICESIMA_PAGATA, RATEO_TFR).
enum class TMesiAnno { Fascicolo, Scheda, Ratei };
std::unique_ptr<TOrvQuery> ApriMesiAnno(TMesiAnno mesi, int idRapporto, int anno);
// The month's newest payslip's DATA_ELABORAZIONE, LORDO, CONTRIBUTI_LAVORATORE,
// CONTRIBUTI_DATORE, NETTO and LIQUIDAZIONE_CESSAZIONE.
std::unique_ptr<TOrvQuery> ApriCedolinoSalvato(int idRapporto, int anno, int mese);
// The months (ANNO, MESE) after `anno`/`mese` with a saved payslip, by date.
std::unique_ptr<TOrvQuery> ApriMesiDopo(int idRapporto, int anno, int mese);
// The months (ANNO, MESE) whose payslip carries settlement lines (LIQUIDAZIONE_CESSAZIONE not 0).
std::unique_ptr<TOrvQuery> ApriMesiConLiquidazione(int idRapporto);
// The month's newest payslip's LORDO, TREDICESIMA_PAGATA, CONTRIBUTI_LAVORATORE, CONTRIBUTI_DATORE.
std::unique_ptr<TOrvQuery> ApriCifreCertificazione(int idRapporto, int anno, int mese);
// The month's payslips with their relationship, employer and worker, the newest first: C.* and
// LIVELLO, DC, DN, DCF, DI, DCAP, DCOM, DPR, LC, LN, LCF, LI, LCAP, LCOM, LPR, LIBAN, MPAG,
// PAGA_ORARIA, PAGA_MENSILE (the columns the payslip shares with the relationship are the
// payslip's).
std::unique_ptr<TOrvQuery> ApriCedolinoStampa(int idRapporto, int anno, int mese);
// Over the payslips up to the month: FR and PR the holidays and permits left, T13 and T13P the
// thirteenth accrued and paid, T13A the thirteenth accrued in the month's year, TTFR the
// severance accrued.
std::unique_ptr<TOrvQuery> ApriProgressiviStampa(int idRapporto, int anno, int mese);
// The manual items and the settlement's lines ("LIQ_...") stored with payslip `idCedolino`
// (DESCRIZIONE, QUANTITA, BASE, IMPORTO, TIPO), in their order.
std::unique_ptr<TOrvQuery> ApriVociStampa(int idCedolino);

}  // namespace orv
