// The one reader of the texts typed or pasted into the program's edits, memos and grid cells
// before they are stored. The file keeps text in the Windows-1252 code page, which would silently
// put "?" or a base letter for a character it lacks ("王芳" as "??", "Łukasz" as "Lukasz"): such a
// text is refused, naming the field as the form labels it and the characters, so what is stored
// is always what was typed. Blanks and control characters go from both ends (Trim), so a name
// typed "  D'Angelo  " prints and is found as "D'Angelo".
#pragma once

#include <string>
#include <string_view>

#include "app/core/DatoNonValido.h"

namespace orv {

// The refusal of `testo` under the label `etichetta` ("Nome: i caratteri 王芳 non si possono
// memorizzare.", "Nome: il carattere Ł non si può memorizzare."); empty when the code page holds
// the whole text.
std::string ErroreTesto(std::string_view testo, const std::string& etichetta);

// The text to store: `testo` trimmed. A text the code page cannot hold raises EDatoNonValido
// with ErroreTesto's message, naming `controllo`.
std::string LeggiTesto(std::string_view testo, const std::string& etichetta,
                       const std::string& controllo);

}  // namespace orv
