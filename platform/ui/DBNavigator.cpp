/*
 * Builds a row of push buttons and ties them to a dataset through a data link. Notifications from
 * the link run UpdateButtons, which works out from the dataset's state which buttons are enabled;
 * clicks run BtnClick, which calls the matching dataset method. The look table, the button array
 * and the list of enabled flags are all indexed by TNavigateBtn, so their order must stay the
 * same.
 */
#include "platform/ui/DBNavigator.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "platform/ui/Application.h"

namespace orv {

namespace {

struct TButtonLook {
  const char* Name;
  const char* Text;
  const char* Hint;
};

constexpr TButtonLook kLooks[] = {
    {"nbFirst", "|\u25C0", "Primo"},        {"nbPrior", "\u25C0", "Precedente"},
    {"nbNext", "\u25B6", "Successivo"},     {"nbLast", "\u25B6|", "Ultimo"},
    {"nbInsert", "+", "Inserisci"},         {"nbDelete", "\u2212", "Elimina"},
    {"nbEdit", "\u25B2", "Modifica"},       {"nbPost", "\u2714", "Conferma"},
    {"nbCancel", "\u2716", "Annulla"},      {"nbRefresh", "\u21BB", "Aggiorna"},
};

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent)
    : QWidget(parent), FLink([this] { UpdateButtons(); }) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = nbFirst; i <= nbRefresh; ++i) {
    auto* button = new QPushButton(QString::fromUtf8(kLooks[i].Text), this);
    button->setObjectName(kLooks[i].Name);
    button->setToolTip(QString::fromUtf8(kLooks[i].Hint));
    // A click leaves the keyboard focus where it was, for instance in the control being edited.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    // Captured by value: each button keeps its own number after the loop has moved on.
    const auto which = static_cast<TNavigateBtn>(i);
    connect(button, &QPushButton::clicked, this, [this, which] { BtnClick(which); });
    FButtons[i] = button;
  }
  UpdateButtons();
}

// Stops notifications while the buttons that UpdateButtons touches still exist.
TDBNavigator::~TDBNavigator() { FLink.SetDataSource(nullptr); }

void TDBNavigator::SetDataSource(TDataSource* source) {
  FLink.SetDataSource(source);
  UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons) {
  for (QPushButton* button : FButtons) button->setVisible(false);
  for (TNavigateBtn button : buttons) FButtons[button]->setVisible(true);
}

void TDBNavigator::UpdateButtons() {
  const bool active = FLink.Active();
  // Null while the link is inactive, so each use below must stay behind active or canModify, which
  // implies it.
  const TDataSet* dataSet = active ? FLink.DataSet() : nullptr;
  const bool up = active && !dataSet->Bof();
  const bool down = active && !dataSet->Eof();
  const bool canModify = active && !FLink.ReadOnly() && dataSet->CanModify();
  const bool editing = active && FLink.Editing();
  // In TNavigateBtn order. An empty dataset that can be modified is at both ends, so only Insert,
  // Edit and Refresh are on.
  const bool enabled[] = {
      up, up, down, down, canModify, canModify && !dataSet->IsEmpty(), canModify && !editing,
      canModify && editing, canModify && editing, active,
  };
  for (int i = nbFirst; i <= nbRefresh; ++i) FButtons[i]->setEnabled(enabled[i]);
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  // Code can call this whatever the button's state, so a closed dataset must be turned away here.
  if (!FLink.Active()) return;
  Guard([&] {
    TDataSet& dataSet = *FLink.DataSet();
    switch (button) {
      case nbFirst: dataSet.First(); break;
      case nbPrior: dataSet.Prior(); break;
      case nbNext: dataSet.Next(); break;
      case nbLast: dataSet.Last(); break;
      case nbInsert: dataSet.Insert(); break;
      case nbDelete:
        // With FConfirmDelete off, the short circuit skips the question and deletes at once.
        if (!FConfirmDelete || ConfirmRecordDelete()) dataSet.Delete();
        break;
      case nbEdit: dataSet.Edit(); break;
      case nbPost: dataSet.Post(); break;
      case nbCancel: dataSet.Cancel(); break;
      case nbRefresh: dataSet.Refresh(); break;
    }
  });
}

}  // namespace orv
