// The rich text written for a document, byte for byte as a reader of RTF expects it, and its
// file written whole or not at all.
#include "platform/ui/RtfWriter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

#include "platform/os/ReplaceFile.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

// All that comes before the first paragraph when the text uses Times New Roman alone and has no
// colour of its own, hence no colour table.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0 Times New Roman;}}\n";

// A document in the editor's font, Times New Roman at 11 points, holding `text`.
void Fill(QTextDocument& document, const QString& text) {
  // Plain text carries no format of its own, so its runs take this font: 11 points are the 22 half
  // points of the \fs22 expected below.
  document.setDefaultFont(QFont("Times New Roman", 11));
  document.setPlainText(text);
}

// Family, size and weight are all stated, Normal included, so that these runs do not take them
// from the document's default font.
QTextCharFormat Characters(const char* family, double points, bool bold) {
  QTextCharFormat format;
  format.setFontFamilies({QString::fromUtf8(family)});
  format.setFontPointSize(points);
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  return format;
}

QTextBlockFormat Aligned(Qt::Alignment alignment) {
  QTextBlockFormat format;
  format.setAlignment(alignment);
  return format;
}

// Each case gets a document of its own, so the control words before the text stay the same and
// only the escaping differs. The negative numbers are UTF-16 units less 65536: U+1F600 is the pair
// D83D DE00, and 0xD83D is 55357, which gives -10179.
TEST(RtfWriter, TextIsEscapedByTheCodePageOrAsUtf16Units) {
  const struct {
    const char16_t* Text;
    const char* Rtf;
  } cases[] = {
      {u"Città è", "Citt\\'e0 \\'e8"},
      {u"€", "\\'80"},
      {u"“x”", "\\'93x\\'94"},
      {u"ÿ", "\\'ff"},
      {u"{a}\\b", "\\{a\\}\\\\b"},
      {u"a\tb", "a\\tab b"},
      {u"a\t b", "a\\tab  b"},           // the blank after \tab ends the word; the next is text
      {u"a\u2028b", "a\\line b"},        // a line separator inside the paragraph
      {u"ł5", "\\u322?5"},
      {u"\U0001F600", "\\u-10179?\\u-8704?"},
      {u"\uD55C", "\\u-10916?"},        // a BMP character above 0x7FFF is negative too
      {u"\u0081", "\\u129?"},            // no character of the code page, though it has the byte
  };
  for (const auto& c : cases) {
    QTextDocument document;
    Fill(document, QString::fromUtf16(c.Text));
    // The blank after \fs22 ends the control word and is no part of the text.
    EXPECT_EQ(RtfText(document), kHeader + "\\pard\\ql\\f0\\fs22 " + c.Rtf + "\\par\n}")
        << QString::fromUtf16(c.Text).toStdString();
  }
}

// One document for all the changes, because the writer carries the format of the last run over
// into the next paragraph and states only the difference.
TEST(RtfWriter, ParagraphsAndRunsStateWhatChanges) {
  QTextDocument document;
  document.setDefaultFont(QFont("Times New Roman", 11));
  QTextCursor cursor(&document);
  cursor.setBlockFormat(Aligned(Qt::AlignHCenter));
  cursor.insertText("TITOLO", Characters("Times New Roman", 14, true));
  // Two blocks in a row leave an empty paragraph after the title. Its mark goes from 14 points
  // bold to 11 normal, so it states \fs22\b0, and the paragraph after it has nothing left to
  // state.
  cursor.insertBlock(Aligned(Qt::AlignLeft), Characters("Times New Roman", 11, false));
  cursor.insertBlock(Aligned(Qt::AlignLeft), Characters("Times New Roman", 11, false));
  cursor.insertText("testo ", Characters("Times New Roman", 11, false));
  QTextCharFormat corsivo = Characters("Times New Roman", 11, false);
  corsivo.setFontItalic(true);
  corsivo.setFontUnderline(true);
  cursor.insertText("corsivo", corsivo);
  cursor.insertText(" fine", Characters("Times New Roman", 11, false));
  cursor.insertBlock(Aligned(Qt::AlignRight), Characters("Arial", 11, false));
  cursor.insertText("destra", Characters("Arial", 11, false));
  cursor.insertBlock(Aligned(Qt::AlignJustify), Characters("Times New Roman", 11, false));
  QTextCharFormat rosso = Characters("Times New Roman", 11, false);
  rosso.setForeground(QColor(255, 0, 0));
  cursor.insertText("rosso", rosso);
  // This run has no foreground, so it returns to the automatic colour with \cf0; red, the first
  // colour met, is entry 1.
  cursor.insertText("nero", Characters("Times New Roman", 11, false));
  // No text follows, yet the paragraph mark alone brings Courier New into the font table as \f2;
  // 10.5 points are 21 half points.
  cursor.insertBlock(Aligned(Qt::AlignLeft), Characters("Courier New", 10.5, false));

  EXPECT_EQ(RtfText(document),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}"
            "{\\f2 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}\n"
            "\\pard\\qc\\f0\\fs28\\b TITOLO\\par\n"
            "\\pard\\ql\\fs22\\b0\\par\n"
            "\\pard\\ql testo \\i\\ul corsivo\\i0\\ulnone  fine\\par\n"
            "\\pard\\qr\\f1 destra\\par\n"
            "\\pard\\qj\\f0\\cf1 rosso\\cf0 nero\\par\n"
            "\\pard\\ql\\f2\\fs21\\par\n"
            "}");
}

// Even an empty document has one block. With no text to set apart, \par follows \fs22 without a
// blank.
TEST(RtfWriter, AnEmptyDocumentIsOneEmptyParagraph) {
  QTextDocument document;
  Fill(document, "");
  EXPECT_EQ(RtfText(document), kHeader + "\\pard\\ql\\f0\\fs22\\par\n}");
}

// Saves twice over the same file, first with a write that fails and then without a fault; the
// folder listing after each shows that no temporary file stays behind.
TEST(RtfWriter, SavingReplacesTheFileWholeOrLeavesIt) {
  testing::TScratchFolder scratch;
  const std::string target = scratch.File("Lettera.rtf");
  testing::WriteFileBytes(target, {'o', 'l', 'd'});
  QTextDocument document;
  Fill(document, "Gentile signora");

  {
    testing::TFaultFileSystem faults;
    faults.FailOnly(testing::TFileOp::Write, 1, EIO);
    testing::TFileSystemOverride installed(faults);
    try {
      SaveRtf(document, target);
      // Reached only when SaveRtf returns normally; without this line a swallowed write error
      // would go unnoticed here.
      ADD_FAILURE() << "a failed write reported as saved";
    } catch (const EReplaceFileError& error) {
      EXPECT_NE(error.Message.find(target), std::string::npos) << error.Message;
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"Lettera.rtf"});

  testing::TFaultFileSystem counting;
  {
    testing::TFileSystemOverride installed(counting);
    SaveRtf(document, target);
  }
  // No fault is set this time, only counting: the single rename shows that the new contents were
  // moved into place and not written over the old file.
  EXPECT_EQ(counting.GetCount(testing::TFileOp::Rename), 1);
  const std::string rtf = RtfText(document);
  EXPECT_EQ(testing::ReadFileBytes(target), std::vector<uint8_t>(rtf.begin(), rtf.end()));
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"Lettera.rtf"});
}

}  // namespace
}  // namespace orv
