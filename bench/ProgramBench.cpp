// The program's own operations, timed through the logic classes its forms use, on databases made
// through the program's code: N households of one employer, one worker and one relationship each
// (hired on 1 January 2024, 25 hours a week), three years (2024-2026) of attendance generated and
// saved month by month, each month's payslip computed and saved as a draft, each quarter computed
// and recorded (paid, the last one unpaid), and each year's deadlines. Today is 15 December 2026.
//
// A database is built once per size and kept in $ORV_BENCH_DATA (else /tmp/orv-programbench) as
// "office-<N>.orv"; delete it after a change of what the program saves. Building waits for every
// save's flushes: a large office is built sooner with $ORV_BENCH_DATA on a memory file system
// (/dev/shm), its file then copied to a folder on the disk for the cases, whose writes should
// reach a disk. Each case runs on a copy, with the schema's indexes (last argument 1) or with them
// dropped after the start (0), the program's look-ups then being full scans: both in the same
// run, the table at the end gives the ratio. The start cannot run without its indexes (its
// upgrade makes them): it, and the first month's load after it, have only case 1.
//
//   build/bench/ProgramBench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//   ORV_PROGRAM_BENCH_SIZES=1,20 build/bench/ProgramBench   # other sizes than 1 and 200
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/DM.h"
#include "app/core/MainLogica.h"
#include "app/core/PresenzeLogica.h"
#include "app/core/RapportoLogica.h"
#include "app/core/StrutturaDatabase.h"
#include "app/outputs/ContributiTrimestraliLogica.h"
#include "app/outputs/FascicoloLavoratoreLogica.h"
#include "app/outputs/ProgressiviRateiLogica.h"
#include "app/outputs/ScadenzarioLogica.h"
#include "app/outputs/StampaCertificazione.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "platform/data/FieldType.h"
#include "platform/data/Params.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/SystemServices.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr int kPrimoAnno = 2024;
constexpr int kUltimoAnno = 2026;

// 15 December 2026 at 10:00 on the wall clock; the tick count is the system's.
class TOrologioBench : public TClock {
public:
  TDateTime Now() override { return EncodeDate(2026, 12, 15) + EncodeTime(10, 0, 0, 0); }
  uint32_t GetTickCount() override {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  void Sleep(uint32_t) override {}
};

// Answers every question Yes and shows nothing.
class TDialoghiMuti : public TDialogService {
public:
  void ShowMessage(const std::string&) override {}
  TModalResult MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override {
    return mrYes;
  }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  std::string OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return "";
  }
  std::string SaveFileName(const std::string&, const std::string&, const std::string&,
                           const std::string&) override {
    return "";
  }
};

std::string CartellaDati() {
  const char* cartella = std::getenv("ORV_BENCH_DATA");
  return cartella && *cartella ? cartella : "/tmp/orv-programbench";
}

// A program folder of its own, its data module installed, for the life of the object.
class TProgramma {
public:
  // The folder with a copy of the database file (none: the data module makes a new one).
  explicit TProgramma(const std::string& database) {
    const fs::path cartella = fs::path(CartellaDati()) / ("run-" + std::to_string(::getpid()));
    fs::remove_all(cartella);
    fs::create_directories(cartella / "Database");
    if (!database.empty()) fs::copy_file(database, cartella / "Database" / "Cedolini.orv");
    FCartella = cartella.string();
    FProgramFolder = std::make_unique<TScopedProgramFolder>(FCartella);
    Avvia();
  }
  ~TProgramma() {
    Chiudi();
    FProgramFolder.reset();
    fs::remove_all(FCartella);
  }

  // A start of the data module, as the program's start makes it.
  void Avvia() {
    Chiudi();
    FDM = std::make_unique<TDM>();
    SetDM(FDM.get());
  }
  void Chiudi() {
    if (!FDM) return;
    SetDM(nullptr);
    FDM.reset();
  }
  std::string Database() const { return FCartella + "/Database/Cedolini.orv"; }

private:
  std::string FCartella;
  std::unique_ptr<TScopedProgramFolder> FProgramFolder;
  std::unique_ptr<TDM> FDM;
};

void Esegui(const std::string& sql) { DM().EseguiSQL(sql); }

