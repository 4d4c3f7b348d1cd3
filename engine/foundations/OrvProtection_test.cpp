/*
 * Checks the text formats, their registry, the protection chain and the stream and string routines
 * by comparing exact bytes, messages and step orders. Two small helpers stand in for real
 * descendants: a format with a selectable identifier, and a protection that xors bytes and logs
 * its steps as letters, so a string such as "BPPE" shows how many chunks were processed. The
 * registry lives as long as the process, so a test that replaces a built-in entry has to restore
 * it.
 */
#include "engine/foundations/OrvProtection.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/BytesStream.h"
#include "testing/SampleData.h"

namespace orv {
namespace {

using testing::PatternBytes;
using testing::TBytesStream;

// Passes the explicit size, so zero bytes inside the string are converted too.
std::string ToBase64(const std::string& bytes) {
  return StrToFormat(bytes.data(), static_cast<int32_t>(bytes.size()), 4196).bytes();
}
std::string FromBase64(const std::string& text) {
  return FormatToStr(text.data(), static_cast<int32_t>(text.size()), 4196).bytes();
}

// Only TException is caught; another type escapes and fails the test. When nothing is raised, the
// returned text differs from the expected messages, so the comparison fails visibly.
template <typename TException>
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const TException& e) {
    return e.Message;
  }
  return "(nothing raised)";
}

// ---------------------------------------------------------------------------------------------
// MIME Base 64

