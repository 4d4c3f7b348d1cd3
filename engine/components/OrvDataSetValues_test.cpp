// Values through the fields, a post and a reopen in a fresh program: each kind of column keeps
// what its field showed before the post (text as the Windows-1252 best fit, cut at the column's
// size); memo and BLOB values through streams and through the SQL engine's access.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvVariant.h"
#include "platform/data/BlobFields.h"
#include "platform/os/DateTime.h"
#include "testing/BytesStream.h"
#include "testing/ChildProcess.h"
#include "testing/DataSetTables.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;

// What a field shows, exactly: NULL, or its value in the form of its kind.
std::string Shown(TField& field) {
  // Tested first so that NULL stays distinct from an empty text, which shows as a pair of quotes.
  if (field.IsNull()) return "NULL";
  char text[64];
  switch (field.DataType()) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
      // Seventeen significant digits identify a double exactly, so two equal texts mean two equal
      // values.
      std::snprintf(text, sizeof text, "%.17g", field.AsDateTime());
      return text;
    case ftFloat:
      std::snprintf(text, sizeof text, "%.17g", field.AsFloat());
      return text;
    // The stored integer is shown, not a decimal rendering that could hide a rounding: 0.1 is
    // 1000.
    case ftCurrency: return std::to_string(field.AsCurrency().Value) + " ten-thousandths";
    case ftBlob: {
      testing::TBytesStream bytes;
      static_cast<TBlobField&>(field).SaveToStream(bytes);
      uint32_t sum = 0;
      // The sum depends on the order of the bytes, modulo 2^32: bytes 1, 2 give 33, while 2, 1
      // give 63.
      for (uint8_t b : bytes.Bytes) sum = sum * 31 + b;
      return std::to_string(bytes.Bytes.size()) + " bytes, sum " + std::to_string(sum);
    }
    default: return "'" + field.AsString() + "'";
  }
}

// One assignment to one column of V. The position of a case in the list becomes the ID of its row,
// which is how the reader finds it again.
struct TValueCase {
  const char* Column;
  std::function<void(TField&)> Set;
  const char* Expected;  // what the field shows after the post; nullptr: what it showed before
};

