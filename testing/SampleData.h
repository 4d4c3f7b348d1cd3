// Sample inputs for tests and benchmarks, all made from a seed or a formula so that a failure can
// be replayed: random bytes, a byte pattern, a repetitive phrase, Italian prose made from a small
// word list, and a dump of fixed-size records like the rows of a table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace orv::testing {

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data(size);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  return data;
}

// Bytes i * 7 + i / 251, which repeat only every 32128 bytes: a chunk copied to the wrong place or
// twice shows.
inline std::vector<uint8_t> PatternBytes(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return data;
}

// A 37-byte phrase repeated, with one byte in every 1000 changed so the runs are not all equal.
inline std::vector<uint8_t> RepetitiveBytes(size_t size) {
  constexpr std::string_view phrase = "Cedolino paga mensile, ore ordinarie ";
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) {
    data[i] = static_cast<uint8_t>(phrase[i % phrase.size()]);
    if (i % 1000 == 999) data[i] = static_cast<uint8_t>(i / 1000);
  }
  return data;
}

// Words drawn from a small Italian vocabulary, with punctuation and line breaks.
inline std::vector<uint8_t> ItalianText(size_t size, uint32_t seed) {
  static constexpr std::array<std::string_view, 48> words = {
      "il",        "la",         "di",          "che",       "per",        "una",
      "lavoratore", "domestico", "datore",      "lavoro",    "retribuzione", "mensile",
      "ore",       "settimana",  "contributi",  "trimestre", "ferie",      "malattia",
      "tredicesima", "trattamento", "fine",     "rapporto",  "livello",    "contratto",
      "nazionale", "collettivo", "famiglia",    "assunzione", "cessazione", "giorno",
      "festivo",   "domenica",   "straordinario", "indennità", "vitto",    "alloggio",
      "anno",      "mese",       "importo",     "netto",     "lordo",      "versamento",
      "scadenza",  "pagamento",  "del",         "nel",       "con",        "sono"};
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  data.reserve(size + 32);
  int wordsInSentence = 0;
  while (data.size() < size) {
    const std::string_view word = words[rng() % words.size()];
    data.insert(data.end(), word.begin(), word.end());
    ++wordsInSentence;
    if (wordsInSentence > 6 && rng() % 8 == 0) {
      data.push_back('.');
      data.push_back(rng() % 4 == 0 ? '\n' : ' ');
      wordsInSentence = 0;
    } else {
      data.push_back(rng() % 10 == 0 ? ',' : ' ');
    }
  }
  data.resize(size);
  return data;
}

// Records of 64 bytes: a growing id, a date-time as a double, an amount as a double, a surname in
// a zero-padded 24-byte field, a small code and flags.
inline std::vector<uint8_t> RecordDump(size_t size, uint32_t seed) {
  static constexpr std::array<std::string_view, 8> surnames = {
      "ROSSI", "BIANCHI", "ESPOSITO", "RUSSO", "FERRARI", "ROMANO", "COLOMBO", "RICCI"};
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  data.reserve(size + 64);
  for (int32_t id = 1; data.size() < size; ++id) {
    uint8_t record[64] = {};
    const double when = 45000.0 + id / 24.0;
    const double amount = static_cast<double>(rng() % 250000) / 100.0;
    const std::string_view surname = surnames[rng() % surnames.size()];
    std::memcpy(record, &id, 4);
    std::memcpy(record + 4, &when, 8);
    std::memcpy(record + 12, &amount, 8);
    std::memcpy(record + 20, surname.data(), surname.size());
    record[44] = static_cast<uint8_t>(rng() % 12);
    record[45] = static_cast<uint8_t>(rng() % 2 ? 0xFF : 0x00);
    data.insert(data.end(), record, record + 64);
  }
  data.resize(size);
  return data;
}

}  // namespace orv::testing
