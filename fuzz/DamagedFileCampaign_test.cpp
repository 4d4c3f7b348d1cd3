// The damaged-file campaign: a valid database file (three tables with indexes, BLOB values and
// deleted rows), plain and encrypted, damaged in the ways a disk or a copy damages a file (and in
// two fields whose damage no check of the format tells: an autoinc counter, set below the highest
// key or where no field can hold it, which must not cost an insert, and the header's last used
// page, set below what the file holds; and a record page's slot bits, whose damage only a
// walk against the count tells), each damaged file probed by a child program
// (DamagedFileProbe) under a time limit and a memory bound. Every outcome must be an engine error
// or a read of what the file holds, and the program must class the first engine error of every
// damaged file as something a user can act on (StatoArchivio.h): "altro" (nothing says the file is
// damaged, no repair offered) is a fault; the figures by outcome and by the program's class are
// printed. A seeded slice runs in the
// suite; ORV_FULL_CAMPAIGNS runs the whole campaign, and ORV_DAMAGED_MUTANT=n runs mutant n alone
// (its file and report are kept in $TMPDIR). ORV_DAMAGED_CHILDREN=n runs n probes at once (4
// unless given).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/core/StatoArchivio.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvDiskPageHeader.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/CrashCampaign.h"
#include "testing/DamagedFileProbe.h"
#include "testing/FileBytes.h"
#include "testing/MemoryTableCursor.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::TProbeReport;
using testing::TProbeStep;

constexpr int32_t kPageSize = 1024;
constexpr size_t kFirstPage = 380;  // the header chain before page 0
constexpr unsigned kTimeLimitSeconds = 120;
constexpr int kDefaultChildren = 4;  // probes running at once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// ---------------------------------------------------------------------------------------------
// The undamaged file

// ID AUTOINC primary key, NAME with its own index, AGE with a descending one, DATA a BLOB of the
// table's compression.
void DefineTable(TOrvFieldDefs& fields, TOrvIndexDefs& indexes, TOrvCompressionAlgorithm blobs) {
  const auto addField = [&](const char* name, TOrvAdvancedFieldType type, int32_t size) {
    TOrvFieldDef* field = fields.AddCreated();
    field->SetName(name);
    field->SetFieldDefDataType(type, size);
    return field;
  };
  addField("ID", aftAutoInc, 0);
  addField("NAME", aftString, 30);
  addField("AGE", aftInteger, 0);
  TOrvFieldDef* data = addField("DATA", aftBlob, 0);
  data->SetBLOBCompressionAlgorithm(blobs);
  data->SetBLOBCompressionMode(1);
  const auto addIndex = [&](const char* name, const char* field, const char* order) {
    TOrvIndexDef* index = indexes.AddCreated();
    index->SetName(name);
    index->AssignByNames({field}, {order}, {""});
    return index;
  };
  TOrvIndexDef* primary = addIndex("PK", "ID", "ASC");
  primary->SetPrimary(true);
  primary->SetUnique(true);
  addIndex("BY_NAME", "NAME", "ASC");
  addIndex("BY_AGE", "AGE", "DESC");
}

void Prepare(TOrvLocalSession& session, const std::string& fileName, const std::string& password) {
  session.SetDatabaseName("DB");
  session.SetDatabaseFileName(fileName);
  session.SetPageSize(kPageSize);
  session.SetPageCountInExtent(8);
  session.SetMaxSessionCount(8);
  session.GetPassword().Password = AnsiString(password);
}

// Row i's BLOB: short text, or, for every eleventh row, 3000 bytes that no compression shrinks
// below a page.
std::string BlobOf(int32_t i) {
  if (i % 11 != 0) return std::string(1 + i * 31 % 200, char('a' + i % 26));
  std::mt19937 random(i);
  std::string value(3000, '\0');
  for (char& c : value) c = char(random());
  return value;
}

