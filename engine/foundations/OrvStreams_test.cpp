/*
 * Checks the memory, file and temporary streams, the block copies between streams, and the helpers
 * that move an exact number of bytes. The memory stream is compared step by step with a simple
 * byte vector model, and the rest is checked with small fixed inputs whose positions, sizes, error
 * codes and message texts are written out. Failures of the disk are produced by a fault file
 * system installed for the length of a test or block. The small helpers at the top write text,
 * read a stream back without disturbing its position, and record progress reports.
 */
#include "engine/foundations/OrvStreams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Exception.h"
#include "testing/FaultFileSystem.h"
#include "testing/LeakGuard.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::Raised;
using testing::TFaultFileSystem;
using testing::TFileSystemOverride;
using testing::TScratchFolder;
using testing::TTmpDirOverride;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The whole contents of a stream, read from 0; the position is put back.
std::vector<uint8_t> Contents(TStream& stream) {
  // Saved so that a test can go on checking the position after looking at the data. The block size
  // test depends on it: it calls this at position INT64_MAX - 1 and expects the same position
  // afterwards.
  const int64_t position = stream.GetPosition();
  std::vector<uint8_t> data(static_cast<size_t>(stream.GetSize()));
  stream.SetPosition(0);
  // An empty vector may hand out a null pointer, so an empty stream is not read.
  if (!data.empty()) {
    EXPECT_EQ(stream.Read(data.data(), static_cast<int32_t>(data.size())),
              static_cast<int32_t>(data.size()));
  }
  stream.SetPosition(position);
  return data;
}

// Writes at the current position and leaves the stream after the text. The count returned by Write
// is not looked at, so callers judge the outcome by the contents, the position or the raised
// error.
void Fill(TStream& stream, const std::string& text) {
  stream.Write(text.data(), static_cast<int32_t>(text.size()));
}

// --- Memory stream ---------------------------------------------------------------------------

// The expected behaviour, on a plain byte vector: a write past the end grows the data with zeros
// in the gap, a size change zero-fills what it adds, positions are never clamped by a seek, and
// nothing moves at a negative position.
struct TByteModel {
  std::vector<uint8_t> data;
  int64_t position = 0;

  int32_t Read(uint8_t* out, int32_t count) {
    const auto size = static_cast<int64_t>(data.size());
    // A refused read leaves out untouched, which the random test notices through its filler bytes.
    if (count < 1 || position < 0 || position >= size) return 0;
    // With 10 bytes of data, position 8 and count 5, only 2 bytes are given.
    const auto n = static_cast<int32_t>(std::min<int64_t>(count, size - position));
    std::memcpy(out, data.data() + position, static_cast<size_t>(n));
    position += n;
    return n;
  }
  int32_t Write(const uint8_t* in, int32_t count) {
    if (count < 1 || position < 0) return 0;
    // With 3 bytes of data, a 2-byte write at position 5 makes the size 7, and bytes 3 and 4
    // become zero.
    if (position + count > static_cast<int64_t>(data.size()))
      data.resize(static_cast<size_t>(position + count), 0);
    std::memcpy(data.data() + position, in, static_cast<size_t>(count));
    position += count;
    return count;
  }
  void SetSize(int64_t size) {
    // A negative size counts as 0. The position only moves back when it lies past the new end; a
    // negative position stays as it is, since the smaller value wins.
    data.resize(static_cast<size_t>(std::max<int64_t>(size, 0)), 0);
    position = std::min<int64_t>(position, static_cast<int64_t>(data.size()));
  }
};