TEST(Mime64Test, Rfc4648VectorsBothWays) {
  // The last vector needs its explicit length because it ends in a zero byte. FF FE 00 splits into
  // 63, 63, 56 and 0, which reaches the "/" end of the alphabet.
  const std::pair<std::string, std::string> vectors[] = {{"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(ToBase64(bytes), text);
    EXPECT_EQ(FromBase64(text), bytes);
  }
  EXPECT_EQ(ToBase64(""), "");
  EXPECT_EQ(FromBase64(""), "");
}

TEST(Mime64Test, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The three lengths leave 2, 0 and 1 bytes after the full groups of three, so each way of ending
  // the text is covered.
  for (size_t length : {254u, 255u, 256u})
    EXPECT_EQ(FromBase64(ToBase64(all.substr(0, length))), all.substr(0, length));
}

TEST(Mime64Test, MissingPaddingIsAccepted) {
  // ToStr adds the padding itself: one "=" for "Zm8", two for "Zg".
  EXPECT_EQ(FromBase64("Zm8"), "fo");
  EXPECT_EQ(FromBase64("Zg"), "f");
  EXPECT_EQ(FromBase64("Zm9vYmE"), "fooba");
}

TEST(Mime64Test, TextOutsideTheAlphabetIsRefusedWithTheFormatName) {
  // FormatToStr asks IsValid first, so the blank is refused before ToStr could skip it.
  EXPECT_EQ(MessageOf<EStringFormat>([] { FromBase64("Zm9v Zg=="); }),
            "Input is not an valid MIME Base 64 Format.");
  EXPECT_EQ(MessageOf<EStringFormat>([] { FromBase64("Zm9v\nZg=="); }),
            "Input is not an valid MIME Base 64 Format.");
}

// The conversion on its own skips what is not in the alphabet.
TEST(Mime64Test, ToStrSkipsCharactersOutsideTheAlphabet) {
  // The length of 12 takes in the terminating zero, which is skipped like the blank and the line
  // break. The eight characters left form two full groups.
  EXPECT_EQ(StringFormat_MIME64.ToStr("Zm 9v\r\nYmFy", 12).bytes(), "foobar");
}

TEST(Mime64Test, NegativeLengthReadsUpToTheZeroByte) {
  // The length is found with strlen, so the bytes behind the embedded zero are ignored.
  EXPECT_EQ(StrToFormat("foo\0bar", -1, 4196).bytes(), "Zm9v");
  EXPECT_EQ(FormatToStr("Zm9v\0Zg==", -1, 4196).bytes(), "foo");
  // A null value counts as empty whatever length is given.
  EXPECT_EQ(StrToFormat(nullptr, 5, 4196).bytes(), "");
  EXPECT_EQ(StrToFormat("", -1, 4196).bytes(), "");
}

// ---------------------------------------------------------------------------------------------
// The format registry

TEST(StringFormatTest, DefaultIdentifierIsMime64AndUnknownOnesRaise) {
  // -1 is translated to 4196 before the search.
  EXPECT_EQ(FindStringFormat(-1), &StringFormat_MIME64);
  EXPECT_EQ(FindStringFormat(4196), &StringFormat_MIME64);
  EXPECT_EQ(FindStringFormat(2), nullptr);
  EXPECT_EQ(MessageOf<EStringFormat>([] { StrToFormat("abc", 3, 2); }),
            "String Format \"2\" not exists.");
  EXPECT_EQ(MessageOf<EStringFormat>([] { FormatToStr("abc", 3, 2); }),
            "String Format \"2\" not exists.");
  EXPECT_EQ(StrToFormat("abc", 3, -1).bytes(), "YWJj");
}

TEST(StringFormatTest, CopyFormatPassesBytesThrough) {
  // Control and high bytes must come back unchanged in both directions.
  EXPECT_EQ(StrToFormat("a\x01\xff", 3, 1).bytes(), "a\x01\xff");
  EXPECT_EQ(FormatToStr("a\x01\xff", 3, 1).bytes(), "a\x01\xff");
  EXPECT_EQ(StringFormat_Copy.Name(), "copy Input to Output");
}

TEST(StringFormatTest, FormatsWithoutAnAlphabetRaiseOnNonEmptyInput) {
  // 1016 and 22616 inherit their conversions, so their own messages show that CharTable is reached
  // as a virtual call.
  const std::pair<int, const char*> cases[] = {{16, "Not Implemented 2"},
                                               {1016, "Not implemented 3"},
                                               {21845, "Not implemented 5"},
                                               {22616, "Not implemented 6"}};
  for (const auto& [format, message] : cases) {
    SCOPED_TRACE(format);
    // Bytes pass IsValid, and StrTo raises; in the other direction IsValid raises already.
    EXPECT_EQ(MessageOf<Exception>([f = format] { StrToFormat("abc", 3, f); }), message);
    EXPECT_EQ(MessageOf<Exception>([f = format] { FormatToStr("abc", 3, f); }), message);
    EXPECT_EQ(StrToFormat("", 0, format).bytes(), "");
    // Length 0 returns before the format is consulted, although the pointer leads to text.
    EXPECT_EQ(FormatToStr("abc", 0, format).bytes(), "");
  }
}

// A format whose output is easy to tell from the built-in ones. Only StrTo converts; ToStr and
// IsValid are inherited, so input is accepted and text is copied back as it is. StrTo uses len as
// given and relies on StrToFormat to have resolved a negative one.
class TUpperFormat : public TStringFormat {
 public:
  explicit TUpperFormat(int id) : id_(id) {}
  AnsiString StrTo(const char* value, int32_t len) const override {
    std::string s(value, static_cast<size_t>(len));
    // toupper is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return AnsiString(s);
  }
  std::string Name() const override { return "Upper"; }
  int Format() const override { return id_; }

 private:
  int id_;
};

TEST(StringFormatTest, RegisteringAnIdentifierAgainReplacesItsEntry) {
  // The registry keeps what it is given, so the formats outlive the test.
  static const TUpperFormat replacement(1016), added(777), ignored(-1);
  // One call covers the three cases: 1016 replaces an entry, 777 is appended and -1 is skipped.
  RegisterStringFormats({&replacement, &added, &ignored});
  EXPECT_EQ(FindStringFormat(1016), &replacement);
  EXPECT_EQ(StrToFormat("abc", 3, 1016).bytes(), "ABC");
  EXPECT_EQ(FindStringFormat(777), &added);
  // -1 still leads to the 4196 entry.
  EXPECT_NE(FindStringFormat(-1), &ignored);
  // Put the library's own formats back so that no later test sees the local ones.
  RegisterStringFormats({&StringFormat_HEXL});
  EXPECT_EQ(FindStringFormat(1016), &StringFormat_HEXL);
}

// ---------------------------------------------------------------------------------------------
// Protection chains

// A protection that xors every byte with a mask and records the steps it sees.
class TXorProtection : public TProtection {
 public:
  TXorProtection(uint8_t mask, std::shared_ptr<TProtection> chain = nullptr)
      : TProtection(std::move(chain)), Mask(mask) {}
  void BeginAction(TPAction action) override {
    // Logged before forwarding; each object keeps its own log, so outer and inner links can be
    // checked separately.
    Steps += "B";
    TProtection::BeginAction(action);
  }
  void EndAction(TPAction action) override {
    Steps += "E";
    TProtection::EndAction(action);
  }
  void ProcessBuffer(void* buffer, int32_t size, TPAction action) override {
    // Raised before the step is logged or forwarded, so a failed call leaves no "P" and unchanged
    // bytes.
    if (FailProcessing) throw Exception("processing failed");
    Steps += "P";
    // The rest of the chain changes the bytes first, then this mask is applied. With xor the order
    // does not affect the result.
    TProtection::ProcessBuffer(buffer, size, action);
    // Calculation must leave the data alone, yet the step has been logged and forwarded.
    if (action == paCalc) return;
    auto* p = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < size; ++i) p[i] ^= Mask;
  }
  uint8_t Mask;
  std::string Steps;
  bool FailProcessing = false;
};

