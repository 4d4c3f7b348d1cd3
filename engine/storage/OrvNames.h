// Names of the objects a schema and a session hold (tables, fields, indexes, constraints, session
// objects). A name is UTF-8 text in memory and Windows-1252 text in every stored form; its stored
// form is at most 255 bytes, and a longer name is refused when it is given, never cut.
//
// Three case rules compare or transform names, each used where the engine needs it:
//   the locale's upper case  finding a definition or a session object by name;
//   ASCII upper case          matching the columns of an index request to an index;
//   the locale's lower case   comparing old and new names of a rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/AnsiString.h"
#include "platform/os/AsciiCase.h"

namespace orv {

// The longest stored name: its length must fit the one byte that precedes it.
constexpr int32_t MaxNameLength = 255;
// Names stored behind a count byte that holds the length plus one (the table and column names of
// NOT NULL and CHECK constraints).
constexpr int32_t MaxCountedNameLength = 254;

// Case mapped by the locale's simple per-character rules (ASCII-only case: platform/os/AsciiCase.h).
std::string LocaleUpperName(std::string_view name);
std::string LocaleLowerName(std::string_view name);


// The longest prefix of a UTF-8 name holding at most maxLength characters (each of which takes
// one byte in the stored form): how a name the engine makes from other names is kept in bounds.
std::string CutNameToCharacters(const std::string& name, size_t maxLength);

// The stored form of a name, and back.
AnsiString NameToStored(std::string_view name);
std::string StoredToName(const AnsiString& stored);

// Raises 20322 "Name '%s' is longer than %d characters" when the stored form of the name has more
// than maxLength bytes.
void CheckNameLength(std::string_view name, int32_t maxLength = MaxNameLength);

}  // namespace orv
