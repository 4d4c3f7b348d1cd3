// What the payslip calculation reads and what it gives back, as plain values. A reader fills the
// inputs from the saved rows (a NULL number as 0, a NULL flag as False, a NULL text as empty,
// except where a field is optional: there NULL is "absent" and the calculation's default applies);
// the payslip form, the printed payslip and the settlement read the result.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/VoceCedolino.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// The terms of one employment relationship (RAPPORTI_LAVORO).
struct TRapportoCedolino {
  std::string TIPO_RETRIBUZIONE;  // "MENSILE" in any case is monthly pay; anything else hourly
  Currency PAGA_ORARIA;
  Currency PAGA_MENSILE;
  Currency SUPERMINIMO;
  Currency ALTRE_INDENNITA;
  double ORE_SETTIMANALI = 0;
  bool TEMPO_DETERMINATO = false;
  std::optional<bool> CUAF;                      // absent: True
  std::optional<TDateTime> DATA_ASSUNZIONE;      // dates without time
  std::optional<TDateTime> DATA_CESSAZIONE;
  std::optional<std::string> MODALITA_13;        // absent: "DICEMBRE"
  std::string LIVELLO;
  bool CONVIVENTE = false;
  std::optional<bool> USA_TABELLA_CCNL;          // absent: False
};

// One row of the CCNL minimum-pay table (RETRIBUZIONI_CCNL).
struct TRigaCCNL {
  TDateTime DECORRENZA = 0;
  std::optional<TDateTime> DATA_FINE;
  std::string LIVELLO;
  std::string TIPO;               // "CONVIVENTE" or "NON_CONVIVENTE"
  std::string TIPO_RETRIBUZIONE;  // "MENSILE" or "ORARIA"
  Currency MINIMO;
  Currency INDENNITA;
  bool ATTIVA = false;
};

// The payroll parameters (PARAMETRI_CEDOLINO) in force on the first day of the month; an absent
// one takes its default.
struct TParametriCedolino {
  std::optional<double> STR25;                // default 25 (percent)
  std::optional<double> STR40;                // default 40
  std::optional<double> STR50;                // default 50
  std::optional<double> MAGG_FESTIVO;         // default 60
  std::optional<double> MAGG_DOMENICALE;      // default 60
  std::optional<double> PAGA_ORARIA_CALCOLO;  // default 0 (euro)

  // Each percentage in force, or its default.
  double Str25() const { return STR25.value_or(25); }
  double Str40() const { return STR40.value_or(40); }
  double Str50() const { return STR50.value_or(50); }
  double MaggFestivo() const { return MAGG_FESTIVO.value_or(60); }
  double MaggDomenicale() const { return MAGG_DOMENICALE.value_or(60); }
};

// One day of attendance (PRESENZE).
struct TPresenza {
  TDateTime DATA_PRESENZA = 0;
  std::string CAUSALE;
  double ORE_ORDINARIE = 0;
  double ORE_STRAORD_25 = 0;
  double ORE_STRAORD_40 = 0;
  double ORE_STRAORD_50 = 0;
  double ORE_LAVORATE_FESTIVO = 0;
  double ORE_LAVORATE_DOMENICA = 0;
  double ORE_FERIE = 0;
  double ORE_PERMESSO = 0;
  double ORE_MALATTIA = 0;
  double ORE_INFORTUNIO = 0;
  double ORE_MATERNITA = 0;
  double ORE_CONGEDO = 0;
  double ORE_ASSENZA_NR = 0;
  bool FESTIVO = false;
};

// An active attendance reason (CAUSALI_PRESENZA with ATTIVA True) and whether its absence hours
// bear contributions.
struct TCausaleContributiva {
  std::string CODICE;
  bool ORE_CONTRIBUTIVE = false;
};

// A manual item of the month (VOCI_CEDOLINO with MANUALE True); IMPORTO is kept without sign and
// TIPO "TRATTENUTA" (any case) makes it a deduction.
struct TVoceManuale {
  std::string CODICE;
  std::string DESCRIZIONE;
  double QUANTITA = 0;
  Currency BASE;
  double ALIQUOTA = 0;
  Currency IMPORTO;
  std::string TIPO;
  bool IMPONIBILE_INPS = false;
  bool INCIDE_FERIE = false;
  bool INCIDE_13 = false;
  bool INCIDE_TFR = false;
};

// One INPS contribution band (CONTRIBUTI_DOMESTICI).
struct TFasciaContributiva {
  int ANNO = 0;
  std::string TIPO_FASCIA;
  double ORE_SETTIMANALI_DA = 0;
  double ORE_SETTIMANALI_A = 0;
  Currency RETRIBUZIONE_DA;
  Currency RETRIBUZIONE_A;
  bool TEMPO_DETERMINATO = false;
  bool CUAF = false;
  Currency CONTRIBUTO_ORARIO;
  Currency QUOTA_LAVORATORE;
};

