// The events of a long engine operation (a table copy, import, export, restructure or batch move; a
// database rebuild) and their default handlers. Each operation reports its start, its progress (0
// to 100, the handler may stop it by clearing Continue) and its end; where the program assigned no
// handler, the engine's wait dialog shows the operation's text and its bar, and its Abort button
// clears Continue. Nothing is shown for a silent database or a temporary table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv {

class TComponent;
class TOrvWaitDialog;

using TOrvNotifyEvent = std::function<void(TComponent& sender)>;
// PercentDone 0 to 100; Continue is True on entry, False asks the operation to stop.
using TOrvProgressEvent =
    std::function<void(TComponent& sender, int32_t percentDone, bool& Continue)>;

// One run of an operation's three events, calling the assigned ones or standing in for them.
class TOrvProgressReport {
public:
  // `waitText` is the wait dialog's text; `quiet` shows nothing in place of unassigned events.
  // The events are copied; sender is the component passed to the before and after events.
  TOrvProgressReport(std::string waitText, bool quiet, TOrvNotifyEvent before,
                     TOrvProgressEvent progress, TOrvNotifyEvent after);
  // Closes a dialog still shown, quietly.
  ~TOrvProgressReport();
  TOrvProgressReport(const TOrvProgressReport&) = delete;
  TOrvProgressReport& operator=(const TOrvProgressReport&) = delete;

  // The before event, or a wait dialog shown with the text at 0 and the messages processed.
  void Before(TComponent& sender);
  // The progress event, or the dialog's bar set, the messages processed and Continue cleared when
  // the user pressed Abort.
  void Progress(TComponent& sender, int32_t percentDone, bool& Continue);
  // The after event, or the dialog closed and forgotten.
  void After(TComponent& sender);
  // Progress as an event, for a routine that takes one; valid while this report lives.
  TOrvProgressEvent ProgressEvent();

private:
  std::string FWaitText;
  bool FQuiet;
  TOrvNotifyEvent FBefore;
  TOrvProgressEvent FProgress;
  TOrvNotifyEvent FAfter;
  std::unique_ptr<TOrvWaitDialog> FWaitDialog;  // while shown by Before and not closed by After
};

}  // namespace orv