// Applies the same operation to the stream and the model, then compares position, size and data
// after it. The seeds are fixed, so a failing run repeats exactly, and the trace and step number
// tell where it went wrong.
TEST(OrvMemoryStreamTest, MatchesAByteVectorOverRandomOperations) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Both bounds are inclusive.
    auto pick = [&](int64_t low, int64_t high) {
      return std::uniform_int_distribution<int64_t>(low, high)(rng);
    };
    TOrvMemoryStream stream;
    TByteModel model;
    std::vector<uint8_t> in(300), out(300), expected(300);
    for (int step = 0; step < 3000; ++step) {
      const auto size = static_cast<int64_t>(model.data.size());
      // The weights are 2 seeks, 3 reads, 4 writes and 1 size change in 10, so the data tends to
      // be there when a read comes.
      switch (pick(0, 9)) {
        case 0: case 1: {  // seek anywhere: before the start, inside, past the end
          const int64_t target = pick(-20, size + 60);
          const int origin = static_cast<int>(pick(0, 2));
          // The target is chosen first and the offset derived from it, so the three origins can
          // reach the same places. With size 50, target 60 and origin 2, the offset is 10. The
          // cast below needs the enumerators to be numbered start, current, end from 0.
          const int64_t base = origin == 0 ? 0 : origin == 1 ? model.position : size;
          ASSERT_EQ(stream.Seek(target - base, static_cast<TSeekOrigin>(origin)), target);
          model.position = target;
          break;
        }
        case 2: case 3: case 4: {
          const auto count = static_cast<int32_t>(pick(-2, 300));
          // Equal filler in both buffers lets the whole 300 bytes be compared, so a read that
          // touches bytes beyond the count it returns is caught too.
          std::fill(out.begin(), out.end(), 0xEE);
          std::fill(expected.begin(), expected.end(), 0xEE);
          ASSERT_EQ(stream.Read(out.data(), count), model.Read(expected.data(), count));
          ASSERT_EQ(out, expected);
          break;
        }
        case 5: case 6: case 7: case 8: {
          // Counts from -2 to 0 exercise the calls that must do nothing and return 0.
          const auto count = static_cast<int32_t>(pick(-2, 300));
          for (auto& b : in) b = static_cast<uint8_t>(rng());
          ASSERT_EQ(stream.Write(in.data(), count), model.Write(in.data(), count));
          break;
        }
        default: {
          // One size change in six asks for -3 to 0 and so empties the stream; the others pick a
          // size from 1 up to 200 past the present one, which covers both shrinking and growing.
          const int64_t newSize = pick(0, 5) == 0 ? pick(-3, 0) : pick(1, size + 200);
          stream.SetSize(newSize);
          model.SetSize(newSize);
          break;
        }
      }
      ASSERT_EQ(stream.GetPosition(), model.position) << "step " << step;
      ASSERT_EQ(stream.GetSize(), static_cast<int64_t>(model.data.size())) << "step " << step;
      ASSERT_GE(stream.GetAllocatedBufferSize(), stream.GetSize());
      // For an empty stream the buffer may be null; the range is then empty and equals the empty
      // model.
      ASSERT_EQ(std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()),
                model.data)
          << "step " << step;
    }
  }
}

TEST(OrvMemoryStreamTest, ShrinkingKeepsTheBlockAndZeroFreesIt) {
  // Created before the stream allocates, so the block counts against it. The stream is still alive
  // at the last check, which shows that SetSize(0) itself frees the block and not the destructor.
  testing::TLeakGuard guard;
  TOrvMemoryStream stream;
  stream.SetSize(10);
  EXPECT_EQ(stream.GetAllocatedBufferSize(), 10);  // a first block is exactly the size asked
  stream.SetPosition(8);
  stream.SetSize(5);
  EXPECT_EQ(stream.GetAllocatedBufferSize(), 10);
  EXPECT_EQ(stream.GetPosition(), 5);  // moved back to the new end
  char buf[10];
  // The block still holds 10 bytes, but a read stops at the size, 5.
  stream.SetPosition(0);
  EXPECT_EQ(stream.Read(buf, 10), 5);
  // 11 no longer fits the block of 10. The new block is twice the size asked, 22, and not twice
  // the old block, which would be 20.
  stream.SetSize(11);
  EXPECT_EQ(stream.GetAllocatedBufferSize(), 22);  // growth doubles
  stream.SetSize(0);
  EXPECT_EQ(stream.GetBuffer(), nullptr);
  EXPECT_EQ(stream.GetAllocatedBufferSize(), 0);
  EXPECT_EQ(guard.Leaked(), 0);  // the block went back to the memory manager
}