// The relationship's settlement (LIQUIDAZIONI_RAPPORTO).
struct TLiquidazioneRapporto {
  Currency IMPORTO_FERIE;
  Currency IMPORTO_PERMESSI;
  Currency TREDICESIMA_RESIDUA;
  Currency TFR_DA_LIQUIDARE;
  int GIORNI_PREAVVISO = 0;
  Currency PREAVVISO;
  Currency ALTRE_COMPETENZE;
  Currency TRATTENUTE;
  Currency TOTALE_LIQUIDAZIONE;
};

// Everything one payslip is computed from.
struct TDatiCedolino {
  int Anno = 0;
  int Mese = 0;  // 1..12
  TRapportoCedolino Rapporto;
  double OreOrario = 0;  // the weekly schedule's total (ORARIO_SETTIMANALE), 0 without one
  // The CCNL row valid on the first day of the month for the relationship (CercaRigaCCNL); used
  // only when the relationship follows the CCNL table.
  std::optional<TRigaCCNL> RigaCCNL;
  TParametriCedolino Parametri;
  std::vector<TPresenza> Presenze;  // the month's attendance, in any order
  std::vector<TCausaleContributiva> Causali;
  // Sickness dates of the relationship; those of the payslip's year before its month count
  // against the yearly entitlement. Others are ignored.
  std::vector<TDateTime> GiorniMalattia;
  // Injury dates of the relationship up to the end of the month (later ones are ignored), so
  // that an injury begun in an earlier month is counted from its first day.
  std::vector<TDateTime> GiorniInfortunio;
  std::vector<TVoceManuale> VociManuali;  // in ORDINE, ID order
  // What the saved payslips of January to November accrued and did not pay (absent: none saved).
  std::optional<Currency> Residuo13;
  std::vector<TFasciaContributiva> Fasce;  // the bands; only those of the payslip's year count
  std::optional<TLiquidazioneRapporto> Liquidazione;  // the newest settlement, if any
};

// The figures of a calculation, which the draft save stores. Hours and days are doubles.
struct TFigureCedolino {
  Currency FLordo, FContributi, FContributiDatore, FNetto;
  double FOreOrd = 0, FOre25 = 0, FOre40 = 0, FOre50 = 0, FOreFest = 0, FOreDom = 0;
  double FOreContributive = 0;
  Currency FPagaBase, FSuperminimo, FAltre;
  Currency FMinimoCCNL, FIndennitaCCNL;
  TDateTime FDecorrenzaCCNL = 0;  // 0 without a CCNL row
  std::string FTipoTabellaCCNL;
  std::string FTipoRetribuzione;
  double FOreMal = 0, FOreInf = 0, FOreMat = 0, FOreCng = 0, FOreANR = 0;
  Currency FImpMal, FImpInf;
  double FFerieMaturate = 0, FFerieGodute = 0;
  double FPermessiMaturati = 0, FPermessiGoduti = 0;
  Currency FRateoTredicesima, FRateoTFR, FTredicesimaPagata;
  Currency FLiqFerie, FLiq13, FLiqTFR, FLiqPreavviso, FLiqAltre, FLiqTrattenute;
  Currency FLiqPermessi;  // the residual permits paid with the settlement
  Currency FLiquidazioneTotale;
  int FGiorniPreavviso = 0;
  // What the month was priced under, kept with the payslip so that it prints the same whatever
  // the relationship becomes later: the relationship's level, hourly and monthly pay and weekly
  // hours as read, and the public holidays the month pays on their own (their hours; those on a
  // Sunday).
  std::string FLivello;
  Currency FPagaOrariaRapporto, FPagaMensileRapporto;
  double FOreSettimanali = 0;
  double FOreFestivita = 0;
  int FFestivitaDomenicali = 0;
};

// A computed payslip.
struct TCedolinoCalcolato {
  std::vector<TVoceCedolino> Voci;  // in grid order
  TFigureCedolino Figure;
  Currency PagaOraria;         // the hourly pay from the overtime step on
  bool FasciaTrovata = false;  // a contribution band was found
  std::string Info;            // the INPS text, or the warning that no band was found
  // kFestivitaSenzaOre (hourly) or kFestivitaSenzaOreContributive (monthly) when the month's
  // holidays had no weekly hours to count with, else empty
  std::string AvvisoFestivita;
  // kPresenzeFuoriRapporto with the dates of the rows left out, else empty
  std::string AvvisoPresenze;
  std::string TestoLordo, TestoContributi, TestoNetto;
};

}  // namespace orv
