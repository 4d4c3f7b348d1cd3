#include "engine/foundations/OrvPPM.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvMemory.h"

namespace orv {

namespace {

// ---------------------------------------------------------------------------------------------
// Constants of the model and the coder. Encoder and decoder must agree on every one of them, and
// stored data depends on them.

constexpr uint32_t kUnitSize = 12;          // one context, or two states
constexpr int kNumIndexes = 38;             // block size classes of the sub-allocator
constexpr uint32_t kReserveUnits = 16384;   // bottom of the heap, held back until the ends meet
constexpr uint32_t kReserveBlockUnits = 128;
constexpr int kMaxModelOrder = 16;          // the header keeps order - 1 in four bits
constexpr uint32_t kMaxFreq = 124;          // a symbol frequency above this rescales its context
constexpr uint32_t kMaxBinFreq = 128;       // the frequency of a one-state context stops here
constexpr uint32_t kIntBits = 7;
constexpr uint32_t kPeriodBits = 7;
constexpr uint32_t kTotBits = kIntBits + kPeriodBits;
constexpr uint32_t kInterval = 1u << kIntBits;
constexpr uint32_t kBinScale = 1u << kTotBits;  // scale of the one-state probabilities
constexpr uint32_t kTop = 1u << 24;
constexpr uint32_t kBot = 1u << 15;
constexpr uint32_t kVariant = 'G' - 'A';
constexpr int kEndSymbol = -1;  // codes as an escape through every context

// Initial escape estimates of one-state contexts, one per column of the probability table.
constexpr uint16_t kInitBinEsc[16] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545,
                                      0x63D1, 0x5D9D, 0x64A1, 0x5ABC, 0x6632, 0x6051,
                                      0x68F6, 0x549B, 0x6BCA, 0x3AB0};
// Escape count given to a one-state context that is left by an escape, by probability / 1024.
constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

constexpr TOrvPPMLevel kLevels[9] = {{2, 2},  {3, 3},  {4, 7},   {5, 16},  {7, 22},
                                     {8, 25}, {10, 40}, {13, 100}, {16, 100}};

struct TPPMTables {
  uint8_t Indx2Units[kNumIndexes];
  uint8_t Units2Indx[128];  // unit count - 1 -> smallest class that holds it
  uint8_t NS2Indx[256];     // unmasked symbols - 1 -> row of the escape estimators
  uint8_t NS2BSIndx[256];   // states of the suffix - 1 -> column term of the binary table
  uint16_t InitBinSumm[128][16];

  TPPMTables() {
    int i = 0;
    for (int units : {1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24}) Indx2Units[i++] = uint8_t(units);
    for (int units = 28; units <= 128; units += 4) Indx2Units[i++] = uint8_t(units);
    for (int k = 0, n = 0; n < 128; ++n) {
      if (Indx2Units[k] < n + 1) ++k;
      Units2Indx[n] = uint8_t(k);
    }
    for (int d = 0; d < 256; ++d) {
      if (d < 4)
        NS2Indx[d] = uint8_t(d);
      else if (d < 12)
        NS2Indx[d] = uint8_t((d >> 1) + 2);
      else if (d < 44)
        NS2Indx[d] = uint8_t((d >> 2) + 5);
      else
        NS2Indx[d] = uint8_t(((d - 44) >> 3) + 16);
    }
    for (int n = 1; n <= 256; ++n) NS2BSIndx[n - 1] = uint8_t(n <= 6 ? 2 * (n - 1) : n <= 50 ? 12 : 14);
    for (int row = 0; row < 128; ++row)
      for (int col = 0; col < 16; ++col)
        InitBinSumm[row][col] = uint16_t(kBinScale - kInitBinEsc[col] / (row + 2));
  }
};

const TPPMTables& Tables() {
  static const TPPMTables tables;
  return tables;
}

// An adaptive estimate of the escape frequency of a context with masked symbols.
struct TSEE2Context {
  uint16_t Summ = 0;
  uint8_t Shift = 0;
  uint8_t Count = 0;