TEST(OrvMemoryStreamTest, ConstructorTakesOverABlockOrAllocatesAhead) {
  // The constructor below gets no length, so the expected 37 has to come from the block itself.
  // The test does not free it, as the block belongs to the stream from then on.
  void* block = MemoryManager().GetMem(37);
  std::memset(block, 'q', 37);
  TOrvMemoryStream owner(block);
  EXPECT_EQ(owner.GetSize(), 37);
  EXPECT_EQ(owner.GetAllocatedBufferSize(), 37);
  EXPECT_EQ(owner.GetPosition(), 0);
  EXPECT_EQ(Contents(owner), std::vector<uint8_t>(37, 'q'));

  // Without a block, the second argument only reserves room: the size stays 0, and the three bytes
  // written next fit without a new allocation.
  TOrvMemoryStream ahead(nullptr, 1000);
  EXPECT_EQ(ahead.GetSize(), 0);
  EXPECT_EQ(ahead.GetAllocatedBufferSize(), 1000);
  Fill(ahead, "abc");
  EXPECT_EQ(ahead.GetAllocatedBufferSize(), 1000);
  EXPECT_EQ(ahead.GetBlockSize(), 102400);
  EXPECT_FALSE(ahead.GetModified());
}

TEST(OrvMemoryStreamTest, SizesBeyondOneBlockRaiseAndLeaveTheStreamAlone) {
  TOrvMemoryStream stream;
  Fill(stream, "abc");
  // One byte more than a 32-bit signed size can express.
  EXPECT_EQ(Raised([&] { stream.SetSize(int64_t{INT32_MAX} + 1); }).NativeError, 30015);
  // The seek far past the end is accepted; it is the write that fails. Its end would be 2147483646
  // + 2 = 2147483648, the figure named in the message.
  const EOrvException e = Raised([&] {
    stream.Seek(int64_t{INT32_MAX} - 1, TSeekOrigin::soBeginning);
    stream.Write("xy", 2);
  });
  EXPECT_EQ(e.NativeError, 30015);
  EXPECT_EQ(e.Message, "GetMem error: Invalid block size 2147483648 - Native error: 30015");
  // Here the end, INT64_MAX - 1 + 3, cannot even be held in 64 bits, so adding first and comparing
  // afterwards would not do. The write has to fail with the same code as a merely oversized one.
  stream.Seek(INT64_MAX - 1, TSeekOrigin::soBeginning);
  EXPECT_EQ(Raised([&] { stream.Write("xyz", 3); }).NativeError, 30015);  // end past 64 bits
  EXPECT_EQ(Contents(stream), Bytes("abc"));
  // The position in the text is still INT64_MAX - 1, as the failed write did not move it and
  // Contents put it back. The refused seek must leave it there as well.
  EXPECT_EQ(Raised([&] { stream.Seek(int64_t{10}, TSeekOrigin::soCurrent); }).Message,
            "Stream position out of range. Position = 9223372036854775806, Offset = 10 - Native "
            "error: 10520");
  EXPECT_EQ(stream.GetPosition(), INT64_MAX - 1);
}

// --- Block copies ----------------------------------------------------------------------------

struct TProgressLog {
  std::vector<double> percents;
  // The returned callback keeps a pointer to this log, so the log has to exist for as long as the
  // stream may report progress. It also checks that the stream passes itself as the sender.
  TOrvNoCancelProgressEvent Event(TOrvStream* expectedSender) {
    return [this, expectedSender](TOrvStream* sender, double percent) {
      EXPECT_EQ(sender, expectedSender);
      percents.push_back(percent);
    };
  }
};

// Even with nothing to copy, the start and the end of the work are reported, and the target keeps
// its bytes and its position.
TEST(OrvStreamCopyTest, SaveToStreamOfAnEmptyStreamWritesNothing) {
  TOrvMemoryStream empty, target;
  Fill(target, "xyz");
  target.SetPosition(1);
  TProgressLog log;
  empty.SetOnProgress(log.Event(&empty));
  empty.SaveToStream(target);
  EXPECT_EQ(log.percents, (std::vector<double>{0, 100}));
  EXPECT_EQ(target.GetPosition(), 1);
  EXPECT_EQ(Contents(target), Bytes("xyz"));
}