// The household of number n: its employer, worker, relationship and weekly schedule (Monday to
// Friday, five hours); every fifth relationship is fixed-term to the end of 2026.
int InserisciFamiglia(int n) {
  const std::string numero = std::to_string(n);
  Esegui("INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE,COMUNE,PROVINCIA) VALUES ('Datore" +
         numero + "','Anna','RSSNNA70A41H501" + std::string(1, static_cast<char>('A' + n % 26)) +
         "','Roma','RM')");
  Esegui("INSERT INTO DOMESTICI (COGNOME,NOME,CODICEFISCALE) VALUES ('Lavoratore" + numero +
         "','Maria','BNCMRA80A41H501X')");
  const auto q = CreaQuery(
      "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO,TIPO_RETRIBUZIONE,PAGA_ORARIA,"
      "ORE_SETTIMANALI,GIORNI_SETTIMANALI,TEMPO_DETERMINATO,DATA_TERMINE,CUAF,DATA_ASSUNZIONE,"
      "MODALITA_13,CONVIVENTE,USA_TABELLA_CCNL,GIORNI_PROVA,ATTIVO,STATO_RAPPORTO) VALUES "
      "(:DAT,:DOM,'B','ORARIA',8.5,25,5,:TD,:TERM,True,:DA,'DICEMBRE',False,True,8,True,"
      "'ATTIVO')");
  q->ParamByName("DAT").SetAsInteger(n);
  q->ParamByName("DOM").SetAsInteger(n);
  const bool determinato = n % 5 == 0;
  q->ParamByName("TD").SetAsBoolean(determinato);
  TParam& termine = q->ParamByName("TERM");
  if (determinato) {
    termine.SetAsDate(EncodeDate(2026, 12, 31));
  } else {
    termine.SetDataType(ftDate);
    termine.Clear();
    termine.SetBound(true);
  }
  q->ParamByName("DA").SetAsDate(EncodeDate(kPrimoAnno, 1, 1));
  q->ExecSQL();
  const auto id = CreaQuery("SELECT MAX(ID) AS ID FROM RAPPORTI_LAVORO");
  id->Open();
  const int rapporto = id->FieldByName("ID")->AsInteger();
  for (int giorno = 1; giorno <= 7; ++giorno)
    Esegui("INSERT INTO ORARIO_SETTIMANALE (IDRAPPORTO,GIORNO,ORE) VALUES (" +
           std::to_string(rapporto) + "," + std::to_string(giorno) + "," +
           (giorno <= 5 ? "5" : "0") + ")");
  return rapporto;
}

// The office of `famiglie` households, built through the program's logic classes.
void CostruisciUfficio(int famiglie, const std::string& destinazione) {
  const auto inizio = std::chrono::steady_clock::now();
  TProgramma programma("");
  std::vector<int> rapporti;
  for (int n = 1; n <= famiglie; ++n) rapporti.push_back(InserisciFamiglia(n));
  TPresenzeLogica presenze;
  TCalcoloCedolinoLogica cedolini;
  TContributiTrimestraliLogica trimestri;
  for (int anno = kPrimoAnno; anno <= kUltimoAnno; ++anno) {
    for (int mese = 1; mese <= 12; ++mese) {
      for (const int id : rapporti) {
        presenze.GeneraMese({id, anno, mese});
        presenze.SalvaPresenze();
        cedolini.Calcola(id, anno, mese);
        cedolini.SalvaBozza();
      }
      if (mese % 3 != 0) continue;
      for (const int id : rapporti) {
        const TTrimestre trimestre{id, anno, mese / 3};
        trimestri.Elabora(trimestre);
        if (anno == kUltimoAnno && mese == 12)
          trimestri.SegnaDaPagare(trimestre);
        else
          trimestri.SegnaPagato(trimestre);
      }
    }
    TScadenzarioLogica().GeneraScadenze(anno);
    std::fprintf(stderr, "office of %d: %d built after %.0f s\n", famiglie, anno,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count());
  }
  programma.Chiudi();
  fs::create_directories(fs::path(destinazione).parent_path());
  fs::copy_file(programma.Database(), destinazione, fs::copy_options::overwrite_existing);
}

std::string Ufficio(int famiglie) {
  const std::string file = CartellaDati() + "/office-" + std::to_string(famiglie) + ".orv";
  if (!fs::exists(file)) CostruisciUfficio(famiglie, file);
  return file;
}

// The world of the cases of one size and index choice, kept from one case to the next.
class TMondo;
std::unique_ptr<TMondo>& MondoCorrente() {
  static std::unique_ptr<TMondo> mondo;
  return mondo;
}

