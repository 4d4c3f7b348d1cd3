/*
 * Installs set-text handlers on dataset fields, so that text typed into a cell passes through the
 * program's readers before it is stored. The three functions differ in reader and setter but keep
 * one order: a blank text clears the field, and a refusal throws before a setter runs. The
 * handlers run after the installing call has returned, so they hold their own copies of the rule
 * or name.
 */
#include "app/core/LetturaNumeriCampi.h"

#include "app/core/LetturaDate.h"
#include "app/core/LetturaTesti.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Exception.h"
#include "platform/os/Trim.h"

namespace orv {

void LeggiCampiConLettore(TDataSet& dati,
                          const std::vector<std::pair<std::string, TCampoNumero>>& regole) {
  for (const auto& [nome, campoNumero] : regole) {
    const TCampoNumero regola = campoNumero;
    dati.FieldByName(nome)->SetOnSetText([regola](TField& campo, const std::string& testo) {
      // Testing for blanks before Leggi bypasses the rule's SeVuoto: an emptied cell is cleared
      // rather than set to 0, even under CampoAnno, which refuses an empty text.
      if (TrimView(testo).empty()) {
        campo.Clear();
        return;
      }
      const double valore = Leggi(testo, regola, campo.FieldName());
      switch (campo.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
          // The cast drops any fraction, so an integer column needs a whole-number rule whose
          // bounds fit 32 bits.
          campo.SetAsInteger(static_cast<int32_t>(valore));
          break;
        case ftCurrency:
        case ftBCD:
          campo.SetAsCurrency(Currency::FromDouble(valore));
          break;
        default:
          campo.SetAsFloat(valore);
      }
    });
  }
}

void LeggiDateConLettore(TDataSet& dati,
                         const std::vector<std::pair<std::string, std::string>>& campi) {
  for (const auto& [campo, nome] : campi) {
    dati.FieldByName(campo)->SetOnSetText([nome = nome](TField& data, const std::string& testo) {
      if (TrimView(testo).empty()) {
        data.Clear();
        return;
      }
      TDateTime letta = 0;
      if (!LeggiDataDigitata(testo, letta)) throw Exception(nome + ": data non valida.");
      data.SetAsDateTime(letta);
    });
  }
}

void LeggiTestiConLettore(TDataSet& dati,
                          const std::vector<std::pair<std::string, std::string>>& campi) {
  for (const auto& [campo, nome] : campi) {
    dati.FieldByName(campo)->SetOnSetText(
        [nome = nome](TField& testo, const std::string& digitato) {
          // Emptiness is tested on the text as read, so a cell holding only blanks or tabs is
          // cleared too.
          const std::string letto = LeggiTesto(digitato, nome, testo.FieldName());
          if (letto.empty())
            testo.Clear();
          else
            testo.SetAsString(letto);
        });
  }
}

}  // namespace orv