class OrvDataSetValuesTest : public testing::TDataSetTablesTest {
protected:
  OrvDataSetValuesTest() {
    // One column for each kind of value, with S5 narrow enough to cut a text. The primary key
    // gives the reader a fixed row order.
    MakeTable("DB", "V",
              {{"ID", ftInteger}, {"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}, {"TS", ftTimeStamp},
               {"C", ftCurrency}, {"F", ftFloat}, {"I", ftInteger}, {"L", ftLargeint},
               {"B", ftBoolean}, {"S", ftString, 10}, {"S5", ftString, 5},
               {"W", ftWideString, 10}, {"M", ftMemo}, {"BL", ftBlob}},
              {{"PK", "ID", ixPrimary}});
  }
};

TEST_F(OrvDataSetValuesTest, ValuesSurviveAReopenInAnotherProgram) {
  std::vector<uint8_t> mebibyte(1 << 20);
  // The i / 1000 term keeps the pattern from repeating every 256 bytes: byte 744 is 88 and byte
  // 1000 is 89. A piece of the value stored in the wrong place therefore changes the sum.
  for (size_t i = 0; i < mebibyte.size(); ++i) mebibyte[i] = static_cast<uint8_t>(i * 7 + i / 1000);
  // The limits chosen: 0001-01-01 is 1 - 693594 = -693593. For currency, 0.00015 is 1.5 units and
  // gives 2, while -0.00005 is -0.5 and gives 0, as rounding halves to even does. The large
  // integer is 2^62 + 1, whose last unit a double would lose. An empty S and a cleared S are
  // separate cases, because one must stay a value and the other NULL.
  const std::vector<TValueCase> cases = {
      {"D", [](TField& f) { f.SetAsDateTime(0); }, "0"},
      {"D", [](TField& f) { f.SetAsDateTime(EncodeDate(1, 1, 1)); }, "-693593"},
      {"D", [](TField& f) { f.SetAsDateTime(EncodeDate(9999, 12, 31)); }, "2958465"},
      {"T", [](TField& f) { f.SetAsDateTime(0); }, "0"},
      {"T", [](TField& f) { f.SetAsDateTime(EncodeTime(14, 30, 0, 0)); }, nullptr},
      {"T", [](TField& f) { f.SetAsDateTime(EncodeTime(23, 59, 59, 999)); }, nullptr},
      {"DT",
       [](TField& f) { f.SetAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999)); },
       nullptr},
      {"TS",
       [](TField& f) { f.SetAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999)); },
       nullptr},
      {"C", [](TField& f) { f.SetAsFloat(0.1); }, "1000 ten-thousandths"},
      {"C", [](TField& f) { f.SetAsFloat(1234567.8901); }, "12345678901 ten-thousandths"},
      {"C", [](TField& f) { f.SetAsFloat(0.00015); }, "2 ten-thousandths"},
      {"C", [](TField& f) { f.SetAsFloat(-0.00005); }, "0 ten-thousandths"},
      {"F", [](TField& f) { f.SetAsFloat(0.1); }, "0.10000000000000001"},
      {"I", [](TField& f) { f.SetAsInteger(INT32_MIN); }, "'-2147483648'"},
      {"L", [](TField& f) { f.SetAsLargeInt((int64_t{1} << 62) + 1); }, "'4611686018427387905'"},
      {"B", [](TField& f) { f.SetAsBoolean(true); }, "'True'"},
      {"B", [](TField& f) { f.SetAsBoolean(false); }, "'False'"},
      {"B", [](TField& f) { f.Clear(); }, "NULL"},
      {"S", [](TField& f) { f.SetAsString("àèìòù€"); }, "'àèìòù€'"},
      {"S", [](TField& f) { f.SetAsString("Ștefan"); }, "'Stefan'"},
      {"S5", [](TField& f) { f.SetAsString("Claudia"); }, "'Claud'"},
      {"S", [](TField& f) { f.SetAsString(""); }, "''"},
      {"S", [](TField& f) { f.Clear(); }, "NULL"},
      {"W", [](TField& f) { f.SetAsWideString(u"ș€"); }, "'ș€'"},
      {"M", [](TField& f) { f.SetAsString("Una nota\nsu due righe"); }, "'Una nota\nsu due righe'"},
      {"BL",
       [&](TField& f) {
         testing::TBytesStream bytes;
         bytes.Bytes = mebibyte;
         static_cast<TBlobField&>(f).LoadFromStream(bytes);
       },
       nullptr},
  };
  std::vector<std::string> before, after;
  {
    auto table = NewTable("DB", "V");
    table->Open();
    for (size_t i = 0; i < cases.size(); ++i) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(static_cast<int32_t>(i));
      TField& field = *table->FieldByName(cases[i].Column);
      cases[i].Set(field);
      // Read before Post, so the field must already show the cut or converted value that the table
      // will keep.
      before.push_back(Shown(field));
      table->Post();
    }
  }
  // The table above is gone with its block and the database is closed here, so the reader opens
  // the file afresh instead of sharing an open one.
  FDatabase->Close();
  const std::string report = File("report.txt");
  testing::TChildProcess reader([&](testing::TChildProcess&) {
    FDatabase->Open();
    auto table = NewTable("DB", "V");
    // Rows must come in ID order, since the loop below pairs the n-th row with the n-th case and
    // calls Next once for each.
    table->SetIndexName("PK");
    table->Open();
    std::ofstream out(report);
    for (const TValueCase& c : cases) {
      // A unit separator ends each value, because the memo's text contains a line break and lines
      // could not be told apart.
      out << Shown(*table->FieldByName(c.Column)) << '\x1f';
      table->Next();
    }
  });
  // The report is complete once the child has ended; a failure there stops the test before the
  // file is read.
  ASSERT_EQ(reader.Wait(), 0);
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line, '\x1f')) after.push_back(line);
  // Guards the indexing of after below, should the reader have written fewer values.
  ASSERT_EQ(after.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].Column) + " case " + std::to_string(i));
    EXPECT_EQ(after[i], before[i]);
    if (cases[i].Expected) {
      EXPECT_EQ(before[i], cases[i].Expected);
    }
  }
}