class TMondo {
public:
  static TMondo& Per(const benchmark::State& state) {
    std::unique_ptr<TMondo>& mondo = MondoCorrente();
    const int famiglie = static_cast<int>(state.range(0));
    const bool indici = state.range(1) != 0;
    if (!mondo || mondo->FFamiglie != famiglie || mondo->FIndici != indici) {
      mondo.reset();
      mondo.reset(new TMondo(famiglie, indici));
    }
    return *mondo;
  }

  // The relationship in the middle of the office.
  int Rapporto() const { return (FFamiglie + 1) / 2; }
  int Famiglie() const { return FFamiglie; }
  TProgramma& Programma() { return FProgramma; }

private:
  TMondo(int famiglie, bool indici)
      : FFamiglie(famiglie), FIndici(indici), FProgramma(Ufficio(famiglie)) {
    if (indici) return;
    for (const TIndiceDB& indice : IndiciDatabase())
      Esegui("DROP INDEX " + std::string(indice.Tabella) + "." + std::string(indice.Nome));
  }

  int FFamiglie;
  bool FIndici;
  TProgramma FProgramma;
};

// The start as the program makes it before the main window shows: the data module's open and
// upgrade, the deadline pass of the current year and the dashboard's counts.
void Avvio(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) {
    mondo.Programma().Avvia();
    TScadenzarioLogica().GeneraScadenze(kUltimoAnno);
    benchmark::DoNotOptimize(TMainLogica().Conta());
  }
}

void PassaggioScadenze(benchmark::State& state) {
  TMondo::Per(state);
  for (auto _ : state) TScadenzarioLogica().GeneraScadenze(kUltimoAnno);
}

void ConteggiCruscotto(benchmark::State& state) {
  TMondo::Per(state);
  for (auto _ : state) benchmark::DoNotOptimize(TMainLogica().Conta());
}

// The payslips-to-do count as one look-up per relationship, the statement the dashboard ran
// before its grouped one: the reference the grouped count is set against.
void ConteggioCedoliniPerRapporto(benchmark::State& state) {
  TMondo::Per(state);
  const auto query = CreaQuery(
      "SELECT COUNT(*) AS N FROM RAPPORTI_LAVORO R WHERE R.ATTIVO=True AND "
      "R.DATA_ASSUNZIONE IS NOT NULL AND R.DATA_ASSUNZIONE<=:FINE_MESE AND NOT EXISTS (SELECT ID FROM CEDOLINI C "
      "WHERE C.IDRAPPORTO=R.ID AND C.ANNO=:A AND C.MESE=:M)");
  query->ParamByName("FINE_MESE").SetAsDate(EncodeDate(2026, 12, 31));
  query->ParamByName("A").SetAsInteger(2026);
  query->ParamByName("M").SetAsInteger(12);
  for (auto _ : state) {
    query->Open();
    benchmark::DoNotOptimize(query->FieldByName("N")->AsInteger());
    query->Close();
  }
}

void ElencoRapporti(benchmark::State& state) {
  TMondo::Per(state);
  for (auto _ : state) TRapportoLogica logica;
}

void CaricaMese(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) TPresenzeLogica().CaricaPresenze({mondo.Rapporto(), 2026, 6});
}

// The month's attendance loaded first after a start, its pages not yet in the page cache: the
// start (untimed) as Avvio makes it, then the load.
void PrimoCaricoMese(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) {
    state.PauseTiming();
    mondo.Programma().Avvia();
    TScadenzarioLogica().GeneraScadenze(kUltimoAnno);
    benchmark::DoNotOptimize(TMainLogica().Conta());
    state.ResumeTiming();
    TPresenzeLogica().CaricaPresenze({mondo.Rapporto(), 2026, 6});
  }
}

void GeneraESalvaMese(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) {
    TPresenzeLogica presenze;
    presenze.GeneraMese({mondo.Rapporto(), 2026, 6});
    presenze.SalvaPresenze();
  }
}

void CalcolaESalvaCedolino(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) {
    TCalcoloCedolinoLogica cedolino;
    cedolino.Calcola(mondo.Rapporto(), 2026, 6);
    cedolino.SalvaBozza();
  }
}

void Trimestre(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) TContributiTrimestraliLogica().Elabora({mondo.Rapporto(), 2026, 2});
}

void Certificazione(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) benchmark::DoNotOptimize(PreparaCertificazione({mondo.Rapporto(), 2025, 0}));
}

