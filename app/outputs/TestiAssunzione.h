// The words of the hiring letter and of the individual contract, made from a relationship's
// document data (DatiAssunzione.h) as a list of paragraphs for the editor. No Qt header.
#pragma once

#include <string>
#include <vector>

namespace orv {

class TDatiDocumento;

// One paragraph of a composed document. The title is bold 14 pt and centred; the others are
// 11 pt, bold when asked, left-aligned. An empty line follows each.
struct TParagrafo {
  std::string Testo;
  bool Titolo = false;
  bool Grassetto = false;
  bool operator==(const TParagrafo&) const = default;
};

std::vector<TParagrafo> TestoLettera(const TDatiDocumento& dati);
std::vector<TParagrafo> TestoContratto(const TDatiDocumento& dati);

// A party as the letter names it ("Datore di lavoro: ...") or the contract ("Tra ..."): the name
// in `nome`, then ", C.F. " and ", residente in " street, postcode, town and province (in
// brackets), each only where filled in; `prefisso` is "DAT" or "LAV".
std::string Parte(const TDatiDocumento& dati, const std::string& prefisso, const char* nome);
// "town, hiring date", the parts known.
std::string LuogoEData(const TDatiDocumento& dati);
// "level - level's description", the parts known.
std::string Inquadramento(const TDatiDocumento& dati);

// The agreed pay: "7,01 euro lordi per ora" when TIPO_RETRIBUZIONE is "ORARIA" (ignoring case),
// else the monthly pay + " lordi mensili".
std::string Retribuzione(const TDatiDocumento& dati);

}  // namespace orv
