// The record copy behind a table's import, export, copy and restructure: every record of a source
// dataset is appended to a destination dataset, field by field, with a log of what failed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/components/OrvProgress.h"

namespace orv {

class TDataSet;

// Copies the records of source, from its first, into dest (Insert, the fields, Post) and answers
// True when every record and field went across and the run was not stopped. ownerTable names the
// table in log lines (its TableName when it is a table, else "unknown"). Log lines end with "\n":
//   - a source field missing for a definition: "Table \"%s\": data type of field \"%s\" is not
//     supported, change the field's data type" (no line end; raised as 10499 unless ignoreErrors);
//   - a failed field: "Error copying table \"%s\". Record #%d, field '%s' was copied with Null value
//     due to error: %s" (the field cleared);
//   - a failed post: "Error copying table \"%s\". Record #%d was not imported due to error: %s" and
//     an empty line (the insert cancelled);
//   - a record the source cannot reach after a failed Next: "Record #%d corrupted and skipped.";
//     when no later record can be reached the copy ends there with "Error copying table \"%s\".
//     Cannot move past record #%d due to error: %s" (a record is never copied twice);
//   - a stop asked by the progress event: "Terminated by User.".
// Without ignoreErrors the first failing field or post raises its error after its line; with it
// the copy goes on. matchByObjectID (two tables) finds a destination field through the column's
// object id in the source's restructure definitions, so a renamed column keeps its values.
// onProgress, when assigned, is called with source as sender after the first record and then every
// min(RecordCount div (maxProgress - minProgress) + 1, 30) records (every record when the two are
// equal) with minProgress + (copied x (maxProgress - minProgress) / RecordCount) rounded half to
// even (minProgress when the count is unknown). The source ends on the record where it began.
bool CopyDataSetRecords(TDataSet* ownerTable, TDataSet& source, TDataSet& dest, std::string& log,
                        bool& Continue, bool ignoreErrors, bool matchByObjectID,
                        const TOrvProgressEvent& onProgress, int32_t minProgress,
                        int32_t maxProgress);

}  // namespace orv
