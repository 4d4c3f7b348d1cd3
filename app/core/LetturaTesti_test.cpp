#include "app/core/LetturaTesti.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(LetturaTesti, KeepsWhatTheFileHoldsTrimmedAndRefusesTheRestNamingFieldAndCharacters) {
  const struct {
    const char* Testo;
    const char* Letto;      // the text stored, when kept
    const char* Messaggio;  // "" when kept
  } casi[] = {
      {"  D'Angelo  ", "D'Angelo", ""},
      {"\tRossi\r\n", "Rossi", ""},
      {"Zoë Müller-Ñúñez € Šárka œ", "Zoë Müller-Ñúñez € Šárka œ", ""},
      {"Via Roma 1\nscala B", "Via Roma 1\nscala B", ""},  // a line break inside a memo stays
      {"", "", ""},
      {"王芳", "", "Nome: i caratteri 王芳 non si possono memorizzare."},
      {"Łukasz", "", "Nome: il carattere Ł non si può memorizzare."},
      {" Wałęsa Łucja ", "", "Nome: i caratteri łęŁ non si possono memorizzare."},
      {"Anna 😀😀", "", "Nome: il carattere 😀 non si può memorizzare."},  // each once
      {"Jose\u0301", "", "Nome: il carattere \u0301 non si può memorizzare."},  // would be "?"
      {"a\xFF" "b\xC3", "", "Nome: il carattere \uFFFD non si può memorizzare."},  // ill-formed
      {"\x7F\u0081 x", "\x7F\u0081 x", ""},  // controls the code page holds
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Testo);
    EXPECT_EQ(ErroreTesto(caso.Testo, "Nome"), caso.Messaggio);
    if (*caso.Messaggio == '\0') {
      EXPECT_EQ(LeggiTesto(caso.Testo, "Nome", "edNOME"), caso.Letto);
      continue;
    }
    try {
      LeggiTesto(caso.Testo, "Nome", "edNOME");
      ADD_FAILURE() << "kept";
    } catch (const EDatoNonValido& errore) {
      EXPECT_EQ(errore.Message, caso.Messaggio);
      EXPECT_EQ(errore.Controllo, "edNOME");
    }
  }
}

}  // namespace
}  // namespace orv