TEST(OrvStreamCopyTest, SaveToStreamCopiesInBlocksAndRestoresBothPositions) {
  TOrvMemoryStream source, target;
  Fill(source, "0123456789");
  // The position of the source does not limit the copy: the whole contents are saved from 0, and 7
  // is only restored afterwards.
  source.SetPosition(7);
  Fill(target, "ab");
  target.SetPosition(1);
  source.SetBlockSize(4);
  TProgressLog log;
  source.SetOnProgress(log.Event(&source));
  source.SaveToStream(target);
  EXPECT_EQ(Contents(target), Bytes("a0123456789"));  // written at the target's position
  EXPECT_EQ(source.GetPosition(), 7);
  EXPECT_EQ(target.GetPosition(), 1);
  // Ten bytes in blocks of 4 go as 4, 4 and 2, giving 40, 80 and 100. The leading 0 and the
  // closing 100 are reported apart from the blocks, hence the doubled 100.
  EXPECT_EQ(log.percents, (std::vector<double>{0, 40, 80, 100, 100}));
}

TEST(OrvStreamCopyTest, LoadFromStreamWithPositionReplacesContentsAndRestoresPositions) {
  TOrvMemoryStream source, target;
  Fill(source, "0123456789");
  source.SetPosition(2);
  Fill(target, "old contents");
  target.SetPosition(4);
  // The loading stream supplies the block size and receives the progress events, not the one being
  // read.
  target.SetBlockSize(2);
  TProgressLog log;
  target.SetOnProgress(log.Event(&target));
  target.LoadFromStreamWithPosition(source, 3, 5);
  EXPECT_EQ(Contents(target), Bytes("34567"));
  EXPECT_EQ(source.GetPosition(), 2);
  EXPECT_EQ(target.GetPosition(), 4);
  // Progress follows the position in the source against its full size of 10, not the 5 bytes asked
  // for. Starting at 3, blocks of 2, 2 and 1 end at 5, 7 and 8, so 50, 70 and 80 are reported
  // before the closing 100.
  EXPECT_EQ(log.percents, (std::vector<double>{0, 50, 70, 80, 100}));

  // Loads everything, although the source stands at position 2.
  target.LoadFromStream(source);
  EXPECT_EQ(Contents(target), Bytes("0123456789"));
  TOrvMemoryStream empty;
  target.LoadFromStream(empty);
  EXPECT_EQ(target.GetSize(), 0);
}

// The code tells which step failed: 10147 for the write in SaveToStream, 10148 for the read in a
// load, 10149 for the write in a load. The figures describe the block that failed and not the
// whole copy.
TEST(OrvStreamCopyTest, CopyFailuresRaiseTheirCodesWithExactTexts) {
  TOrvMemoryStream source, target;
  Fill(source, "0123456789");
  source.SetBlockSize(4);
  target.SetBlockSize(4);

  // Six bytes from position 6 are asked of a 10-byte source. The first block of 4 succeeds and
  // reaches 10; the second, of the 2 bytes left, gets nothing, which explains the position and
  // block size in the text.
  EXPECT_EQ(Raised([&] { target.LoadFromStreamWithPosition(source, 6, 6); }).Message,
            "Cannot read from stream. Position = 10, Stream size = 10, Block size = 2, "
            "Bytes Read = 0 - Native error: 10148");
  // A file cannot be placed before its start; the copy must not start elsewhere.
  TScratchFolder folder;
  source.SaveToFile(folder.File("f"));
  TOrvFileStream file(folder.File("f"), fmOpenRead | fmShareDenyNone);
  EXPECT_EQ(Raised([&] { target.LoadFromStreamWithPosition(file, -2, 6); }).Message,
            "Cannot read from stream. Position = -2, Stream size = 10, Block size = 4, "
            "Bytes Read = 0 - Native error: 10148");

  // A target that takes no bytes (a file opened for reading only).
  EXPECT_EQ(Raised([&] { source.SaveToStream(file); }).Message,
            "Cannot write to stream. Position = 0, Stream size = 10, Block size = 4, "
            "Bytes Write = 0 - Native error: 10147");
  {
    // Declaration order matters: locals are destroyed in reverse, so the failing stream closes
    // while the override is still installed, and the override goes before the fault object it
    // refers to.
    TFaultFileSystem fault;
    TFileSystemOverride install(fault);
    fault.FailWritesFrom(1);
    TOrvFileStream failing(folder.File("g"), fmCreate);
    failing.SetBlockSize(4);
    EXPECT_EQ(Raised([&] { failing.LoadFromStream(source); }).Message,
              "Cannot write to stream. Position = 0, Stream size = 0, Block size = 4, "
              "Bytes Write = 0 - Native error: 10149");
  }

  // SaveToStream and LoadFromStream refuse a zero block size with different codes. Both streams
  // get 0, so the outcome does not hinge on whose block size is consulted.
  source.SetBlockSize(0);
  target.SetBlockSize(0);
  EXPECT_EQ(Raised([&] { source.SaveToStream(target); }).Message,
            "Stream block size = 0 is not allowed - Native error: 10418");
  EXPECT_EQ(Raised([&] { target.LoadFromStream(source); }).Message,
            "Stream block size = 0 is not allowed - Native error: 10419");
}

