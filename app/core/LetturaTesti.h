// The one reader of the texts typed or pasted into the program's edits, memos, grid cells and
// input boxes before they are stored. What it keeps is what the lists and prints show:
// - a letter typed or pasted with a separate combining accent is composed first ("Jose" + U+0301
//   is "José");
// - a control character inside the text (tab, line break, the rest below the space, DEL and the
//   C1 controls), pasted from another program, becomes one blank: a run of blanks and controls
//   that holds one is a single blank ("Anna<new line>Maria" is "Anna Maria"). A memo keeps its
//   line breaks as its lines ("\n"); its other controls become a blank the same way;
// - blanks, controls and no-break spaces go from both ends (a name typed "  D'Angelo  " prints
//   and is found as "D'Angelo").
// The file keeps text in the Windows-1252 code page, which would silently put "?" or a base letter
// for a character it lacks ("王芳" as "??", "Łukasz" as "Lukasz"): such a text is refused, naming
// the field as the form labels it and the characters, so what is stored is always what was typed.
#pragma once

#include <string>
#include <string_view>

#include "app/core/DatoNonValido.h"

namespace orv {

// Whether the text is one line (an edit, a grid cell) or a memo of lines.
enum class TRigheTesto { Una, Memo };

// The text to store: `testo` read as above. A text the code page cannot hold raises
// EDatoNonValido naming `controllo`, with the message "<etichetta>: il carattere ị non si può
// memorizzare." (one character) or "<etichetta>: i caratteri 王芳 non si possono memorizzare."
// (each character once, in the order they first appear; an ill-formed sequence as U+FFFD).
std::string LeggiTesto(std::string_view testo, const std::string& etichetta,
                       const std::string& controllo, TRigheTesto righe = TRigheTesto::Una);

}  // namespace orv