// Three tables of a few dozen rows, every BLOB size class (none, small, spread over pages), and
// every seventh row deleted again.
Bytes OriginalFile(const std::string& password) {
  testing::TScratchFolder folder;
  const std::string fileName = folder.File("original.orv");
  testing::TScopedEngineDatabases databases;
  TOrvLocalSession creator;
  Prepare(creator, fileName, password);
  creator.CreateDatabase();
  TOrvLocalSession session;
  Prepare(session, fileName, password);
  session.SetConnected(true);
  // PPM takes its model memory afresh for every value read, so its table is the smallest.
  const std::array<std::tuple<const char*, TOrvCompressionAlgorithm, int32_t>, 3> tables = {
      {{"Notes", acaPPM, 16}, {"People", acaZLIB, 40}, {"Plain", acaNone, 60}}};
  for (const auto& [name, blobs, rows] : tables) {
    testing::TMemoryTableCursor table(session, name);
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    DefineTable(fields, indexes, blobs);
    table->CreateTable(fields, indexes, constraints);
    table.Open();
    for (int32_t i = 1; i <= rows; ++i) {
      table.NewRecord();
      table.SetText("NAME", "N" + std::to_string(i * 7919 % 1009));
      table.SetInt("AGE", 18 + i * 37 % 70);
      if (i % 5 != 0) table.WriteBlob(3, BlobOf(i), true);
      EXPECT_EQ(table.Insert(), 0);
    }
    for (int32_t id = 7; id <= rows; id += 7) {
      EXPECT_TRUE(table.Find("ID", id));
      EXPECT_EQ(table.Delete(), 0);
    }
  }
  session.SetConnected(false);
  return testing::ReadFileBytes(fileName);
}

// ---------------------------------------------------------------------------------------------
// Damage

enum class TDamage {
  Flip1,
  Flip8,
  Flip64,
  Truncate,
  ZeroPage,
  SwapPages,
  HeaderField,
  CounterBelowKey,
  CounterOutOfRange,
  LastUsedBelow,
  SlotBit,
  Count
};

const char* DamageName(TDamage damage) {
  static const char* const names[] = {"1 byte changed",
                                      "8 bytes changed",
                                      "64 bytes changed",
                                      "truncated",
                                      "a page zeroed",
                                      "two pages swapped",
                                      "a header field at an extreme",
                                      "an autoinc counter below the highest key",
                                      "an autoinc counter no field can hold",
                                      "LastUsedPageNo below the last page in use",
                                      "a record's slot bit changed"};
  return names[static_cast<int>(damage)];
}

// Offset and width of each numeric field of the header chain of a file with the standard
// sizes.
struct THeaderField {
  size_t Offset;
  int Width;
};
constexpr THeaderField kHeaderFields[] = {{16, 2},  {26, 2},  {28, 2}, {30, 4}, {34, 4},
                                          {38, 4},  {42, 1},  {43, 1}, {76, 2}, {78, 1},
                                          {336, 4}, {356, 2}, {376, 4}};

// The rows each table of the undamaged file was filled with: its ID counter, and its highest ID
// (the last row is never deleted).
constexpr std::pair<const char*, int32_t> kTableRows[] = {{"Notes", 16}, {"People", 40},
                                                          {"Plain", 60}};

// Where a table's ID counter lies in a plain file: the autoinc block of its most-updated state
// (the counter count, 4, then the counters of ID, NAME, AGE and DATA, the last three 0), found by
// its bytes. Every offset that holds them.
std::vector<size_t> CounterOffsets(const Bytes& file, int32_t rows) {
  Bytes block(4 + 4 * 8, 0);
  block[0] = 4;
  for (int i = 0; i < 4; ++i) block[4 + i] = uint8_t(rows >> (8 * i));
  std::vector<size_t> offsets;
  for (auto at = file.begin();
       (at = std::search(at, file.end(), block.begin(), block.end())) != file.end(); ++at)
    offsets.push_back(size_t(at - file.begin()) + 4);
  return offsets;
}

