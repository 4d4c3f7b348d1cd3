// The copies the program keeps of its database file before it writes to it in a way that cannot
// be undone: before an upgrade of the schema (in the "Copie" folder beside the file) and before a
// repair (beside the file, with its journal); of each kind the last three are kept. Each copy is
// whole or absent: a copy that fails raises the file system's error and the file copied is never
// written.
#pragma once

#include <string>

#include "platform/os/DateTime.h"

namespace orv {

// Copies the database file to "<folder>/Copie/Cedolini-prima-aggiornamento-<yyyymmdd-hhmmss>.orv"
// (the folder made when missing), then removes the oldest such copies beyond the last three.
// Answers the copy's path.
std::string CopiaPrimaDiAggiornare(const std::string& percorso, TDateTime quando);

// Copies the database file beside itself as "Cedolini-danneggiato-<yyyymmdd-hhmmss>.orv", and its
// journal, when there is one, under the copy's name followed by "-journal", then removes the
// oldest such copies (with their journals) beyond the last three. Answers the copy's path.
std::string CopiaDanneggiata(const std::string& percorso, TDateTime quando);

}  // namespace orv