void Fascicolo(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  TFascicoloLavoratoreLogica fascicolo;
  fascicolo.CaricaRapporti();
  int indice = 0;
  while (indice < static_cast<int>(fascicolo.Rapporti().Voci().size()) &&
         fascicolo.Rapporti().IDRapporto(indice) != mondo.Rapporto())
    ++indice;
  for (auto _ : state) fascicolo.Aggiorna(indice, "2025");
}

void Scadenzario(benchmark::State& state) {
  TMondo::Per(state);
  for (auto _ : state) {
    TScadenzarioLogica scadenzario;
    scadenzario.CaricaRapporti();
    scadenzario.CaricaScadenze({kUltimoAnno, 0, false});
  }
}

void Ratei(benchmark::State& state) {
  TMondo& mondo = TMondo::Per(state);
  for (auto _ : state) TProgressiviRateiLogica().Carica(mondo.Rapporto(), "2025");
}

std::vector<int> Dimensioni() {
  const char* testo = std::getenv("ORV_PROGRAM_BENCH_SIZES");
  std::vector<int> dimensioni;
  std::istringstream elenco(testo && *testo ? testo : "1,200");
  for (std::string voce; std::getline(elenco, voce, ',');) dimensioni.push_back(std::stoi(voce));
  return dimensioni;
}

void Registra() {
  using TCaso = void (*)(benchmark::State&);
  const std::pair<const char*, TCaso> casi[] = {
      {"Avvio", Avvio},
      {"PassaggioScadenze", PassaggioScadenze},
      {"ConteggiCruscotto", ConteggiCruscotto},
      {"ConteggioCedoliniPerRapporto", ConteggioCedoliniPerRapporto},
      {"ElencoRapporti", ElencoRapporti},
      {"CaricaMese", CaricaMese},
      {"PrimoCaricoMese", PrimoCaricoMese},
      {"GeneraESalvaMese", GeneraESalvaMese},
      {"CalcolaESalvaCedolino", CalcolaESalvaCedolino},
      {"Trimestre", Trimestre},
      {"Certificazione", Certificazione},
      {"Fascicolo", Fascicolo},
      {"Scadenzario", Scadenzario},
      {"Ratei", Ratei},
  };
  // Cases grouped by world, so that each database is copied once per run.
  for (const int famiglie : Dimensioni())
    for (const int indici : {1, 0})
      for (const auto& [nome, caso] : casi) {
        if (indici == 0 && (caso == Avvio || caso == PrimoCaricoMese)) continue;
        benchmark::RegisterBenchmark(nome, caso)
            ->Args({famiglie, indici})
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
      }
}

// After the usual report, each case with the indexes beside the same case without them.
class TRapportoIndici : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      const bool mediana = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !mediana) continue;
      const std::string nome = run.run_name.function_name + "/" + run.run_name.args;
      if (mediana || !FTempi.count(nome)) FTempi[nome] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %14s %14s %8s\n", "case (ms)", "with indexes", "without", "ratio");
    for (const auto& [nome, tempo] : FTempi) {
      if (nome.size() < 2 || nome.substr(nome.size() - 2) != "/1") continue;
      const auto senza = FTempi.find(nome.substr(0, nome.size() - 1) + "0");
      if (senza == FTempi.end()) {
        std::printf("%-40s %14.3f %14s %8s\n", nome.c_str(), tempo, "-", "-");
        continue;
      }
      std::printf("%-40s %14.3f %14.3f %8.1f\n", nome.c_str(), tempo, senza->second,
                  senza->second / tempo);
    }
  }

private:
  std::map<std::string, double> FTempi;
};

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  orv::TScopedFormatSettings italian(orv::TFormatSettings::Italian());
  orv::InitializeOrvMain();
  {
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    orv::TApplication application(qtArgc, qtArgv);
    orv::TOrologioBench orologio;
    orv::SetClock(&orologio);
    orv::TDialoghiMuti dialoghi;
    orv::TScopedDialogService dialoghiInstallati(dialoghi);
    orv::Registra();
    orv::TRapportoIndici rapporto;
    benchmark::RunSpecifiedBenchmarks(&rapporto);
    orv::MondoCorrente().reset();
    benchmark::Shutdown();
    orv::SetClock(nullptr);
  }
  orv::GetDefaultSession()->Close();
  orv::FinalizeOrvMain();
  return 0;
}
