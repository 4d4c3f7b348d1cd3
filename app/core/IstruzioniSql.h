// The program's SQL. Every statement the program runs is a TIstruzioneSql declared once, in the
// data-access unit of its table family (app/core/Sql*.h): the forms' logic classes and the
// documents call those units and never write SQL of their own. IstruzioniProgramma() lists every
// statement of every unit, so that the tests can replay the program's queries against the list they
// keep of the expected results and fail when the two part ways.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orv {

class TOrvQuery;

// One statement of the program: its name and its SQL text with named parameters.
struct TIstruzioneSql {
  // "<family>.<statement>", unique in the program (e.g. "Rapporti.Elenco").
  std::string Nome;
  std::string Testo;
};

// The statements of each table family, in the order their unit declares them.
const std::vector<const TIstruzioneSql*>& IstruzioniAnagrafiche();   // employers and workers
const std::vector<const TIstruzioneSql*>& IstruzioniRapporti();      // relationships, changes
const std::vector<const TIstruzioneSql*>& IstruzioniPresenze();      // schedule and attendance
const std::vector<const TIstruzioneSql*>& IstruzioniRiferimenti();   // reference tables
const std::vector<const TIstruzioneSql*>& IstruzioniCedolini();      // payslips and their items
const std::vector<const TIstruzioneSql*>& IstruzioniContributi();    // quarterly contributions
const std::vector<const TIstruzioneSql*>& IstruzioniLiquidazione();  // severance and settlement
const std::vector<const TIstruzioneSql*>& IstruzioniScadenze();      // deadlines

// Every statement of the program: the families above, in that order.
const std::vector<const TIstruzioneSql*>& IstruzioniProgramma();

// A closed query on the program's database with the statement's text (DM().CreaQuery).
std::unique_ptr<TOrvQuery> CreaQuery(const TIstruzioneSql& istruzione);
// The statement's query with its parameter :ID set to `id`, closed.
std::unique_ptr<TOrvQuery> PerID(const TIstruzioneSql& istruzione, int id);
// Opens `query` and answers it.
std::unique_ptr<TOrvQuery> Aperta(std::unique_ptr<TOrvQuery> query);
// Opens `query`, a count that answers one row with its column N, and answers N.
int ContaN(std::unique_ptr<TOrvQuery> query);

}  // namespace orv