  void Init(uint32_t initVal) {
    Shift = kPeriodBits - 4;
    Summ = uint16_t(initVal << Shift);
    Count = 3;
  }
  uint32_t GetMean() {
    uint32_t r = uint32_t(Summ >> Shift);
    Summ = uint16_t(Summ - r);
    r &= 0x3FF;
    return r + (r == 0);
  }
  // After a symbol was found: the estimate slows down as it gathers experience.
  void Update() {
    if (Shift < kPeriodBits && --Count == 0) {
      Summ = uint16_t(Summ + Summ);
      Count = uint8_t(3u << Shift++);
    }
  }
};

// ---------------------------------------------------------------------------------------------
// Range coder: 32-bit low and range without carries. A byte leaves when the top bytes of low and
// low + range agree, or when range has shrunk below kBot, which first cuts range back so that
// low + range stays below the next multiple of kBot.

// The encoder's output: a buffer of fixed capacity, or a vector that grows.
class TOutSink {
public:
  TOutSink(uint8_t* buffer, size_t capacity) : FBuf(buffer), FCap(capacity) {}
  explicit TOutSink(std::vector<uint8_t>& grow) : FGrow(&grow) {
    FBuf = grow.data();
    FCap = grow.size();
  }
  void Put(uint8_t b) {
    if (FPos == FCap && !Expand()) {
      FOverflow = true;
      return;
    }
    FBuf[FPos++] = b;
  }
  size_t Size() const { return FPos; }
  bool Overflow() const { return FOverflow; }

private:
  bool Expand() {
    constexpr size_t kLimit = size_t(std::numeric_limits<int32_t>::max());
    if (FGrow == nullptr || FCap >= kLimit) return false;
    FGrow->resize(std::min(kLimit, std::max<size_t>(FCap * 2, 256)));
    FBuf = FGrow->data();
    FCap = FGrow->size();
    return true;
  }
  uint8_t* FBuf = nullptr;
  size_t FCap = 0;
  size_t FPos = 0;
  std::vector<uint8_t>* FGrow = nullptr;
  bool FOverflow = false;
};

class TRangeEncoder {
public:
  explicit TRangeEncoder(TOutSink& out) : FOut(out) {}
  // Codes [lowCount, highCount) of scale. False when the interval cannot be split that finely.
  bool Encode(uint32_t lowCount, uint32_t highCount, uint32_t scale) {
    if (highCount <= lowCount || highCount > scale) return false;
    FRange /= scale;
    if (FRange == 0) return false;
    FLow += lowCount * FRange;
    FRange *= highCount - lowCount;
    return true;
  }
  void EncodeShift(uint32_t lowCount, uint32_t highCount, uint32_t shift) {
    FRange >>= shift;
    FLow += lowCount * FRange;
    FRange *= highCount - lowCount;
  }
  void Normalize() {
    while ((FLow ^ (FLow + FRange)) < kTop || (FRange < kBot && ((FRange = (0u - FLow) & (kBot - 1)), true))) {
      FOut.Put(uint8_t(FLow >> 24));
      FRange <<= 8;
      FLow <<= 8;
    }
  }
  void Flush() {
    for (int i = 0; i < 4; ++i) {
      FOut.Put(uint8_t(FLow >> 24));
      FLow <<= 8;
    }
  }

private:
  TOutSink& FOut;
  uint32_t FLow = 0;
  uint32_t FRange = 0xFFFFFFFFu;
};

class TRangeDecoder {
public:
  TRangeDecoder(const uint8_t* in, const uint8_t* end) : FIn(in), FEnd(end) {
    for (int i = 0; i < 4; ++i) FCode = (FCode << 8) | NextByte();
  }
  // The count of the next symbol in a scale; false when the interval cannot be split that finely.
  bool GetCount(uint32_t scale, uint32_t& count) {
    FRange /= scale;
    if (FRange == 0) return false;
    count = (FCode - FLow) / FRange;
    return true;
  }
  uint32_t GetShiftCount(uint32_t shift) {
    FRange >>= shift;
    return (FCode - FLow) / FRange;
  }
  void Remove(uint32_t lowCount, uint32_t highCount) {
    FLow += FRange * lowCount;
    FRange *= highCount - lowCount;
  }
  void Normalize() {
    while ((FLow ^ (FLow + FRange)) < kTop || (FRange < kBot && ((FRange = (0u - FLow) & (kBot - 1)), true))) {
      FCode = (FCode << 8) | NextByte();
      FRange <<= 8;
      FLow <<= 8;
    }
  }
  // The decoder needed a byte past the end of its input. A whole stream never does: the decoder
  // reads exactly the bytes the encoder wrote.
  bool Overrun() const { return FOverrun; }

private:
  uint32_t NextByte() {
    if (FIn < FEnd) return *FIn++;
    FOverrun = true;
    return 0xFFFFFFFFu;
  }
  const uint8_t* FIn;
  const uint8_t* FEnd;
  uint32_t FLow = 0;
  uint32_t FRange = 0xFFFFFFFFu;
  uint32_t FCode = 0;
  bool FOverrun = false;
};

// ---------------------------------------------------------------------------------------------
// The model. Contexts and states live in one heap addressed by 32-bit offsets (0 = none):
//   context (12 bytes): NumStats u16 | SummFreq u16 | Stats u32 | Suffix u32
//   state (6 bytes):    Symbol u8 | Freq u8 | Successor u32 (low half, high half)
// A context with one state keeps it in place of SummFreq and Stats (offset 2), so reading the
// total frequency of such a context gives Symbol + 256 * Freq; the model update relies on exactly
// that value. A context made for the next position starts with no state and receives the next
// symbol; until then coding starts at the first context below it that has states.
//
// Every context below the longest one holds each symbol of the contexts above it, so a symbol
// masked above is always present below; a symbol is dropped only from a context of the longest
// order, which is nobody's suffix.

class TPPMModel {
public:
  TPPMModel(int maxOrder, uint8_t* heap, uint32_t memoryBytes)
      : FMaxOrder(maxOrder), FHeap(heap), FNumUnits((memoryBytes - kReserveUnits * kUnitSize) / kUnitSize) {
    std::memset(FHeap, 0, kUnitSize);
    RestartModel();
  }

  // Codes the bytes and then the end symbol. False when the output overflowed or the coder failed.
  bool EncodeAll(const uint8_t* in, size_t size, TRangeEncoder& rc, const TOutSink& out);
  // Decodes up to capacity bytes until the end symbol. False for a stream that would produce more,
  // that runs past its input, or that cannot be decoded.
  bool DecodeAll(TRangeDecoder& rc, uint8_t* out, size_t capacity, size_t& produced);

private:
  // --- heap access, unaligned. 16-bit fields are little-endian, which the packed one-state read
  // described above depends on; offsets are only ever read back by this code.
  uint32_t Get16(uint32_t o) const { return uint32_t(FHeap[o]) | uint32_t(FHeap[o + 1]) << 8; }
  void Set16(uint32_t o, uint32_t v) {
    FHeap[o] = uint8_t(v);
    FHeap[o + 1] = uint8_t(v >> 8);
  }
  uint32_t Get32(uint32_t o) const { return LoadValue<uint32_t>(FHeap + o); }
  void Set32(uint32_t o, uint32_t v) { StoreValue(FHeap + o, v); }

  uint32_t NumStats(uint32_t c) const { return Get16(c); }
  void SetNumStats(uint32_t c, uint32_t v) { Set16(c, v); }
  uint32_t SummFreq(uint32_t c) const { return Get16(c + 2); }
  void SetSummFreq(uint32_t c, uint32_t v) { Set16(c + 2, v); }
  uint32_t Stats(uint32_t c) const { return Get32(c + 4); }
  void SetStats(uint32_t c, uint32_t v) { Set32(c + 4, v); }
  uint32_t Suffix(uint32_t c) const { return Get32(c + 8); }
  void SetSuffix(uint32_t c, uint32_t v) { Set32(c + 8, v); }
  static uint32_t OneState(uint32_t c) { return c + 2; }