// --- Exact moves -----------------------------------------------------------------------------

TEST(OrvStreamExactTest, ShortMovesRaiseTheCallersCodeWithTheFigures) {
  TOrvMemoryStream stream;
  Fill(stream, "abcde");
  char buf[8];
  // Fill left the position at the end, so there is nothing to read.
  EXPECT_EQ(Raised([&] { ReadStreamExact(buf, 4, stream, 12345); }).Message,
            "Cannot read from stream. Position = 5, Stream size = 5, Block size = 4, "
            "Bytes Read = 0 - Native error: 12345");
  stream.SetPosition(3);
  const EOrvException shortRead = Raised([&] { ReadStreamExact(buf, 4, stream, 777); });
  EXPECT_EQ(shortRead.NativeError, 777);
  // The text gives the position before the read, 3, together with the 2 bytes that were obtained.
  // A code of fewer than five digits is padded on the left to a width of five, so 777 follows
  // three spaces in all.
  EXPECT_EQ(shortRead.Message,
            "Cannot read from stream. Position = 3, Stream size = 5, Block size = 4, "
            "Bytes Read = 2 - Native error:   777");

  // Reading 3 bytes from 1 stops at 4, so the write that follows replaces the "e" and adds one
  // byte.
  stream.SetPosition(1);
  ReadStreamExact(buf, 3, stream, 1);
  EXPECT_EQ(std::string(buf, 3), "bcd");
  WriteStreamExact("XY", 2, stream, 1);
  EXPECT_EQ(Contents(stream), Bytes("abcdXY"));

  // A memory stream accepts a position before its start, but a write there takes nothing, and the
  // exact write turns that into an error.
  stream.Seek(int64_t{-1}, TSeekOrigin::soBeginning);
  EXPECT_EQ(Raised([&] { WriteStreamExact("Z", 1, stream, 20001); }).Message,
            "Cannot write to stream. Position = -1, Stream size = 6, Block size = 1, "
            "Bytes Write = 0 - Native error: 20001");
}

TEST(OrvStreamExactTest, SeekStreamExactRaisesWhenThePositionIsRefused) {
  TScratchFolder folder;
  TOrvFileStream file(folder.File("f"), fmCreate);
  Fill(file, "0123456789");
  file.SetPosition(3);
  // The error code comes before the position in the arguments: 1 is the code, 12 the target.
  SeekStreamExact(file, 1, 12);  // past the end is allowed
  EXPECT_EQ(file.GetPosition(), 12);
  file.SetPosition(3);
  // Unlike a memory stream, a file refuses a negative position. The text names the position still
  // in force, which must be unchanged afterwards.
  EXPECT_EQ(Raised([&] { SeekStreamExact(file, 4242, -1); }).Message,
            "Cannot set stream position to -1. Position = 3, Size = 10 - Native error:  4242");
  EXPECT_EQ(file.GetPosition(), 3);
}

// --- File stream -----------------------------------------------------------------------------