// A text set through the SQL engine's access goes into a memo without the zero that ends it.
TEST_F(OrvDataSetValuesTest, TextIntoAMemoThroughTheEngineAccess) {
  auto table = NewTable("DB", "V");
  table->Open();
  table->Append();
  table->FieldByName("ID")->SetAsInteger(1);
  TOrvVariant text;
  text.SetAsAnsiString(AnsiString("abc"));
  // This access counts fields from 0, so the 1-based field number is reduced by one.
  table->SetFieldValue(text, table->FieldByName("M")->FieldNo() - 1, false);
  table->Post();
  EXPECT_EQ(table->FieldByName("M")->AsString(), "abc");
  TOrvVariant read;
  table->GetFieldValue(read, table->FieldByName("M")->FieldNo() - 1, false);
  // Three bytes for abc; with the ending zero stored too it would be 4.
  EXPECT_EQ(read.GetDataSize(), 3);
}

// A stream for writing needs an edit; one for reading of a browsed record serves.
TEST_F(OrvDataSetValuesTest, BlobStreamsForWritingNeedAnEdit) {
  auto table = NewTable("DB", "V");
  table->Open();
  table->Append();
  table->FieldByName("ID")->SetAsInteger(1);
  table->FieldByName("M")->SetAsString("memo");
  table->Post();
  TField* memo = table->FieldByName("M");
  // After Post the dataset is browsing, so asking for a writing stream raises 10111, while the
  // reading stream on the next line is given.
  EXPECT_EQ(testing::NativeErrorOf([&] { table->CreateBlobStream(memo, bmWrite); }), 10111);
  EXPECT_EQ(table->CreateBlobStream(memo, bmRead)->GetSize(), 4);
  table->Edit();
  {
    // The inner block destroys the stream before Modified is asked: opening one for writing and
    // closing it unwritten must not mark the record as changed.
    auto stream = table->CreateBlobStream(memo, bmReadWrite);
    EXPECT_EQ(stream->GetSize(), 4);
  }
  EXPECT_FALSE(table->Modified());
  table->Cancel();
}

// The BLOB of a record another program deleted reads empty and refreshes the dataset once.
TEST_F(OrvDataSetValuesTest, BlobOfADeletedRecordReadsEmpty) {
  AddOtherProgram();
  {
    auto writer = NewTable("DB", "V");
    writer->Open();
    for (int id : {1, 2}) {
      writer->Append();
      writer->FieldByName("ID")->SetAsInteger(id);
      writer->FieldByName("M")->SetAsString("memo " + std::to_string(id));
      writer->Post();
    }
  }
  auto table = NewTable("DB", "V");
  table->SetIndexName("PK");
  // The table stands on ID 1 and holds that record in its buffer before the other session deletes
  // it.
  table->Open();
  int refreshes = 0;
  table->SetBeforeRefresh([&](TDataSet&) { ++refreshes; });
  auto other = NewTable("DB", "V");
  other->SetSessionName("OTHER");
  other->SetIndexName("PK");
  other->Open();
  // The other table also opened on its first row under PK, so this removes ID 1.
  other->Delete();
  // The empty text belongs to the deleted record. Reading it causes the refresh, which moves the
  // table on to ID 2.
  EXPECT_EQ(table->FieldByName("M")->AsString(), "");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(table->FieldByName("M")->AsString(), "memo 2");
  // Still one: a memo whose record exists is read without another refresh.
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace orv