  uint8_t& Symbol(uint32_t s) { return FHeap[s]; }
  uint8_t& Freq(uint32_t s) { return FHeap[s + 1]; }
  uint32_t Successor(uint32_t s) const { return Get32(s + 2); }
  void SetSuccessor(uint32_t s, uint32_t v) { Set32(s + 2, v); }
  void SetState(uint32_t s, uint32_t symbol, uint32_t freq, uint32_t successor) {
    FHeap[s] = uint8_t(symbol);
    FHeap[s + 1] = uint8_t(freq);
    Set32(s + 2, successor);
  }
  void CopyState(uint32_t to, uint32_t from) { std::memmove(FHeap + to, FHeap + from, 6); }
  void SwapStates(uint32_t a, uint32_t b) {
    uint8_t t[6];
    std::memcpy(t, FHeap + a, 6);
    std::memcpy(FHeap + a, FHeap + b, 6);
    std::memcpy(FHeap + b, t, 6);
  }

  // --- sub-allocator
  static uint32_t U2B(uint32_t units) { return units * kUnitSize; }
  void InitSubAllocator();
  void InsertNode(uint32_t p, int indx) {
    Set32(p, FFreeList[indx]);
    FFreeList[indx] = p;
  }
  uint32_t RemoveNode(int indx) {
    const uint32_t p = FFreeList[indx];
    FFreeList[indx] = Get32(p);
    return p;
  }
  void SplitBlock(uint32_t p, int oldIndx, int newIndx);
  uint32_t AllocUnitsRare(int indx);
  uint32_t AllocUnits(uint32_t units);
  uint32_t AllocContext();
  uint32_t ExpandUnits(uint32_t oldPtr, uint32_t oldUnits);
  uint32_t ShrinkUnits(uint32_t oldPtr, uint32_t oldUnits, uint32_t newUnits);

  // --- model
  void RestartModel();
  void ClearMask() {
    FEscCount = 1;
    FCharMask.fill(0);
  }
  uint16_t& BinSummFor(uint32_t rs);
  TSEE2Context* MakeEscFreq2(uint32_t diff, uint32_t& escFreq);
  uint32_t FindState(uint32_t c, uint32_t symbol);
  uint32_t Unmasked(uint32_t* candidates, uint32_t& hiCnt);
  void MaskAll();
  void Rescale();
  void FirstSymbolFound(uint32_t p, uint32_t scale);
  void Update1(uint32_t p);
  void Update2(uint32_t p);
  void NextContext();
  bool UpdateModel();
  uint32_t NewContext(uint32_t suffix);

  // --- coding one symbol (kEndSymbol for the end) in MinContext
  static uint32_t BinMean(uint32_t p) { return (p + (1u << (kPeriodBits - 2))) >> kPeriodBits; }
  void BinSymbolFound(uint32_t rs, uint16_t& bs);
  void BinSymbolEscaped(uint32_t rs, uint16_t& bs);
  bool EncodeBinSymbol(int symbol, TRangeEncoder& rc);
  bool EncodeSymbol1(int symbol, TRangeEncoder& rc);
  bool EncodeSymbol2(int symbol, TRangeEncoder& rc);
  bool DecodeBinSymbol(TRangeDecoder& rc);
  bool DecodeSymbol1(TRangeDecoder& rc);
  bool DecodeSymbol2(TRangeDecoder& rc);

  const int FMaxOrder;
  uint8_t* const FHeap;
  const uint32_t FNumUnits;  // units between the reserve and the top of the heap

  uint32_t FFreeList[kNumIndexes] = {};
  uint32_t FLoUnit = 0;  // bottom end: blocks of state arrays grow upwards from here
  uint32_t FHiUnit = 0;  // top end: contexts grow downwards from here
  uint32_t FReserveStart = 0;
  bool FReserveCut = false;

