// Rich text (RTF) from a QTextDocument, for the documents a user composes and amends in an editor
// and keeps as a file that word processors open. What is written:
//   - the header {\rtf1\ansi\ansicpg1252\deff0\uc1, then a font table of every family the text
//     uses, "Times New Roman" always first as \f0, and a colour table only when a run has a colour
//     of its own (entry 0 is the reader's automatic colour);
//   - per paragraph \pard, its alignment \ql \qc \qr or \qj, its runs, then \par;
//   - per run only what changes from the run before: \f<n>, \fs<half points>, \b / \b0, \i / \i0,
//     \ul / \ulnone, \cf<n> (an empty paragraph states the format of its mark);
//   - text: \ \{ \} escaped, a tab as \tab, a line separator (Shift+Enter) as \line, characters of
//     code page 1252 above 127 as \'hh, every other character as \uN? (N the UTF-16 unit as a
//     signed 16-bit number, so a character beyond the BMP is its two surrogates).
// Lists, tables and pictures keep only their text. The output is plain ASCII.
#pragma once

#include <string>

class QTextDocument;

namespace orv {

// The document as RTF text.
std::string RtfText(const QTextDocument& document);

// Writes RtfText(document) to `fileName` through the file seam (ReplaceFileContents): an existing
// file is replaced whole or left as it was, and a failure raises EReplaceFileError naming the file.
void SaveRtf(const QTextDocument& document, const std::string& fileName);

}  // namespace orv