// Damages the file; true when the damage swapped two different BLOB pages. BLOB pages name no
// owner and no position, and an encrypted page's checksum covers only its own data, so no link of
// the format tells such a swap: the values read are the swapped ones, in plain and encrypted files.
bool Damage(Bytes& file, TDamage damage, std::mt19937_64& rng) {
  const auto below = [&](size_t n) { return n == 0 ? size_t{0} : size_t(rng() % n); };
  const size_t pages = file.size() > kFirstPage ? (file.size() - kFirstPage) / kPageSize : 0;
  const auto pageAt = [&](size_t page) {
    return file.begin() + ptrdiff_t(kFirstPage + page * kPageSize);
  };
  const auto pageType = [&](size_t page) {
    return uint16_t(pageAt(page)[8] | pageAt(page)[9] << 8);
  };
  switch (damage) {
    case TDamage::Flip1:
    case TDamage::Flip8:
    case TDamage::Flip64: {
      const int count = damage == TDamage::Flip1 ? 1 : damage == TDamage::Flip8 ? 8 : 64;
      for (int i = 0; i < count; ++i) file[below(file.size())] ^= uint8_t(1 + below(255));
      break;
    }
    case TDamage::Truncate:
      file.resize(below(file.size()));
      break;
    case TDamage::ZeroPage:
      std::fill_n(pageAt(below(pages)), kPageSize, uint8_t{0});
      break;
    case TDamage::SwapPages: {
      const size_t a = below(pages);
      const size_t b = below(pages);
      const bool blobPages = a != b && pageType(a) == ptTableBlob && pageType(b) == ptTableBlob;
      std::swap_ranges(pageAt(a), pageAt(a) + kPageSize, pageAt(b));
      return blobPages;
    }
    case TDamage::CounterBelowKey: {
      // One below the highest ID, or anywhere below it; read so, the counter gives out an ID
      // that a row holds.
      const auto [table, rows] = kTableRows[below(std::size(kTableRows))];
      const int64_t counter = rng() % 2 ? rows - 1 : int64_t(below(size_t(rows - 1)));
      for (const size_t at : CounterOffsets(file, rows))
        for (int i = 0; i < 8; ++i) file[at + i] = uint8_t(uint64_t(counter) >> (8 * i));
      break;
    }
    case TDamage::CounterOutOfRange: {
      // A top bit flipped (of the column's 32 bits, or of the stored 64: negative), or the
      // column's largest value: read so, every insert would be refused with 20160.
      const auto [table, rows] = kTableRows[below(std::size(kTableRows))];
      const uint64_t counters[] = {uint64_t(rows) | uint64_t{1} << 31,
                                   uint64_t(rows) | uint64_t{1} << 63, uint64_t{INT_MAX},
                                   ~uint64_t{0}};
      const uint64_t counter = counters[below(std::size(counters))];
      for (const size_t at : CounterOffsets(file, rows))
        for (int i = 0; i < 8; ++i) file[at + i] = uint8_t(counter >> (8 * i));
      break;
    }
    case TDamage::LastUsedBelow: {
      // 2 (the lowest a file of pages passes with) or one below the true last used page; the
      // open takes either, and a cut after it would cut pages in use.
      int32_t lastUsed = 0;
      for (int i = 0; i < 4; ++i) lastUsed |= int32_t(file[34 + i]) << (8 * i);
      const int32_t damaged = rng() % 2 ? 2 : lastUsed - 1;
      for (int i = 0; i < 4; ++i) file[34 + i] = uint8_t(uint32_t(damaged) >> (8 * i));
      break;
    }
    case TDamage::SlotBit: {
      // One of the first 16 slots of a record page: a record lost, or a deleted or never used
      // slot taken for a record. The table's walks then disagree with its count, and nothing
      // may be written to it once a read found so.
      std::vector<size_t> recordPages;
      for (size_t page = 0; page < pages; ++page)
        if (pageType(page) == ptTableRecord) recordPages.push_back(page);
      if (recordPages.empty()) break;
      const size_t slot = below(16);
      pageAt(recordPages[below(recordPages.size())])[TOrvDiskPageHeader::StoredSize + slot / 8] ^=
          uint8_t(1 << (slot % 8));
      break;
    }
    default: {
      const THeaderField field = kHeaderFields[below(std::size(kHeaderFields))];
      static const int64_t extremes[] = {0, -1, 1, INT_MAX, INT_MIN, SHRT_MAX, SHRT_MIN, 0xFFFF};
      const int64_t value = extremes[below(std::size(extremes))];
      for (int i = 0; i < field.Width; ++i)
        file[field.Offset + i] = uint8_t(uint64_t(value) >> (8 * i));
      break;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The child

struct TChildResult {
  std::string Ending;  // "" when it ran to its end; else "hang", "crash ...", "sanitizer ..."
  TProbeReport Report;
};

std::string ReadText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ProbeProgram() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "DamagedFileProbe")
      .string();
}

// Starts the probe on the file (on its repair, with repair) with its output in file.out and
// file.err. Under the sanitizers the
// allocation bound is the sanitizer's own (an address-space limit would stop the sanitizer
// itself): one allocation of at most 256 MB and 2 GB resident in all, read from ASAN_OPTIONS when
// the probe starts. Without them the bound is the address space. The time limit is an alarm,
// which the probe inherits through exec.
pid_t StartProbe(const std::string& fileName, const std::string& password, bool repair = false) {
  const std::string program = ProbeProgram();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int out = ::open((fileName + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = ::open((fileName + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(120);
  const char* inherited = std::getenv("ASAN_OPTIONS");
  const std::string asan = std::string(inherited ? inherited : "") + (inherited ? ":" : "") +
                           "max_allocation_size_mb=256:hard_rss_limit_mb=2048";
  ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
  if (!kAddressSanitizer) {
    const rlimit space{rlim_t{2} << 30, rlim_t{2} << 30};
    ::setrlimit(RLIMIT_AS, &space);
  }
  ::alarm(kTimeLimitSeconds);
  if (repair)
    ::execl(program.c_str(), program.c_str(), "--repair", fileName.c_str(), password.c_str(),
            nullptr);
  else
    ::execl(program.c_str(), program.c_str(), fileName.c_str(), password.c_str(), nullptr);
  ::_exit(121);
}

TChildResult Finished(const std::string& fileName, int status) {
  TChildResult result;
  const std::string errors = ReadText(fileName + ".err");
  const auto firstLine = [&](const char* marker) {
    const size_t at = errors.find(marker);
    return errors.substr(at, errors.find('\n', at) - at);
  };
  if (WIFSIGNALED(status))
    result.Ending =
        WTERMSIG(status) == SIGALRM ? "hang" : "crash: signal " + std::to_string(WTERMSIG(status));
  else if (errors.find("Sanitizer") != std::string::npos)
    result.Ending = "sanitizer: " + firstLine("Sanitizer");
  else if (errors.find("runtime error") != std::string::npos)
    result.Ending = "sanitizer: " + firstLine("runtime error");
  else if (WEXITSTATUS(status) != 0)
    result.Ending =
        "crash: exit " + std::to_string(WEXITSTATUS(status)) + " " + errors.substr(0, 300);
  result.Report = TProbeReport::FromText(ReadText(fileName + ".out"));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Judging a report

// What a probe's steps must show. Faults first: any of them fails the campaign. A file whose only
// damage is an autoinc counter (counterDamaged) must take every insert.
std::string Judge(const TChildResult& child, const TProbeReport& original, bool encrypted,
                  bool blobPagesSwapped = false, bool counterDamaged = false) {
  if (!child.Ending.empty()) return child.Ending;
  std::map<std::string, const TProbeStep*> expected;
  for (const TProbeStep& step : original.Steps) expected[step.Name] = &step;
  std::map<std::string, const TProbeStep*> firstScan;  // per pass and table
  bool engineError = false, changed = false, commitOk = false, insertError = false;
  bool wroteOk = false;  // a commit or a cut of the file returned
  std::map<std::string, int64_t> inserted;
  std::map<std::string, bool> firstPassOk;
  for (const TProbeStep& step : child.Report.Steps) {
    const std::string& o = step.Outcome;
    if (o.rfind("nocode", 0) == 0) return "refusal without an engine code: " + step.Name + ": " + o;
    if (o.rfind("foreign", 0) == 0) return "not an engine error: " + step.Name + ": " + o;
    if (o.rfind("twice", 0) == 0) return "a unique key twice: " + step.Name + ": " + o;
    const bool again = step.Name.rfind("again ", 0) == 0;
    const std::string name = again ? step.Name.substr(6) : step.Name;
    if (!again) firstPassOk[name] = o == "ok";
    if (o != "ok") {
      if (counterDamaged && name.rfind("insert", 0) == 0)
        return "a damaged counter refused an insert: " + step.Name + ": " + o;
      engineError = true;
      if (name == "commit" || name == "rollback" || name == "start" || name == "truncate" ||
          name.rfind("insert", 0) == 0)
        insertError = true;
      if (again && wroteOk && firstPassOk[name])
        return "a commit or cut that returned left a file that fails: " + step.Name + ": " + o;
      continue;
    }
    if (!again && name == "commit") commitOk = true;
    if (!again && (name == "commit" || name == "truncate")) wroteOk = true;
    if (!again && name.rfind("insert ", 0) == 0) inserted[name.substr(7)] = 1;
    if (name.rfind("scan ", 0) != 0) continue;
    const std::string table = name.substr(5, name.find(' ', 5) - 5);
    const std::string key = (again ? "again " : "") + table;
    const auto [first, isFirst] = firstScan.emplace(key, &step);
    if (!isFirst && (first->second->Rows != step.Rows || first->second->Digest != step.Digest))
      return "orders disagree: " + first->second->Name + " " + std::to_string(first->second->Rows) +
             " rows, " + step.Name + " " + std::to_string(step.Rows) + " rows";
    const auto known = expected.find(step.Name);
    if (!again && known != expected.end()) {
      if (known->second->Rows != step.Rows)
        return "rows lost or gained: " + step.Name + " " + std::to_string(step.Rows) + " of " +
               std::to_string(known->second->Rows);
      if (known->second->Digest != step.Digest) {
        if (encrypted && !blobPagesSwapped)
          return "values changed unseen in an encrypted file: " + step.Name;
        changed = true;
      }
    }
    // Read again, a table holds what it held with the rows committed, or as it was after a
    // rollback.
    if (again) {
      const auto before = firstScan.find(table);
      if (before != firstScan.end() &&
          before->second->Rows + (commitOk ? inserted[table] : 0) != step.Rows)
        return "rows lost or gained after the " +
               std::string(commitOk ? "commit: " : "rollback: ") + step.Name;
    }
  }
  if (child.Report.Steps.empty()) return "no report";
  if (!engineError) return changed ? "read whole, values changed" : "read whole, as written";
  if (child.Report.Steps.front().Outcome != "ok") return "refused at open";
  return insertError ? "error writing" : "error reading";
}

// The program's class of the first engine error the probe met (StatoArchivio.h), as the program
// tells it: an error of the open is one the repair, which opens the file first, would meet too.
// "" when the probe met none.
std::string ProgramClass(const TProbeReport& report) {
  static const char* const names[] = {"danneggiato", "irreparabile", "illeggibile",
                                      "disco pieno", "in uso",       "sola lettura",
                                      "altro",       "versione recente"};
  for (const TProbeStep& step : report.Steps) {
    if (step.Outcome.rfind("engine ", 0) != 0) continue;
    EOrvException error(std::stoi(step.Outcome.substr(7)), "");
    error.Message = step.Message;
    TGuastoArchivio guasto = ClassificaGuasto(error);
    if (step.Name == "open") guasto = GuastoAllApertura(guasto);
    return names[guasto];
  }
  return "";
}

// What a repair of a damaged file must give: a file that opens and reads whole, in which every
// table the damaged file read whole in storage order holds the same rows, value for value.
// "" when it does.
std::string JudgeRepair(const TChildResult& repaired, const TProbeReport& damaged) {
  if (!repaired.Ending.empty()) return repaired.Ending;
  std::map<std::string, const TProbeStep*> steps;
  for (const TProbeStep& step : repaired.Report.Steps) {
    if (step.Name.rfind("again ", 0) == 0 || step.Name == "truncate") continue;
    if (step.Outcome != "ok") return "the repaired file fails: " + step.Name + ": " + step.Outcome;
    steps[step.Name] = &step;
  }
  for (const TProbeStep& step : damaged.Steps) {
    if (step.Outcome != "ok" || step.Name.rfind("scan ", 0) != 0 || !step.Name.ends_with(" -"))
      continue;
    const auto kept = steps.find(step.Name);
    if (kept == steps.end()) return "a table read whole is not in the repaired file: " + step.Name;
    if (kept->second->Rows != step.Rows || kept->second->Digest != step.Digest)
      return "rows read whole before the repair not kept: " + step.Name + " " +
             std::to_string(kept->second->Rows) + " of " + std::to_string(step.Rows);
  }
  return "";
}

bool IsFault(const std::string& outcome) {
  return outcome.rfind("read whole", 0) != 0 && outcome != "refused at open" &&
         outcome != "error writing" && outcome != "error reading";
}

// ---------------------------------------------------------------------------------------------

struct TMutant {
  int Number;
  bool Encrypted;
  TDamage Kind;
  std::string FileName;
  bool BlobPagesSwapped = false;
};

// Damaged file number n, written to fileName.
TMutant MakeMutant(int n, const Bytes (&originals)[2], const std::string& fileName) {
  std::mt19937_64 rng(testing::Mix(20261213 + n));
  const TDamage kind = TDamage(rng() % int(TDamage::Count));
  // A counter and a slot bit are found by their bytes, which an encrypted file does not show:
  // that damage is made in the plain file.
  const bool encrypted = n % 2 == 1 && kind != TDamage::CounterBelowKey &&
                         kind != TDamage::CounterOutOfRange && kind != TDamage::SlotBit;
  TMutant mutant{n, encrypted, kind, fileName};
  Bytes bytes = originals[mutant.Encrypted];
  mutant.BlobPagesSwapped = Damage(bytes, mutant.Kind, rng);
  testing::WriteFileBytes(mutant.FileName, bytes);
  return mutant;
}

// Whether a step of the probe's first pass (the file as damaged, before anything was written)
// ended in the engine error.
bool MetFirstPass(const TProbeReport& report, int32_t code) {
  const std::string outcome = "engine " + std::to_string(code);
  return std::any_of(report.Steps.begin(), report.Steps.end(), [&](const TProbeStep& step) {
    return step.Outcome == outcome && step.Name.rfind("again ", 0) != 0;
  });
}

TEST(DamagedFileCampaign, EveryDamagedFileGivesAnEngineErrorOrAFaithfulRead) {
  const std::string password = "Segreto-42";
  const Bytes originals[2] = {OriginalFile(""), OriginalFile(password)};
  testing::TScratchFolder folder;
  TProbeReport expected[2];
  for (const auto& [table, rows] : kTableRows)
    ASSERT_FALSE(CounterOffsets(originals[0], rows).empty()) << "the counter of " << table;
  for (int e = 0; e < 2; ++e) {
    const std::string fileName = folder.File("original.orv");
    testing::WriteFileBytes(fileName, originals[e]);
    expected[e] = testing::ProbeDatabaseFile(fileName, e ? password : "");
    // The probe reads every table and inserts into each; the undamaged file passes every step.
    for (const TProbeStep& step : expected[e].Steps) ASSERT_EQ(step.Outcome, "ok") << step.Name;
    ASSERT_EQ(Judge({"", expected[e]}, expected[e], e == 1), "read whole, as written");
  }

  const char* only = std::getenv("ORV_DAMAGED_MUTANT");
  const int first = only ? std::atoi(only) : 0;
  const int count = only ? 1 : testing::FullCampaigns() ? 5000 : 300;
  const std::string keep = only ? std::filesystem::temp_directory_path().string() : folder.Path();
  const char* childrenGiven = std::getenv("ORV_DAMAGED_CHILDREN");
  const int children = std::max(1, childrenGiven ? std::atoi(childrenGiven) : kDefaultChildren);
  std::map<std::string, int> figures;
  std::map<std::string, int> byDamage;  // "<damage>: <outcome>"
  std::map<std::string, int> byClass;   // the program's class of the first error
  // The errors damaged files gave most often, each with the lowest mutant that gave it before
  // anything was written: that file is made again and repaired after the campaign.
  std::map<int32_t, std::pair<TMutant, TProbeReport>> toRepair = {
      {10087, {}}, {20299, {}}, {30446, {}}};
  std::vector<std::string> faults;
  int done = 0;
  // The figures so far; a long campaign prints them every 500 files too.
  const auto print = [&] {
    std::ostringstream table;
    for (const auto& [outcome, n] : figures) table << "  " << n << "\t" << outcome << "\n";
    table << "by damage:\n";
    for (const auto& [outcome, n] : byDamage) table << "  " << n << "\t" << outcome << "\n";
    table << "by the program's class of the first error:\n";
    for (const auto& [name, n] : byClass) table << "  " << n << "\t" << name << "\n";
    std::cout << done << " of " << count << " damaged files:\n" << table.str() << std::flush;
  };
  // A new probe starts as soon as one ends, so a slow mutant holds up no other.
  std::map<pid_t, TMutant> running;
  for (int next = first; next < first + count || !running.empty();) {
    if (next < first + count && static_cast<int>(running.size()) < children) {
      const TMutant mutant =
          MakeMutant(next, originals, keep + "/mutant-" + std::to_string(next) + ".orv");
      running[StartProbe(mutant.FileName, mutant.Encrypted ? password : "")] = mutant;
      ++next;
      continue;
    }
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const TMutant& mutant = it->second;
    const TChildResult child = Finished(mutant.FileName, status);
    std::string outcome =
        Judge(child, expected[mutant.Encrypted], mutant.Encrypted, mutant.BlobPagesSwapped,
              mutant.Kind == TDamage::CounterBelowKey || mutant.Kind == TDamage::CounterOutOfRange);
    for (auto& [code, found] : toRepair)
      if (MetFirstPass(child.Report, code) &&
          (found.first.FileName.empty() || mutant.Number < found.first.Number))
        found = {mutant, child.Report};
    const std::string programClass = ProgramClass(child.Report);
    if (!programClass.empty()) ++byClass[programClass];
    if (!IsFault(outcome) && programClass == "altro")
      outcome = "the program classes the first error altro: " + outcome;
    const std::string kind =
        IsFault(outcome) ? "FAULT " + outcome.substr(0, outcome.find(':')) : outcome;
    ++figures[kind];
    ++byDamage[std::string(DamageName(mutant.Kind)) + ": " + kind];
    if (IsFault(outcome))
      faults.push_back("mutant " + std::to_string(mutant.Number) + " (" +
                       (mutant.Encrypted ? "encrypted, " : "plain, ") + DamageName(mutant.Kind) +
                       "): " + outcome);
    running.erase(it);
    if (++done % 500 == 0 && done < count) print();
  }
  print();
  for (const std::string& fault : faults) ADD_FAILURE() << fault;

  // Each of the commonest errors, met on a damaged file, is one a repair mends keeping every row
  // that could be read.
  for (const auto& [code, found] : toRepair) {
    const auto& [met, report] = found;
    if (met.FileName.empty()) {
      // The seeded slice need not meet every code; the full run meets each of them.
      if (!only && testing::FullCampaigns()) ADD_FAILURE() << "no damaged file gave " << code;
      continue;
    }
    // The probe wrote to the file it read: the repair starts from the file as it was damaged.
    const TMutant mutant = MakeMutant(met.Number, originals, met.FileName);
    const pid_t pid = StartProbe(mutant.FileName, mutant.Encrypted ? password : "", true);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string verdict = JudgeRepair(Finished(mutant.FileName, status), report);
    std::cout << "mutant " << mutant.Number << " (" << DamageName(mutant.Kind) << "), met "
              << code << ": " << (verdict.empty() ? "repaired, readable rows kept" : verdict)
              << "\n";
    EXPECT_EQ(verdict, "") << "mutant " << mutant.Number << ", met " << code;
  }
}

}  // namespace
}  // namespace orv