  uint32_t FMaxContext = 0;  // context of the longest order at the current position
  uint32_t FMinContext = 0;  // context being coded in
  uint32_t FFoundState = 0;  // state of the symbol just coded, 0 after an escape
  int FOrderFall = 0;        // longest order minus the order of MinContext
  uint32_t FInitEsc = 0;     // escape count from the last escape out of a one-state context
  uint32_t FPrevSuccess = 0; // the last symbol was the most probable one of its context
  uint32_t FNumMasked = 0;   // symbols excluded by the escapes of the current symbol
  uint8_t FEscCount = 1;     // marks CharMask entries of the current symbol's escapes
  std::array<uint8_t, 256> FCharMask{};
  uint16_t FBinSumm[128][16];
  TSEE2Context FSEE2Cont[43][8];
  TSEE2Context FDummySEE2Cont;
};

// Heap layout: offset 0 stays unused so that 0 can mean "none"; the reserve follows, then the
// units that the two ends share.
void TPPMModel::InitSubAllocator() {
  std::fill(std::begin(FFreeList), std::end(FFreeList), 0u);
  FReserveStart = kUnitSize;
  FLoUnit = FReserveStart + U2B(kReserveUnits);
  FHiUnit = FLoUnit + U2B(FNumUnits);
  FReserveCut = false;
}

// Returns the tail of a block that was cut down from class oldIndx to class newIndx to the free
// lists, as one block of an exact class or two.
void TPPMModel::SplitBlock(uint32_t p, int oldIndx, int newIndx) {
  const TPPMTables& t = Tables();
  uint32_t uDiff = uint32_t(t.Indx2Units[oldIndx] - t.Indx2Units[newIndx]);
  p += U2B(t.Indx2Units[newIndx]);
  int i = t.Units2Indx[uDiff - 1];
  if (t.Indx2Units[i] != uDiff) {
    --i;
    InsertNode(p, i);
    p += U2B(t.Indx2Units[i]);
    uDiff -= t.Indx2Units[i];
  }
  InsertNode(p, t.Units2Indx[uDiff - 1]);
}

// The two ends have met and the class has no free block: the reserve is handed out once, then a
// block of a larger class is cut down. 0 when none is left (the model then restarts).
uint32_t TPPMModel::AllocUnitsRare(int indx) {
  if (!FReserveCut) {
    FReserveCut = true;
    for (uint32_t i = 0; i < kReserveUnits / kReserveBlockUnits; ++i)
      InsertNode(FReserveStart + U2B(i * kReserveBlockUnits), kNumIndexes - 1);
    if (FFreeList[indx] != 0) return RemoveNode(indx);
  }
  int i = indx;
  do {
    if (++i == kNumIndexes) return 0;
  } while (FFreeList[i] == 0);
  const uint32_t p = RemoveNode(i);
  SplitBlock(p, i, indx);
  return p;
}

uint32_t TPPMModel::AllocUnits(uint32_t units) {
  const TPPMTables& t = Tables();
  const int indx = t.Units2Indx[units - 1];
  if (FFreeList[indx] != 0) return RemoveNode(indx);
  const uint32_t bytes = U2B(t.Indx2Units[indx]);
  if (FHiUnit - FLoUnit >= bytes) {
    const uint32_t p = FLoUnit;
    FLoUnit += bytes;
    return p;
  }
  return AllocUnitsRare(indx);
}

uint32_t TPPMModel::AllocContext() {
  if (FHiUnit != FLoUnit) return FHiUnit -= kUnitSize;
  return AllocUnits(1);
}

// Room for one more unit; the block moves only when it changes class.
uint32_t TPPMModel::ExpandUnits(uint32_t oldPtr, uint32_t oldUnits) {
  const TPPMTables& t = Tables();
  const int i0 = t.Units2Indx[oldUnits - 1];
  const int i1 = t.Units2Indx[oldUnits];
  if (i0 == i1) return oldPtr;
  const uint32_t p = AllocUnits(oldUnits + 1);
  if (p != 0) {
    std::memcpy(FHeap + p, FHeap + oldPtr, U2B(oldUnits));
    InsertNode(oldPtr, i0);
  }
  return p;
}

uint32_t TPPMModel::ShrinkUnits(uint32_t oldPtr, uint32_t oldUnits, uint32_t newUnits) {
  const TPPMTables& t = Tables();
  const int i0 = t.Units2Indx[oldUnits - 1];
  const int i1 = t.Units2Indx[newUnits - 1];
  if (i0 == i1) return oldPtr;
  if (FFreeList[i1] != 0) {
    const uint32_t p = RemoveNode(i1);
    std::memcpy(FHeap + p, FHeap + oldPtr, U2B(newUnits));
    InsertNode(oldPtr, i0);
    return p;
  }
  SplitBlock(oldPtr, i0, i1);
  return oldPtr;
}

// The model as if the data were preceded by zeros: the order-0 context with every symbol at
// frequency 1 and, from its symbol 0, a chain of contexts of orders 1 to the model order, each
// holding symbol 0 and leading to the next; the last is the longest context, still empty, and
// coding starts just below it.
void TPPMModel::RestartModel() {
  ClearMask();
  InitSubAllocator();

  const uint32_t root = AllocContext();
  const uint32_t rootStats = AllocUnits(256 / 2);
  SetNumStats(root, 256);
  SetSummFreq(root, 256 + 1);
  SetStats(root, rootStats);
  SetSuffix(root, 0);
  for (uint32_t i = 0; i < 256; ++i) SetState(rootStats + 6 * i, i, 1, 0);

  uint32_t prev = root;
  uint32_t prevState = rootStats;
  for (int order = 1; order <= FMaxOrder; ++order) {
    const uint32_t c = AllocContext();
    SetSuccessor(prevState, c);
    if (order < FMaxOrder) {
      SetNumStats(c, 1);
      prevState = OneState(c);
      SetState(prevState, 0, 1, 0);
    } else {
      SetNumStats(c, 0);
      SetSummFreq(c, 0);
      SetStats(c, 0);
    }
    SetSuffix(c, prev);
    prev = c;
  }
  FMaxContext = prev;
  FMinContext = Suffix(prev);
  FOrderFall = 1;
  FPrevSuccess = 0;
  FNumMasked = 0;
  FInitEsc = 0;
  FFoundState = 0;

  std::memcpy(FBinSumm, Tables().InitBinSumm, sizeof FBinSumm);
  for (int row = 0; row < 43; ++row)
    for (int col = 0; col < 8; ++col) FSEE2Cont[row][col].Init(uint32_t(4 * row + 10));
  FDummySEE2Cont.Summ = 0;
  FDummySEE2Cont.Shift = kPeriodBits;
  FDummySEE2Cont.Count = 64;
}

// The probability that the one state of MinContext (at rs) comes next, chosen by the state's
// frequency, the last symbol's success and the size of the suffix.
uint16_t& TPPMModel::BinSummFor(uint32_t rs) {
  const uint32_t suffixStats = NumStats(Suffix(FMinContext));
  return FBinSumm[Freq(rs) - 1][FPrevSuccess + Tables().NS2BSIndx[suffixStats - 1]];
}

// The escape frequency of MinContext when diff of its symbols are not masked.
TSEE2Context* TPPMModel::MakeEscFreq2(uint32_t diff, uint32_t& escFreq) {
  const uint32_t ns = NumStats(FMinContext);
  if (ns == 256) {
    escFreq = 1;
    return &FDummySEE2Cont;
  }
  const int suffixStats = int(NumStats(Suffix(FMinContext)));
  const int col = int(int(diff) < suffixStats - int(ns)) + 2 * int(SummFreq(FMinContext) < 11 * ns) +
                  4 * int(FNumMasked > diff);
  TSEE2Context* see = &FSEE2Cont[Tables().NS2Indx[diff - 1]][col];
  escFreq = see->GetMean();
  return see;
}

// The state of symbol in context c (with several states), 0 when it is not there.
uint32_t TPPMModel::FindState(uint32_t c, uint32_t symbol) {
  uint32_t p = Stats(c);
  for (uint32_t n = NumStats(c); n != 0; --n, p += 6)
    if (Symbol(p) == symbol) return p;
  return 0;
}

// Halves the frequencies of MinContext after FoundState passed kMaxFreq, keeping the states in
// order of frequency. In the longest context a frequency can reach 0 and the state is dropped.
void TPPMModel::Rescale() {
  const uint32_t mc = FMinContext;
  const uint32_t stats = Stats(mc);
  const uint32_t oldNS = NumStats(mc);

  uint32_t s = FFoundState;
  if (s != stats) {
    uint8_t found[6];
    std::memcpy(found, FHeap + s, 6);
    std::memmove(FHeap + stats + 6, FHeap + stats, s - stats);
    std::memcpy(FHeap + stats, found, 6);
    s = stats;
  }
  int escFreq = int(SummFreq(mc)) - int(Freq(s));
  Freq(s) = uint8_t(Freq(s) + 4);
  const uint32_t adder = FOrderFall != 0;
  Freq(s) = uint8_t((Freq(s) + adder) >> 1);
  uint32_t sumFreq = Freq(s);

  for (uint32_t i = oldNS - 1; i != 0; --i) {
    s += 6;
    escFreq -= Freq(s);
    Freq(s) = uint8_t((Freq(s) + adder) >> 1);
    sumFreq += Freq(s);
    if (Freq(s) > Freq(s - 6)) {
      uint8_t moving[6];
      std::memcpy(moving, FHeap + s, 6);
      uint32_t s1 = s;
      do {
        CopyState(s1, s1 - 6);
        s1 -= 6;
      } while (s1 != stats && moving[1] > Freq(s1 - 6));
      std::memcpy(FHeap + s1, moving, 6);
    }
  }

  if (Freq(s) == 0) {
    uint32_t dropped = 0;
    do {
      ++dropped;
      s -= 6;
    } while (Freq(s) == 0);
    escFreq += int(dropped);
    const uint32_t newNS = oldNS - dropped;
    SetNumStats(mc, newNS);
    if (newNS == 1) {
      uint8_t only[6];
      std::memcpy(only, FHeap + stats, 6);
      do {
        only[1] = uint8_t(only[1] - (only[1] >> 1));
        escFreq >>= 1;
      } while (escFreq > 1);
      InsertNode(stats, Tables().Units2Indx[((oldNS + 1) >> 1) - 1]);
      FFoundState = OneState(mc);
      std::memcpy(FHeap + FFoundState, only, 6);
      return;
    }
    const uint32_t n0 = (oldNS + 1) >> 1;
    const uint32_t n1 = (newNS + 1) >> 1;
    if (n0 != n1) SetStats(mc, ShrinkUnits(stats, n0, n1));
  }
  escFreq = std::max(escFreq, 0);
  SetSummFreq(mc, sumFreq + uint32_t(escFreq) - uint32_t(escFreq >> 1));
  FFoundState = Stats(mc);
}

// A symbol found at the first state of the first context tried; scale is the context's total
// frequency before the update.
void TPPMModel::FirstSymbolFound(uint32_t p, uint32_t scale) {
  const uint32_t high = Freq(p);
  FPrevSuccess = 2 * high > scale;
  FFoundState = p;
  Freq(p) = uint8_t(high + 4);
  SetSummFreq(FMinContext, scale + 4);
  if (high + 4 > kMaxFreq) Rescale();
}

// A symbol found in the first context tried, past its first state: it moves up one place when
// it has overtaken the state before it.
void TPPMModel::Update1(uint32_t p) {
  FFoundState = p;
  Freq(p) = uint8_t(Freq(p) + 4);
  SetSummFreq(FMinContext, SummFreq(FMinContext) + 4);
  if (Freq(p) > Freq(p - 6)) {
    SwapStates(p, p - 6);
    FFoundState = p - 6;
    if (Freq(p - 6) > kMaxFreq) Rescale();
  }
}

// A symbol found after escapes.
void TPPMModel::Update2(uint32_t p) {
  FFoundState = p;
  Freq(p) = uint8_t(Freq(p) + 4);
  SetSummFreq(FMinContext, SummFreq(FMinContext) + 4);
  if (Freq(p) > kMaxFreq) Rescale();
  ++FEscCount;
}

uint32_t TPPMModel::NewContext(uint32_t suffix) {
  const uint32_t c = AllocContext();
  if (c != 0) {
    SetNumStats(c, 0);
    SetSummFreq(c, 0);
    SetStats(c, 0);
    SetSuffix(c, suffix);
  }
  return c;
}

// After a symbol was coded: in the longest context the next context is simply the successor;
// otherwise the model learns the symbol.
void TPPMModel::NextContext() {
  if (FOrderFall == 0 && Successor(FFoundState) != 0) {
    FMinContext = FMaxContext = Successor(FFoundState);
    return;
  }
  if (!UpdateModel()) RestartModel();
  if (FEscCount == 0) ClearMask();
}

// Adds the symbol just found in MinContext to every context above it up to MaxContext, makes the
// contexts of the next position that do not exist yet, and moves to them. False when the heap is
// full, or the tree is not in a shape this step can extend; the caller then restarts the model.
bool TPPMModel::UpdateModel() {
  uint8_t fsBytes[6];
  std::memcpy(fsBytes, FHeap + FFoundState, 6);
  const uint32_t fsSymbol = fsBytes[0];
  const uint32_t fsFreq = fsBytes[1];

  // The shorter context saw the symbol too.
  const uint32_t suffix = Suffix(FMinContext);
  if (fsFreq < kMaxFreq / 4 && suffix != 0) {
    if (NumStats(suffix) != 1) {
      uint32_t p = FindState(suffix, fsSymbol);
      if (p == 0) return false;
      if (p != Stats(suffix) && Freq(p) >= Freq(p - 6)) {
        SwapStates(p, p - 6);
        p -= 6;
      }
      if (Freq(p) < kMaxFreq - 9) {
        Freq(p) = uint8_t(Freq(p) + 2);
        SetSummFreq(suffix, SummFreq(suffix) + 2);
      }
    } else {
      const uint32_t p = OneState(suffix);
      Freq(p) = uint8_t(Freq(p) + (Freq(p) < 32));
    }
  }

  // The context of order MinContext + 1 at the next position. Only the states of the order-0
  // context start without one.
  uint32_t next = Successor(FFoundState);
  if (next == 0) {
    if (suffix != 0 || FOrderFall == 0) return false;
    next = NewContext(FMinContext);
    if (next == 0) return false;
    SetSuccessor(FFoundState, next);
  }
  if (FOrderFall == 0) return false;  // the longest context's states always have a successor

  // Weight of the symbol where it was found, for the contexts that gain it. For a one-state
  // MinContext the total frequency read is the packed state (see the layout above).
  const uint32_t ns = NumStats(FMinContext);
  const int s0Signed = int(SummFreq(FMinContext)) - int(ns) - (int(fsFreq) - 1);
  const uint32_t s0 = uint32_t(std::max(s0Signed, 0));
  uint32_t firstFreq;  // the first symbol of a context made on the previous step
  if (ns == 1) {
    firstFreq = fsFreq;
  } else {
    const uint32_t cf = fsFreq - 1;
    const uint32_t s = std::max(s0, 1u);
    firstFreq = 1 + ((2 * cf <= s) ? uint32_t(5 * cf > s) : (2 * cf + 3 * s - 1) / (2 * s));
    firstFreq = std::min(firstFreq, kMaxBinFreq);
  }

  uint32_t added[kMaxModelOrder + 1];  // the new states, from MaxContext down
  int count = 0;
  for (uint32_t pc = FMaxContext; pc != FMinContext; pc = Suffix(pc)) {
    if (count > kMaxModelOrder || pc == 0) return false;
    uint32_t ns1 = NumStats(pc);
    if (ns1 == 0) {
      SetNumStats(pc, 1);
      SetState(OneState(pc), fsSymbol, firstFreq, 0);
      added[count++] = OneState(pc);
      continue;
    }
    if (ns1 != 1) {
      if ((ns1 & 1) == 0) {
        const uint32_t stats = ExpandUnits(Stats(pc), ns1 >> 1);
        if (stats == 0) return false;
        SetStats(pc, stats);
      }
      const uint32_t sf = SummFreq(pc);
      SetSummFreq(pc, sf + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (sf <= 8 * ns1)));
    } else {
      const uint32_t p = AllocUnits(1);
      if (p == 0) return false;
      CopyState(p, OneState(pc));
      SetStats(pc, p);
      Freq(p) = uint8_t(Freq(p) < kMaxFreq / 4 - 1 ? Freq(p) * 2 : kMaxFreq - 4);
      SetSummFreq(pc, Freq(p) + FInitEsc);
    }
    uint32_t cf = 2 * fsFreq * (SummFreq(pc) + 6);
    const uint32_t sf = s0 + SummFreq(pc);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      SetSummFreq(pc, SummFreq(pc) + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      SetSummFreq(pc, SummFreq(pc) + cf);
    }
    const uint32_t p = Stats(pc) + 6 * ns1;
    SetState(p, fsSymbol, cf, 0);
    SetNumStats(pc, ns1 + 1);
    added[count++] = p;
  }