TEST(OrvFileStreamTest, CreateAndOpenFailuresRaiseWithTheNameAndMode) {
  TScratchFolder folder;
  const std::string missing = folder.File("no/such/folder/x");
  EXPECT_EQ(Raised([&] { TOrvFileStream s(missing, fmCreate); }).Message,
            "Cannot create file. FileName = " + missing + " - Native error: 10104");
  // The combined mode bits appear in the text as a decimal number.
  EXPECT_EQ(Raised([&] { TOrvFileStream s(missing, fmOpenRead | fmShareDenyWrite); }).Message,
            "Cannot open file. FileName = " + missing + ", Mode = 32 - Native error: 10105");
  EXPECT_EQ(Raised([&] { TOrvFileStream s(folder.File("a"), 0x0003); }).NativeError, 10105);
}

TEST(OrvFileStreamTest, SizeChangesKeepOrClampThePosition) {
  TScratchFolder folder;
  TOrvFileStream file(folder.File("f"), fmCreate);
  EXPECT_EQ(file.GetMode(), fmCreate);
  EXPECT_FALSE(file.GetIsTemporary());
  EXPECT_EQ(file.GetBlockSize(), 102400);
  Fill(file, "0123456789");
  // Growing must leave a position inside the data alone, while the later shrink from 20 to 6 has
  // to pull position 8 back to the new end.
  file.SetPosition(4);
  file.SetSize(20);
  EXPECT_EQ(file.GetPosition(), 4);
  EXPECT_EQ(file.GetSize(), 20);
  file.SetPosition(8);
  file.SetSize(6);
  EXPECT_EQ(file.GetPosition(), 6);
  EXPECT_EQ(Contents(file), Bytes("012345"));
  // A negative size is an error for a file, whereas the memory stream treats it as 0.
  EXPECT_THROW(file.SetSize(-1), EOSError);
}

TEST(OrvFileStreamTest, SaveToFileAndLoadFromFileRoundTrip) {
  TScratchFolder folder;
  TOrvMemoryStream source;
  // More than two default blocks of 102400, so the copy needs a third, partial block of 45200
  // bytes. Random bytes make a swapped or repeated block visible.
  std::vector<uint8_t> data(250000);
  std::mt19937 rng(7);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  source.Write(data.data(), static_cast<int32_t>(data.size()));
  source.SaveToFile(folder.File("copy"));
  TOrvMemoryStream loaded;
  loaded.LoadFromFile(folder.File("copy"));
  EXPECT_EQ(Contents(loaded), data);
  // The file is opened by the load itself, so a missing one raises the open error and not a copy
  // error.
  EXPECT_EQ(Raised([&] { loaded.LoadFromFile(folder.File("none")); }).NativeError, 10105);
}

TEST(OrvFileStreamTest, AFailingWriteReachesTheCallerAsAShortCount) {
  TScratchFolder folder;
  TFaultFileSystem fault;
  TFileSystemOverride install(fault);
  TOrvFileStream file(folder.File("f"), fmCreate);

  // The first 5 of the 8 bytes still reach the file. The exact write then reports a count of 5,
  // the position before the write and the size after it.
  fault.DiskFullAfter(5);
  EXPECT_EQ(Raised([&] { WriteStreamExact("01234567", 8, file, 12345); }).Message,
            "Cannot write to stream. Position = 0, Stream size = 5, Block size = 8, "
            "Bytes Write = 5 - Native error: 12345");
  EXPECT_EQ(file.Write("x", 1), 0);  // the full disk's error counts as nothing written

  fault.DiskFullAfter(-1);
  fault.FailReadsFrom(1);
  file.SetPosition(0);
  char buf[4];
  // A failing read also comes back as a count of 0 and not as an exception, so a caller cannot
  // tell it from the end of the data by the count alone.
  EXPECT_EQ(file.Read(buf, 4), 0);
}

// --- Temporary stream ------------------------------------------------------------------------

class OrvTemporaryStreamTest : public ::testing::Test {
protected:
  // Must stay declared before tmpdir, whose initializer uses its path; members are initialized in
  // the order of declaration.
  TScratchFolder folder;
  TTmpDirOverride tmpdir{folder.Path()};
};