TEST(ProtectionTest, CircularChainIsRefusedAndLeavesTheChainAlone) {
  auto a = std::make_shared<TXorProtection>(1);
  auto b = std::make_shared<TXorProtection>(2, a);  // b -> a
  auto c = std::make_shared<TXorProtection>(3);
  a->SetProtection(c);  // b -> a -> c
  const std::string circular = "Circular Protection detected, Protection Object is invalid.";
  // The walk from b meets a at the second link. Below, c is found at the third link and a itself
  // at the first.
  EXPECT_EQ(MessageOf<EProtection>([&] { a->SetProtection(b); }), circular);
  // The refused call must not have dropped the earlier link.
  EXPECT_EQ(a->GetProtection(), c);
  EXPECT_EQ(MessageOf<EProtection>([&] { c->SetProtection(b); }), circular);
  EXPECT_EQ(c->GetProtection(), nullptr);
  EXPECT_EQ(MessageOf<EProtection>([&] { a->SetProtection(a); }), circular);
  a->SetProtection(nullptr);
  EXPECT_EQ(a->GetProtection(), nullptr);
  // Break the remaining link so that the objects are released.
  b->SetProtection(nullptr);
}

TEST(ProtectionTest, EveryStepRunsThroughTheWholeChain) {
  auto inner = std::make_shared<TXorProtection>(0x0F);
  TXorProtection outer(0xF0, inner);
  uint8_t data[3] = {0x12, 0x34, 0x56};
  EXPECT_EQ(outer.CodeBuffer(data, 3, paEncode), 3);
  // The masks 0xF0 and 0x0F combine to 0xFF, so 0x12 becomes 0xED only if both links took part.
  EXPECT_EQ(data[0], 0x12 ^ 0xFF);
  EXPECT_EQ(outer.Steps, "BPE");
  EXPECT_EQ(inner->Steps, "BPE");
}