  // From the bottom up: each new state below the longest order leads to a new, empty context one
  // order longer; the new state of the longest context leads to the longest context of the next
  // position.
  for (int i = count - 1; i > 0; --i) {
    const uint32_t c = NewContext(next);
    if (c == 0) return false;
    SetSuccessor(added[i], c);
    next = c;
  }
  SetSuccessor(added[0], next);

  FMaxContext = FMinContext = next;
  FOrderFall = 0;
  while (NumStats(FMinContext) == 0) {
    FMinContext = Suffix(FMinContext);
    ++FOrderFall;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Coding one symbol. Each routine sets FoundState to the symbol's state, or to 0 after coding an
// escape (having masked the symbols of the context). False when the coder cannot go on.

// The update of a context with one state after coding that state's symbol (found) or an escape.
// bs is the probability of the symbol in this context; the coder uses its value from before.
void TPPMModel::BinSymbolFound(uint32_t rs, uint16_t& bs) {
  const uint32_t p = bs;
  FFoundState = rs;
  Freq(rs) = uint8_t(Freq(rs) + (Freq(rs) < kMaxBinFreq));
  bs = uint16_t(p + kInterval - BinMean(p));
  FPrevSuccess = 1;
}

void TPPMModel::BinSymbolEscaped(uint32_t rs, uint16_t& bs) {
  const uint32_t p = bs;
  bs = uint16_t(p - BinMean(p));
  FInitEsc = kExpEscape[bs >> 10];
  FNumMasked = 1;
  FCharMask[Symbol(rs)] = FEscCount;
  FPrevSuccess = 0;
  FFoundState = 0;
}

bool TPPMModel::EncodeBinSymbol(int symbol, TRangeEncoder& rc) {
  const uint32_t rs = OneState(FMinContext);
  uint16_t& bs = BinSummFor(rs);
  const uint32_t p = bs;
  if (Symbol(rs) == symbol) {
    BinSymbolFound(rs, bs);
    rc.EncodeShift(0, p, kTotBits);
  } else {
    BinSymbolEscaped(rs, bs);
    rc.EncodeShift(p, kBinScale, kTotBits);
  }
  return true;
}

bool TPPMModel::DecodeBinSymbol(TRangeDecoder& rc) {
  const uint32_t rs = OneState(FMinContext);
  uint16_t& bs = BinSummFor(rs);
  const uint32_t p = bs;
  if (rc.GetShiftCount(kTotBits) < p) {
    BinSymbolFound(rs, bs);
    rc.Remove(0, p);
  } else {
    BinSymbolEscaped(rs, bs);
    rc.Remove(p, kBinScale);
  }
  return true;
}

bool TPPMModel::EncodeSymbol1(int symbol, TRangeEncoder& rc) {
  const uint32_t mc = FMinContext;
  const uint32_t scale = SummFreq(mc);
  uint32_t p = Stats(mc);
  if (Symbol(p) == symbol) {
    const uint32_t high = Freq(p);
    FirstSymbolFound(p, scale);
    return rc.Encode(0, high, scale);
  }
  FPrevSuccess = 0;
  uint32_t lowCount = Freq(p);
  const uint32_t ns = NumStats(mc);
  for (uint32_t i = ns - 1; i != 0; --i) {
    p += 6;
    if (Symbol(p) == symbol) {
      const uint32_t high = lowCount + Freq(p);
      Update1(p);
      return rc.Encode(lowCount, high, scale);
    }
    lowCount += Freq(p);
  }
  MaskAll();
  return rc.Encode(lowCount, scale, scale);
}

bool TPPMModel::DecodeSymbol1(TRangeDecoder& rc) {
  const uint32_t mc = FMinContext;
  const uint32_t scale = SummFreq(mc);
  uint32_t count;
  if (!rc.GetCount(scale, count)) return false;
  uint32_t p = Stats(mc);
  uint32_t hiCnt = Freq(p);
  if (count < hiCnt) {
    rc.Remove(0, hiCnt);
    FirstSymbolFound(p, scale);
    return true;
  }
  FPrevSuccess = 0;
  const uint32_t ns = NumStats(mc);
  for (uint32_t i = ns - 1; i != 0; --i) {
    p += 6;
    hiCnt += Freq(p);
    if (hiCnt > count) {
      rc.Remove(hiCnt - Freq(p), hiCnt);
      Update1(p);
      return true;
    }
  }
  if (hiCnt >= scale) return false;  // no room left for the escape: not a stream of this model
  MaskAll();
  rc.Remove(hiCnt, scale);
  return true;
}

// The symbols of MinContext not masked by the escapes above, in state order, with the sum of their
// frequencies. The scan takes no branch on the mask: on data the model cannot predict the mask
// is a coin toss.
uint32_t TPPMModel::Unmasked(uint32_t* candidates, uint32_t& hiCnt) {
  const uint32_t stats = Stats(FMinContext);
  const uint32_t end = stats + 6 * NumStats(FMinContext);
  uint32_t n = 0;
  hiCnt = 0;
  for (uint32_t p = stats; p < end; p += 6) {
    const uint32_t take = FCharMask[Symbol(p)] != FEscCount;
    candidates[n] = p;
    n += take;
    hiCnt += Freq(p) & (0u - take);
  }
  return n;
}

void TPPMModel::MaskAll() {
  const uint32_t ns = NumStats(FMinContext);
  const uint32_t stats = Stats(FMinContext);
  for (uint32_t i = 0; i < ns; ++i) FCharMask[Symbol(stats + 6 * i)] = FEscCount;
  FNumMasked = ns;
  FFoundState = 0;
}

bool TPPMModel::EncodeSymbol2(int symbol, TRangeEncoder& rc) {
  const uint32_t unmasked = NumStats(FMinContext) - FNumMasked;
  uint32_t escFreq;
  TSEE2Context* see = MakeEscFreq2(unmasked, escFreq);
  uint32_t candidates[256];
  uint32_t hiCnt;
  if (Unmasked(candidates, hiCnt) != unmasked) return false;
  const uint32_t scale = hiCnt + escFreq;
  uint32_t lowCount = 0;
  for (uint32_t k = 0; k < unmasked; ++k) {
    const uint32_t p = candidates[k];
    if (Symbol(p) == symbol) {
      const uint32_t high = lowCount + Freq(p);
      see->Update();
      Update2(p);
      return rc.Encode(lowCount, high, scale);
    }
    lowCount += Freq(p);
  }
  see->Summ = uint16_t(see->Summ + scale);
  MaskAll();
  return rc.Encode(hiCnt, scale, scale);
}

bool TPPMModel::DecodeSymbol2(TRangeDecoder& rc) {
  const uint32_t unmasked = NumStats(FMinContext) - FNumMasked;
  uint32_t escFreq;
  TSEE2Context* see = MakeEscFreq2(unmasked, escFreq);
  uint32_t candidates[256];
  uint32_t hiCnt;
  if (Unmasked(candidates, hiCnt) != unmasked) return false;
  const uint32_t scale = hiCnt + escFreq;
  uint32_t count;
  if (!rc.GetCount(scale, count)) return false;
  if (count < hiCnt) {
    uint32_t acc = 0;
    uint32_t k = 0;
    while ((acc += Freq(candidates[k])) <= count) ++k;
    rc.Remove(acc - Freq(candidates[k]), acc);
    see->Update();
    Update2(candidates[k]);
    return true;
  }
  rc.Remove(hiCnt, scale);
  see->Summ = uint16_t(see->Summ + scale);
  MaskAll();
  return true;
}

// ---------------------------------------------------------------------------------------------

bool TPPMModel::EncodeAll(const uint8_t* in, size_t size, TRangeEncoder& rc, const TOutSink& out) {
  for (size_t i = 0; i <= size; ++i) {
    const int symbol = i < size ? in[i] : kEndSymbol;
    bool ok = NumStats(FMinContext) != 1 ? EncodeSymbol1(symbol, rc) : EncodeBinSymbol(symbol, rc);
    while (ok && FFoundState == 0) {
      rc.Normalize();
      do {
        ++FOrderFall;
        FMinContext = Suffix(FMinContext);
        if (FMinContext == 0) return symbol == kEndSymbol;  // escaped past order 0: the end
      } while (NumStats(FMinContext) == FNumMasked);
      ok = EncodeSymbol2(symbol, rc);
    }
    if (!ok) return false;
    NextContext();
    rc.Normalize();
    if (out.Overflow()) return false;
  }
  return false;  // the end symbol always leaves through order 0
}

bool TPPMModel::DecodeAll(TRangeDecoder& rc, uint8_t* out, size_t capacity, size_t& produced) {
  produced = 0;
  for (;;) {
    bool ok = NumStats(FMinContext) != 1 ? DecodeSymbol1(rc) : DecodeBinSymbol(rc);
    while (ok && FFoundState == 0) {
      rc.Normalize();
      if (rc.Overrun()) return false;
      do {
        ++FOrderFall;
        FMinContext = Suffix(FMinContext);
        if (FMinContext == 0) return true;  // the end symbol
      } while (NumStats(FMinContext) == FNumMasked);
      ok = DecodeSymbol2(rc);
    }
    if (!ok || produced == capacity) return false;
    out[produced++] = Symbol(FFoundState);
    NextContext();
    rc.Normalize();
    if (rc.Overrun()) return false;
  }
}

// The size of the model memory of one call, taken from the engine memory manager: one unit more
// than the model's memory, so that offset 0 never addresses a block.
int64_t ModelMemorySize(uint32_t modelBytes) { return int64_t(modelBytes) + kUnitSize; }

void PutHeader(TOutSink& out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out.Put(uint8_t(word >> (8 * i)));
}

// Writes the header and the coded data into out. False on overflow or any failure.
bool Encode(const uint8_t* in, size_t size, int level, TOutSink& out) {
  const TOrvPPMLevel params = PPMLevelParams(level);
  PutHeader(out, PPMHeaderWord(level));
  const uint32_t modelBytes = uint32_t(params.MemoryMB) << 20;
  TOrvMemoryBlock memory;
  std::unique_ptr<TPPMModel> model;
  try {
    memory = TOrvMemoryBlock(ModelMemorySize(modelBytes));
    model = std::make_unique<TPPMModel>(params.ModelOrder, memory.Get(), modelBytes);
  } catch (...) {
    return false;
  }
  TRangeEncoder rc(out);
  if (!model->EncodeAll(in, size, rc, out)) return false;
  rc.Flush();
  return !out.Overflow();
}

}  // namespace

int PPMClampLevel(int level) { return std::clamp(level, 1, 9); }

TOrvPPMLevel PPMLevelParams(int level) { return kLevels[PPMClampLevel(level) - 1]; }

uint32_t PPMHeaderWord(int level) {
  const TOrvPPMLevel params = PPMLevelParams(level);
  return uint32_t(params.ModelOrder - 1) | uint32_t(params.MemoryMB - 1) << 4 | kVariant << 12;
}

int64_t PPMFirstOutputSize(int32_t inSize) { return int64_t(inSize) + inSize / 20 + 50; }

// Each decoded byte narrows the coder's range at least by the largest probability any step can
// give: a one-state context's, whose estimate stops at kBinScale - 32 (BinSymbolFound's update has
// its fixed point there), so by a factor of 16352/16384; a context of several states gives a
// symbol at most 255/256 and escapes narrow the range further. Each input byte widens the range
// by 8 bits, and the four bytes the decoder starts with buy the whole 32-bit range. So n input
// bytes after the header decode to at most 8n / log2(16384/16352) = 2836.4n bytes.
constexpr int64_t kPPMMaxBytesPerInputByte = 2837;

int64_t PPMMaxDecompressedSize(int32_t inSize) {
  return inSize > 4 ? (int64_t(inSize) - 4) * kPPMMaxBytesPerInputByte : 0;
}

std::recursive_mutex& PPMCriticalSection() {
  static std::recursive_mutex section;
  return section;
}

bool PPMCompressBuffer(const void* inBuf, int32_t inSize, std::vector<uint8_t>& outBuf, int level) {
  outBuf.clear();
  if (inSize < 0 || (inSize > 0 && inBuf == nullptr)) return false;
  std::lock_guard<std::recursive_mutex> guard(PPMCriticalSection());
  try {
    outBuf.resize(size_t(std::min<int64_t>(PPMFirstOutputSize(inSize), std::numeric_limits<int32_t>::max())));
    TOutSink out(outBuf);
    if (!Encode(static_cast<const uint8_t*>(inBuf), size_t(inSize), level, out)) {
      outBuf.clear();
      return false;
    }
    outBuf.resize(out.Size());
    return true;
  } catch (...) {
    outBuf.clear();
    return false;
  }
}

bool PPMCompressInto(const void* inBuf, int32_t inSize, void* outBuf, int32_t outCapacity,
                     int32_t& outSize, int level) {
  outSize = 0;
  if (inSize < 0 || (inSize > 0 && inBuf == nullptr) || outBuf == nullptr || outCapacity <= 0)
    return false;
  std::lock_guard<std::recursive_mutex> guard(PPMCriticalSection());
  TOutSink out(static_cast<uint8_t*>(outBuf), size_t(outCapacity));
  if (!Encode(static_cast<const uint8_t*>(inBuf), size_t(inSize), level, out)) return false;
  outSize = int32_t(out.Size());
  return true;
}

bool PPMDecompressBuffer(const void* inBuf, int32_t inSize, void* outBuf, int32_t& outSize) {
  const int32_t capacity = outSize;
  outSize = 0;
  if (capacity <= 0 || inBuf == nullptr || outBuf == nullptr || inSize < 4) return false;
  const auto* in = static_cast<const uint8_t*>(inBuf);
  const uint32_t word = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
  // Only the pairs of order and memory that a level writes are accepted, so that damaged data
  // cannot ask for a model of up to 256 MB.
  bool writtenByALevel = false;
  for (int level = 1; level <= 9; ++level) writtenByALevel |= word == PPMHeaderWord(level);
  if (!writtenByALevel) return false;
  const int order = int(word & 0xF) + 1;
  const uint32_t modelBytes = (((word >> 4) & 0xFF) + 1) << 20;

  std::lock_guard<std::recursive_mutex> guard(PPMCriticalSection());
  try {
    TOrvMemoryBlock memory(ModelMemorySize(modelBytes));
    auto model = std::make_unique<TPPMModel>(order, memory.Get(), modelBytes);
    TRangeDecoder rc(in + 4, in + inSize);
    size_t produced = 0;
    if (!model->DecodeAll(rc, static_cast<uint8_t*>(outBuf), size_t(capacity), produced) || produced == 0)
      return false;
    outSize = int32_t(produced);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace orv
