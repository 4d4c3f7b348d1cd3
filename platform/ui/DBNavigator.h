// TDBNavigator: a row of buttons that move and edit the dataset of a data source. Each button
// (object name nbFirst .. nbRefresh) is enabled from the data link: the moves while the dataset
// is open and not at that end; Insert while it can be modified; Delete while it can be modified
// and is not empty; Edit while it can be modified and is not editing; Post and Cancel while it is
// editing; Refresh while it is open. Delete asks "Eliminare il record?" first when ConfirmDelete.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/ui/DataControls.h"

class QPushButton;

namespace orv {

enum TNavigateBtn : uint8_t {
  nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh,
};

class TDBNavigator : public QWidget {
public:
  explicit TDBNavigator(QWidget* parent = nullptr);
  ~TDBNavigator() override;

  TDataSource* DataSource() const { return FLink.DataSource(); }
  void SetDataSource(TDataSource* source);
  // The buttons shown (all by default).
  void SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons);
  bool ConfirmDelete() const { return FConfirmDelete; }
  void SetConfirmDelete(bool confirm) { FConfirmDelete = confirm; }

  QPushButton* Button(TNavigateBtn button) const { return FButtons[button]; }
  // Does what the button does, as a click would.
  void BtnClick(TNavigateBtn button);

private:
  void UpdateButtons();

  TNotifyDataLink FLink;
  std::array<QPushButton*, nbRefresh + 1> FButtons{};
  bool FConfirmDelete = true;
};

}  // namespace orv
