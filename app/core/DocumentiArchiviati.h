// The record of what the program filed for each relationship. The archive folders beside the
// program are named after people (the worker, for payslips the employer too), so a folder cannot
// tell two relationships of one worker apart, nor find anything once a person is renamed; each
// document the program files is therefore recorded with its relationship (DOCUMENTI_ARCHIVIATI),
// by its path under the program folder, so the record survives a move of the whole folder. No Qt
// header.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace orv {

// Records the file `percorso`, just written for relationship `id`, when it lies under the program
// folder; a file saved elsewhere is the user's own and stays out. A file already recorded for the
// relationship (replaced whole) is recorded once.
void RegistraDocumentoArchiviato(int id, const std::string& percorso);

// The files recorded for relationship `id` that are still there, full paths, in the order filed.
std::vector<std::string> DocumentiArchiviati(int id);

// Every file recorded for any relationship, full paths, whether or not it is still there.
std::set<std::string> DocumentiRegistrati();

}  // namespace orv