TEST(ProtectionTest, EndActionRunsWhenProcessingFails) {
  TXorProtection p(1);
  p.FailProcessing = true;
  uint8_t data[4] = {};
  EXPECT_THROW(p.CodeBuffer(data, 4, paEncode), Exception);
  // "E" without "P" shows that the guard ran EndAction while the exception was passing through.
  EXPECT_EQ(p.Steps, "BE");
  p.Steps.clear();
  // Ten bytes are a single chunk, so the stream path fails at its first ProcessBuffer.
  TBytesStream stream(std::vector<uint8_t>(10, 0));
  EXPECT_THROW(p.CodeStream(&stream, nullptr, -1, paEncode), Exception);
  EXPECT_EQ(p.Steps, "BE");
}

TEST(ProtectionTest, IdentityIsNotAvailable) {
  TProtection p;
  EXPECT_EQ(MessageOf<Exception>([&] { p.Identity(); }), "Not implemented 13");
}

// ---------------------------------------------------------------------------------------------
// Streams and strings

TEST(ProtectionTest, CodeStreamWithoutDestAndSizeProcessesTheWholeStreamInPlace) {
  // More than two chunks, positioned in the middle.
  TBytesStream stream(PatternBytes(10000));
  // A negative size must rewind the stream; otherwise the first 5000 bytes would stay unprocessed.
  stream.SetPosition(5000);
  TXorProtection p(0xA5);
  p.CodeStream(&stream, nullptr, -1, paEncode);
  std::vector<uint8_t> expected = PatternBytes(10000);
  for (auto& b : expected) b ^= 0xA5;
  EXPECT_EQ(stream.Bytes, expected);
  // 10000 bytes make three chunks: 4096, 4096 and 1808.
  EXPECT_EQ(p.Steps, "BPPPE");
}

TEST(ProtectionTest, CodeStreamIntoAnotherStreamFromTheCurrentPositions) {
  TBytesStream source(PatternBytes(6000));
  TBytesStream dest(std::vector<uint8_t>(3, 0xEE));
  source.SetPosition(100);
  dest.SetPosition(3);
  TXorProtection p(0x01);
  // The 4500 bytes span two chunks, 4096 and 404, so the positions must carry over from one to the
  // next on both sides.
  p.CodeStream(&source, &dest, 4500, paEncode);
  // The three bytes already there plus 4500 written.
  ASSERT_EQ(dest.Bytes.size(), 4503u);
  EXPECT_EQ(dest.Bytes[2], 0xEE);
  for (size_t i = 0; i < 4500; ++i)
    ASSERT_EQ(dest.Bytes[3 + i], PatternBytes(6000)[100 + i] ^ 0x01) << i;
  EXPECT_EQ(source.Bytes, PatternBytes(6000));
}

TEST(ProtectionTest, CodeStreamForCalcOnlyReads) {
  TBytesStream source(PatternBytes(5000));
  TBytesStream dest;
  TXorProtection p(0x01);
  p.CodeStream(&source, &dest, -1, paCalc);
  EXPECT_EQ(source.Bytes, PatternBytes(5000));
  EXPECT_TRUE(dest.Bytes.empty());
  // 5000 bytes are read as 4096 and 904, hence two "P".
  EXPECT_EQ(p.Steps, "BPPE");
  p.CodeStream(nullptr, &dest, -1, paEncode);  // no source: nothing happens
  // A null source returns before BeginAction, so the log has not grown.
  EXPECT_EQ(p.Steps, "BPPE");
}

TEST(ProtectionTest, CodeStringEncodesToTextAndDecodesFromIt) {
  TXorProtection p(0x20);
  const AnsiString text = p.CodeString(AnsiString("abc"), paEncode, 4196);
  // 0x61 xor 0x20 is 0x41, so "abc" becomes "ABC" before the text is formed.
  EXPECT_EQ(text.bytes(), "QUJD");  // "ABC" in base 64
  // The text is turned back into "ABC" first; xor is its own inverse, so the same mask restores
  // "abc".
  EXPECT_EQ(p.CodeString(text, paDecode, 4196).bytes(), "abc");
  EXPECT_EQ(p.CodeString(AnsiString(), paEncode, 4196).bytes(), "");
}

}  // namespace
}  // namespace orv
