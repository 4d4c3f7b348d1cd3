// Exporting a PDF over an existing file: the new file appears whole or not at all, whatever
// operation of the file system fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using ::orv::testing::TFileOp;

// Lays out a forty-line report for each test, puts a short old file at the target and exports over
// it with a file system that counts operations or makes chosen ones fail. The counting runs
// establish how many writes and flushes an export takes, and the failing runs use those numbers to
// pick the operation to break. ExpectFailureLeavesTheOldFile holds the checks common to the
// failures that must leave the old bytes in place.
class PdfExport : public ::testing::Test {
protected:
  void SetUp() override {
    testing::EnsureApplication();
    TfrxReportTitle& band = Report.AddPage().AddBand<TfrxReportTitle>();
    band.SetHeight(1000);
    // The last memo ends at 39 * 24 + 22 = 958, inside the band's height of 1000.
    for (int i = 0; i < 40; ++i) {
      TfrxMemoView& memo = band.AddMemo();
      memo.SetBounds(0, i * 24, 700, 22);
      memo.SetText("Riga " + std::to_string(i) + " àèìòù € “virgolette” d'esempio");
      // Taken together, i % 3 and i % 2 go through all six pairs of family value and weight.
      memo.Font().Family = TFontFamily(i % 3);
      memo.Font().Bold = i % 2;
    }
    ASSERT_TRUE(Report.PrepareReport());
    Target = Scratch.File("Cedolino_2025_01.pdf");
    WriteOld();
  }

  void WriteOld() { testing::WriteFileBytes(Target, OldBytes); }

  void ExpectFailureLeavesTheOldFile(testing::TFaultFileSystem& faults, const std::string& what) {
    {
      testing::TFileSystemOverride installed(faults);
      TfrxPDFExport filter;
      filter.SetFileName(Target);
      try {
        Report.Export(filter);
        ADD_FAILURE() << what << ": the export reported success";
      } catch (const EReportError& error) {
        EXPECT_NE(error.Message.find(Target), std::string::npos) << what << ": " << error.Message;
      }
    }
    EXPECT_EQ(testing::ReadFileBytes(Target), OldBytes) << what;
    EXPECT_EQ(Scratch.Entries(), std::vector<std::string>{"Cedolino_2025_01.pdf"}) << what;
  }

  TfrxReport Report;
  testing::TScratchFolder Scratch;
  std::string Target;
  const std::vector<uint8_t> OldBytes = {'%', 'P', 'D', 'F', '-', '1', '.', '4', ' ', 'o', 'l', 'd'};
};

TEST_F(PdfExport, ReplacesTheTargetThroughAFlushedTemporaryFile) {
  testing::TFaultFileSystem counting;
  {
    testing::TFileSystemOverride installed(counting);
    TfrxPDFExport filter;
    filter.SetFileName(Target);
    EXPECT_TRUE(Report.Export(filter));
  }
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(Target);
  // The old bytes also begin with %PDF-, so the inequality is what shows the replacement.
  EXPECT_NE(bytes, OldBytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
  EXPECT_GE(counting.GetWriteCount(), 1);
  EXPECT_EQ(counting.GetFlushCount(), 2);  // the temporary file, then the folder
  EXPECT_EQ(counting.GetCount(TFileOp::Rename), 1);
  EXPECT_EQ(Scratch.Entries(), std::vector<std::string>{"Cedolino_2025_01.pdf"});
}

TEST_F(PdfExport, AnExportThatReturnedSurvivesACrash) {
  testing::TFaultFileSystem faults;
  faults.KeepOnCrash = [](TFileOp, int64_t) { return false; };
  {
    testing::TFileSystemOverride installed(faults);
    TfrxPDFExport filter;
    filter.SetFileName(Target);
    ASSERT_TRUE(Report.Export(filter));
    EXPECT_EQ(faults.GetUnflushedRenameCount(), 0);
    faults.SimulateCrash();
  }
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(Target);
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
}

TEST_F(PdfExport, AFolderThatCannotBeFlushedIsReportedAsAFailure) {
  testing::TFaultFileSystem faults;
  // Flush 2 is the folder's, after the temporary file's own. The target's bytes are not compared
  // here, only the message and the names in the folder.
  faults.FailOnly(TFileOp::Flush, 2, EIO);
  testing::TFileSystemOverride installed(faults);
  TfrxPDFExport filter;
  filter.SetFileName(Target);
  try {
    Report.Export(filter);
    ADD_FAILURE() << "the export reported success";
  } catch (const EReportError& error) {
    EXPECT_NE(error.Message.find(Target), std::string::npos) << error.Message;
  }
  EXPECT_EQ(Scratch.Entries(), std::vector<std::string>{"Cedolino_2025_01.pdf"});
}

TEST_F(PdfExport, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
  // A fault-free run to another name measures the writes and the size; its file is removed because
  // the later checks expect the target as the only entry.
  testing::TFaultFileSystem counting;
  {
    testing::TFileSystemOverride installed(counting);
    TfrxPDFExport filter;
    filter.SetFileName(Scratch.File("prova.pdf"));
    ASSERT_TRUE(Report.Export(filter));
  }
  const int64_t writes = counting.GetWriteCount();
  const int64_t size = int64_t(testing::ReadFileBytes(Scratch.File("prova.pdf")).size());
  std::filesystem::remove(Scratch.File("prova.pdf"));

  for (int64_t n = 1; n <= writes; ++n) {
    testing::TFaultFileSystem faults;
    // Operations are counted from 1, and a new fault object in each round starts the count afresh.
    faults.FailOnly(TFileOp::Write, n, EIO);
    ExpectFailureLeavesTheOldFile(faults, "write " + std::to_string(n));
  }
  for (TFileOp op : {TFileOp::Create, TFileOp::Flush, TFileOp::Close, TFileOp::Rename}) {
    testing::TFaultFileSystem faults;
    // Breaks the first operation of each kind; for Flush that is the temporary file's, as the
    // folder's has its own test.
    faults.FailOnly(op, 1, EIO);
    ExpectFailureLeavesTheOldFile(faults, "operation " + std::to_string(int(op)));
  }
  testing::TFaultFileSystem full;
  // Half the size of the finished PDF makes the space run out partway through the writing.
  full.DiskFullAfter(size / 2);
  ExpectFailureLeavesTheOldFile(full, "disk full");
}

}  // namespace
}  // namespace orv
