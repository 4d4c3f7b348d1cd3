#include "app/core/LetturaTesti.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(LetturaTesti, KeepsWhatTheFileHoldsAsListsShowItAndRefusesTheRestNamingFieldAndCharacters) {
  const struct {
    const char* Testo;
    TRigheTesto Righe;
    const char* Letto;      // the text stored, when kept
    const char* Messaggio;  // "" when kept
  } casi[] = {
      {"  D'Angelo  ", TRigheTesto::Una, "D'Angelo", ""},
      {"\tRossi\r\n", TRigheTesto::Una, "Rossi", ""},
      {"Zoë Müller-Ñúñez € Šárka œ", TRigheTesto::Una, "Zoë Müller-Ñúñez € Šárka œ", ""},
      {"", TRigheTesto::Una, "", ""},
      // A control inside is one blank, with the blanks around it.
      {"Anna\nMaria", TRigheTesto::Una, "Anna Maria", ""},
      {"Anna \r\n\t Maria", TRigheTesto::Una, "Anna Maria", ""},
      {"Via  Roma\x7F" "1\u0085x", TRigheTesto::Una, "Via  Roma 1 x", ""},  // DEL and C1 too
      // A memo keeps its lines; its other controls are blanks.
      {"Via Roma 1\r\nscala B\rint. 3\n", TRigheTesto::Memo, "Via Roma 1\nscala B\nint. 3", ""},
      {" \nore\tdal lunedì \n\n", TRigheTesto::Memo, "ore dal lunedì", ""},
      // No-break spaces go from the ends like blanks; one inside stays.
      {"\u00A0 Rossi\u00A0Bianchi\u00A0", TRigheTesto::Una, "Rossi\u00A0Bianchi", ""},
      // A separate accent is composed with its letter, and refused only when that does not fit.
      {"Jose\u0301", TRigheTesto::Una, "José", ""},
      {"Nguye\u0302\u0303n", TRigheTesto::Una, "", "Nome: il carattere ễ non si può memorizzare."},
      {"Tri\u0323nh", TRigheTesto::Una, "", "Nome: il carattere ị non si può memorizzare."},
      {"王芳", TRigheTesto::Una, "", "Nome: i caratteri 王芳 non si possono memorizzare."},
      {"Łukasz", TRigheTesto::Una, "", "Nome: il carattere Ł non si può memorizzare."},
      {" Wałęsa Łucja ", TRigheTesto::Una, "", "Nome: i caratteri łęŁ non si possono memorizzare."},
      {"Anna 😀😀", TRigheTesto::Una, "", "Nome: il carattere 😀 non si può memorizzare."},
      {"Anna 😀 王", TRigheTesto::Una, "", "Nome: i caratteri 😀王 non si possono memorizzare."},
      {"a\xFF" "b\xC3", TRigheTesto::Una, "", "Nome: il carattere \uFFFD non si può memorizzare."},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Testo);
    if (*caso.Messaggio == '\0') {
      EXPECT_EQ(LeggiTesto(caso.Testo, "Nome", "edNOME", caso.Righe), caso.Letto);
      continue;
    }
    try {
      LeggiTesto(caso.Testo, "Nome", "edNOME", caso.Righe);
      ADD_FAILURE() << "kept";
    } catch (const EDatoNonValido& errore) {
      EXPECT_EQ(errore.Message, caso.Messaggio);
      EXPECT_EQ(errore.Controllo, "edNOME");
    }
  }
}

}  // namespace
}  // namespace orv