TEST_F(OrvTemporaryStreamTest, MovesToAFileOnePastTheLimitAndTheFileGoesWithTheStream) {
  // One byte more than the default limit, so that the last byte alone decides.
  std::vector<uint8_t> data(1048577);
  std::mt19937 rng(11);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  {
    TOrvTemporaryStream stream;
    EXPECT_EQ(stream.GetMemoryLimit(), 1048576);
    // Reaching the limit exactly is still allowed in memory, and no file may appear in the folder
    // yet.
    EXPECT_EQ(stream.Write(data.data(), 1048576), 1048576);
    EXPECT_TRUE(stream.GetInMemory());
    EXPECT_EQ(stream.GetFileStream(), nullptr);
    EXPECT_TRUE(stream.GetFileName().empty());
    EXPECT_TRUE(folder.Entries().empty());

    // The move happens inside this write. Afterwards the memory stream is gone, the position goes
    // on as before, and the earlier bytes have to be found in the file.
    EXPECT_EQ(stream.Write(data.data() + 1048576, 1), 1);
    EXPECT_FALSE(stream.GetInMemory());
    EXPECT_EQ(stream.GetMemoryStream(), nullptr);
    ASSERT_NE(stream.GetFileStream(), nullptr);
    EXPECT_TRUE(stream.GetFileStream()->GetIsTemporary());
    // A search that may only match at index 0 serves as a test for the beginning of the name.
    EXPECT_EQ(stream.GetFileName().rfind(folder.Path() + "/Orv", 0), 0u) << stream.GetFileName();
    EXPECT_EQ(stream.GetPosition(), 1048577);
    EXPECT_EQ(Contents(stream), data);
  }
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(OrvTemporaryStreamTest, OverwritingCanMoveTheDataSinceTheTestIsSizePlusCount) {
  TOrvTemporaryStream stream;
  stream.SetMemoryLimit(8);
  Fill(stream, "01234567");
  // The write would end at 4 and leave the size at 8, yet size plus count is 8 + 2 = 10, which
  // exceeds the limit of 8 and triggers the move.
  stream.SetPosition(2);
  Fill(stream, "ab");
  EXPECT_FALSE(stream.GetInMemory());
  EXPECT_EQ(stream.GetPosition(), 4);
  EXPECT_EQ(Contents(stream), Bytes("01ab4567"));
}

TEST_F(OrvTemporaryStreamTest, AWriteFarPastTheEndMovesTheDataInsteadOfGrowingMemory) {
  TOrvTemporaryStream stream;
  stream.SetMemoryLimit(1024);
  // Size plus count is only 1 here, far below the limit. The end of the write, 50000001, must
  // therefore count as well, or memory would grow to cover the gap.
  stream.SetPosition(50000000);
  Fill(stream, "x");
  EXPECT_FALSE(stream.GetInMemory());
  EXPECT_EQ(stream.GetSize(), 50000001);
}

// Growing by a size change is held to the limit as a write is: 200 MiB never sits in memory.
TEST_F(OrvTemporaryStreamTest, GrowingPastTheLimitBySetSizeMovesTheDataToAFile) {
  TOrvTemporaryStream stream;
  stream.SetMemoryLimit(1024);
  Fill(stream, "a");
  // Exactly the limit, so the data may stay in memory.
  stream.SetSize(int64_t{1024});
  EXPECT_TRUE(stream.GetInMemory());
  stream.SetPosition(1);
  // Started while the stream already holds its memory block. The move gives that block back, so
  // the balance may be negative; above 0 would mean that growing had left more engine memory in
  // use.
  const testing::TLeakGuard engineMemory;
  stream.SetSize(int64_t{200} << 20);
  EXPECT_FALSE(stream.GetInMemory());
  EXPECT_LE(engineMemory.Leaked(), 0);
  EXPECT_EQ(stream.GetSize(), int64_t{200} << 20);
  EXPECT_EQ(stream.GetPosition(), 1);
  stream.SetPosition(0);
  // The second byte lies in the part added by the size changes and has to read as zero.
  char first[2] = {};
  EXPECT_EQ(stream.Read(first, 2), 2);
  EXPECT_EQ(first[0], 'a');
  EXPECT_EQ(first[1], 0);
}

// Near the end of the 64-bit range a write's end cannot be computed: it is refused and nothing
// moves, neither the bytes nor the data into a file.
TEST_F(OrvTemporaryStreamTest, WriteEndingPastTheLargestPositionIsRefused) {
  TOrvTemporaryStream stream;
  Fill(stream, "abc");
  // Four bytes from here would end 2 past INT64_MAX.
  stream.SetPosition(INT64_MAX - 2);
  EXPECT_EQ(Raised([&] { stream.Write("wxyz", 4); }).NativeError, 10523);
  EXPECT_TRUE(stream.GetInMemory());
  EXPECT_EQ(Contents(stream), Bytes("abc"));
}

TEST_F(OrvTemporaryStreamTest, WithTempFilesDisabledItStaysInMemory) {
  TOrvTemporaryStream stream(true);
  // 4096 bytes over the default limit, so the write would cause a move if temporary files were
  // enabled.
  std::vector<uint8_t> data(1048576 + 4096, 'z');
  EXPECT_EQ(stream.Write(data.data(), static_cast<int32_t>(data.size())),
            static_cast<int32_t>(data.size()));
  EXPECT_TRUE(stream.GetInMemory());
  EXPECT_TRUE(stream.GetDisableTempFiles());
  EXPECT_EQ(stream.GetSize(), static_cast<int64_t>(data.size()));
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(OrvTemporaryStreamTest, AFailedMoveKeepsTheDataInMemory) {
  TFaultFileSystem fault;
  TFileSystemOverride install(fault);
  // Creating the file still works; only the copy into it fails. The error is therefore 10149, the
  // code of a failed write during a load, and not the 10104 of a failed create.
  fault.FailWritesFrom(1, ENOSPC);
  TOrvTemporaryStream stream;
  stream.SetMemoryLimit(4);
  // Four bytes fill the limit exactly. The fifth one below starts the move, and since that fails,
  // the byte itself must not be stored either.
  Fill(stream, "abcd");
  EXPECT_EQ(Raised([&] { Fill(stream, "e"); }).NativeError, 10149);
  EXPECT_TRUE(stream.GetInMemory());
  EXPECT_TRUE(stream.GetFileName().empty());
  EXPECT_EQ(Contents(stream), Bytes("abcd"));
  EXPECT_TRUE(folder.Entries().empty());  // no name left behind either
}

TEST_F(OrvTemporaryStreamTest, ItsFileComesFromTheInstalledFileSystemWithoutAName) {
  TFaultFileSystem fault;
  TFileSystemOverride install(fault);
  TOrvTemporaryStream stream;
  stream.SetMemoryLimit(4);
  Fill(stream, "abcde");
  ASSERT_FALSE(stream.GetInMemory());
  // The count shows that the file was requested through the installed file system, and only once.
  EXPECT_EQ(fault.GetCount(testing::TFileOp::Create), 1);
  EXPECT_EQ(stream.GetFileName().rfind(folder.Path() + "/Orv", 0), 0u) << stream.GetFileName();
  EXPECT_LE(stream.GetFileName().size(), 260u);
  EXPECT_TRUE(folder.Entries().empty()) << "the file has no name in the folder";
}

TEST_F(OrvTemporaryStreamTest, ATempFileThatCannotBeCreatedRaises10104AndKeepsTheData) {
  TFaultFileSystem fault;
  TFileSystemOverride install(fault);
  fault.FailFrom(testing::TFileOp::Create, 1, EACCES);
  TOrvTemporaryStream stream;
  stream.SetMemoryLimit(4);
  Fill(stream, "abcd");
  // The move fails before a file exists. The text then carries the name pattern with its X
  // characters unreplaced, as no final name was obtained.
  const EOrvException e = Raised([&] { Fill(stream, "e"); });
  EXPECT_EQ(e.NativeError, 10104);
  EXPECT_EQ(e.Message, "Cannot create file. FileName = " + folder.Path() +
                           "/OrvXXXXXX.tmp - Native error: 10104");
  EXPECT_TRUE(stream.GetInMemory());
  EXPECT_EQ(Contents(stream), Bytes("abcd"));
}

}  // namespace
}  // namespace orv
