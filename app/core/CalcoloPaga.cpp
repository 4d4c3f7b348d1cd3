// Pay base and hours: the CCNL minimum, the month's attendance, the base line, overtime, holiday
// and Sunday work, holidays and permits of hourly pay, and the absence deduction of monthly pay.
#include "app/core/CalcoloCedolino.h"

#include <string>

#include "app/core/PrezziCedolino.h"

namespace orv {

// With the CCNL table on, the row's minimum replaces the pay of the pay type; without a valid row
// the relationship's own pay stands.
void TCalcoloCedolino::MinimoCCNL() {
  if (!usaCCNL_ || !dati_.RigaCCNL) return;
  const TRigaCCNL& riga = *dati_.RigaCCNL;
  F_.FMinimoCCNL = riga.MINIMO;
  F_.FIndennitaCCNL = riga.INDENNITA;
  F_.FDecorrenzaCCNL = riga.DECORRENZA;
  F_.FTipoTabellaCCNL = riga.TIPO;
  (mensile_ ? pagaMensile_ : pagaOraria_) = riga.MINIMO;
}

// The month's rows on the days of the relationship. Rows with hours outside it (before the
// hiring, after the termination) are left out and named in a warning: the attendance refuses
// them today, a file written earlier may hold some.
void TCalcoloCedolino::PresenzeDelRapporto() {
  const TRapportoCedolino& rapporto = dati_.Rapporto;
  std::string fuori;
  for (const TPresenza& presenza : dati_.Presenze) {
    const TDateTime giorno = DateOf(presenza.DATA_PRESENZA);
    if (giorno < primoGiorno_ || giorno > ultimoGiorno_) continue;
    if (GiornoNelRapporto(rapporto.DATA_ASSUNZIONE, rapporto.DATA_CESSAZIONE, giorno)) {
      presenze_.push_back(presenza);
    } else if (PresenzaConOre(presenza)) {
      fuori += (fuori.empty() ? "" : ", ") + FormatDateTime("dd/mm/yyyy", giorno);
    }
  }
  if (!fuori.empty()) risultato_.AvvisoPresenze = kPresenzeFuoriRapporto + fuori + ".";
}

void TCalcoloCedolino::Presenze() {
  PresenzeDelRapporto();
  for (const TPresenza& presenza : presenze_) PresenzaDelGiorno(presenza);
  // Hours worked and the hours of holidays bear contributions; overtime never does. Under hourly
  // pay a holiday's hours are its sixth of the weekly hours; under monthly pay the scheduled hours
  // of a holiday not worked, and a Sunday holiday's sixth on top.
  festivita_ =
      FestivitaRetribuite(dati_.Rapporto, dati_.OreOrario, presenze_, dati_.Anno, dati_.Mese);
  F_.FOreFestivita = festivita_.Ore;
  F_.FFestivitaDomenicali = festivita_.Domenicali;
  F_.FOreContributive += F_.FOreOrd + F_.FOreFest + F_.FOreDom +
                         (mensile_ ? oreFestivitaNonLavorate_ + festivita_.OreDomenicali
                                   : festivita_.Ore);
}

void TCalcoloCedolino::PresenzaDelGiorno(const TPresenza& p) {
  const std::string causale = CodiceCausale(p.CAUSALE);
  if (causale == "LDOM") {
    F_.FOreDom += p.ORE_LAVORATE_DOMENICA;
  } else if (causale == "LFES") {
    F_.FOreFest += p.ORE_LAVORATE_FESTIVO;
  } else if (FestivitaNonLavorata(p)) {
    oreFestivitaNonLavorate_ += p.ORE_LAVORATE_FESTIVO;
  } else if (p.FESTIVO) {
    F_.FOreFest += p.ORE_LAVORATE_FESTIVO > 0 ? p.ORE_LAVORATE_FESTIVO : p.ORE_ORDINARIE;
  } else {
    F_.FOreOrd += p.ORE_ORDINARIE;
  }

  F_.FOre25 += p.ORE_STRAORD_25;
  F_.FOre40 += p.ORE_STRAORD_40;
  F_.FOre50 += p.ORE_STRAORD_50;
  oreFerie_ += p.ORE_FERIE;
  orePermesso_ += p.ORE_PERMESSO;

  const double assenze[kTipiAssenza] = {p.ORE_MALATTIA, p.ORE_INFORTUNIO, p.ORE_MATERNITA,
                                        p.ORE_CONGEDO, p.ORE_ASSENZA_NR};
  for (int tipo = 0; tipo < kTipiAssenza; ++tipo) {
    oreAssenza_[tipo] += assenze[tipo];
    if (assenze[tipo] > 0) ++giorniAssenza_[tipo];
  }

  const double oreAssenza = p.ORE_FERIE + p.ORE_PERMESSO + p.ORE_MALATTIA + p.ORE_INFORTUNIO +
                            p.ORE_MATERNITA + p.ORE_CONGEDO + p.ORE_ASSENZA_NR;
  if (oreAssenza <= 0) return;
  for (const TCausaleContributiva& c : dati_.Causali) {
    if (c.CODICE != causale) continue;
    if (c.ORE_CONTRIBUTIVE) F_.FOreContributive += oreAssenza;
    break;
  }
}

// The allowances join the pay of the pay type (hourly amounts under hourly pay); then the base
// line, paid to the cent as every amount (the pay itself may hold four decimals). A partial month
// of monthly pay is paid in full: only the absence deduction reduces it.
void TCalcoloCedolino::Paga() {
  const Currency aggiunte = F_.FIndennitaCCNL + F_.FSuperminimo + F_.FAltre;
  if (mensile_) {
    pagaMensile_ += aggiunte;
    F_.FPagaBase = pagaMensile_;
    const Currency importo = RoundToCents(pagaMensile_);
    AggiungiVoce("BASE", "Retribuzione mensile", 1, pagaMensile_, 0, importo, kVoceCompetenza);
    F_.FLordo += importo;
  } else {
    pagaOraria_ += aggiunte;
    F_.FPagaBase = pagaOraria_;
    const Currency importo = ImportoOre(F_.FOreOrd, pagaOraria_);
    AggiungiVoce("ORD", "Ore ordinarie", F_.FOreOrd, pagaOraria_, 0, importo, kVoceCompetenza);
    F_.FLordo += importo;
  }
}

// The hourly pay from here on: under monthly pay without an hourly pay of its own, the monthly pay
// spread over the month's contractual hours; failing that, the PAGA_ORARIA_CALCOLO parameter.
void TCalcoloCedolino::Straordinari() {
  pagaOraria_ =
      PagaOrariaDelMese(mensile_, F_.FPagaBase, pagaOraria_, oreSettimanali_, dati_.Parametri);

  const TParametriCedolino& parametri = dati_.Parametri;
  const struct {
    const char* codice;
    double ore;
    double aliquota;
  } straordinari[] = {{"STR25", F_.FOre25, parametri.Str25()},
                      {"STR40", F_.FOre40, parametri.Str40()},
                      {"STR50", F_.FOre50, parametri.Str50()}};
  for (const auto& s : straordinari) {
    if (s.ore <= 0 || pagaOraria_ <= Currency{}) continue;
    const Currency importo = ImportoMaggiorato(s.ore, s.aliquota, pagaOraria_);
    AggiungiVoce(s.codice, "Straordinario", s.ore, pagaOraria_, s.aliquota, importo,
                 kVoceCompetenza);
    F_.FLordo += importo;
  }
}

// Holiday and Sunday hours worked are paid whole at (100 + premium) % of the hourly pay.
void TCalcoloCedolino::FestiviEDomenicali() {
  const TParametriCedolino& parametri = dati_.Parametri;
  const struct {
    const char* codice;
    const char* descrizione;
    double ore;
    double maggiorazione;
  } lavori[] = {{"LFES", "Lavoro festivo", F_.FOreFest, parametri.MaggFestivo()},
                {"LDOM", "Lavoro domenicale", F_.FOreDom, parametri.MaggDomenicale()}};
  for (const auto& l : lavori) {
    if (l.ore <= 0 || pagaOraria_ <= Currency{}) continue;
    const Currency importo = ImportoMaggiorato(l.ore, l.maggiorazione, pagaOraria_);
    AggiungiVoce(l.codice, l.descrizione, l.ore, pagaOraria_, l.maggiorazione, importo,
                 kVoceCompetenza);
    F_.FLordo += importo;
  }
}

// The month's public holidays, worked or not: under hourly pay each is paid a sixth of the weekly
// hours at the hourly pay; under monthly pay they are inside the monthly pay, and one that falls
// on a Sunday adds a 26th of it. Without weekly hours the hourly worker's holidays are not paid
// and the monthly worker's have no contribution hours, and the payslip says so.
void TCalcoloCedolino::Festivita() {
  if (festivita_.SenzaOre)
    risultato_.AvvisoFestivita = mensile_ ? kFestivitaSenzaOreContributive : kFestivitaSenzaOre;
  if (mensile_) {
    const Currency importo = ImportoFestivitaDomenicali(festivita_.Domenicali, pagaMensile_);
    if (importo <= Currency{}) return;
    AggiungiVoce("FESDOM", "Festivita coincidente con domenica", festivita_.Domenicali,
                 QuotaFestivitaDomenicale(pagaMensile_), 0, importo, kVoceCompetenza);
    F_.FLordo += importo;
  } else if (festivita_.Ore > 0 && pagaOraria_ > Currency{}) {
    const Currency importo = ImportoOre(festivita_.Ore, pagaOraria_);
    AggiungiVoce("FES", "Festivita non lavorata", festivita_.Ore, pagaOraria_, 0, importo,
                 kVoceCompetenza);
    F_.FLordo += importo;
  }
}

// Under hourly pay, holidays taken and permits are paid at the hourly pay; under monthly pay they
// are inside the monthly pay.
void TCalcoloCedolino::FerieEPermessi() {
  if (mensile_ || pagaOraria_ <= Currency{}) return;
  const struct {
    const char* codice;
    const char* descrizione;
    double ore;
  } assenze[] = {{"FER", "Ferie godute", oreFerie_},
                 {"PER", "Permesso retribuito", orePermesso_}};
  for (const auto& a : assenze) {
    if (a.ore <= 0) continue;
    const Currency importo = ImportoOre(a.ore, pagaOraria_);
    AggiungiVoce(a.codice, a.descrizione, a.ore, pagaOraria_, 0, importo, kVoceCompetenza);
    F_.FLordo += importo;
  }
}

// The monthly reference value and its thirtieth, the daily value, price absences.
void TCalcoloCedolino::ValoriDiRiferimento() {
  valoreMensile_ = mensile_
                       ? pagaMensile_
                       : Currency::FromDouble(pagaOraria_.ToDouble() * oreSettimanali_ * 52 / 12);
  valoreGiornaliero_ = ValoreGiornaliero(valoreMensile_);
}

// Monthly pay loses one daily value per day with any absence; the paid parts of sickness and
// injury come back with their own lines.
void TCalcoloCedolino::StornoAssenze() {
  if (!mensile_) return;
  const double giorni = GiorniConAssenze(presenze_, primoGiorno_, ultimoGiorno_);
  const Currency storno = ImportoOre(giorni, valoreGiornaliero_);
  if (storno <= Currency{}) return;
  AggiungiVoce("ASSDED", "Assenze - storno retribuzione", giorni, valoreGiornaliero_, 0,
               Currency{} - storno, kVoceTrattenuta);
  F_.FLordo -= storno;
}

}  // namespace orv
