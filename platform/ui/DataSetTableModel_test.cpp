#include "platform/ui/DataSetTableModel.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/data/NumericFields.h"
#include "platform/ui/DBGrid.h"
#include "testing/MemoryDataSet.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// A field whose text cannot be read.
class TUnreadableField : public TIntegerField {
public:
  using TIntegerField::TIntegerField;

protected:
  std::string GetText(bool) const override { throw Exception("Valore illeggibile"); }
};

TEST(DataSetTableModel, ACellThatCannotBeReadIsReportedOnceAfterPainting) {
  testing::TMemoryDataSet data;
  data.FieldDefs().Add("ID", ftInteger);
  auto* field = new TUnreadableField(&data);
  field->SetFieldName("ID");
  field->SetDataSet(&data);
  data.Open();
  for (int id = 1; id <= 3; ++id) {
    data.Append();
    field->SetAsInteger(id);
    data.Post();
  }
  testing::TScriptedDialogs dialogs;
  TDataSource source;
  source.SetDataSet(&data);
  TDBGrid grid;
  grid.SetDataSource(&source);
  grid.show();
  grid.grab();
  EXPECT_TRUE(dialogs.Records().empty()) << "a box opened while the grid painted";
  EXPECT_FALSE(grid.model()->data(grid.model()->index(0, 0)).isValid());
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Valore illeggibile."});
  grid.grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Records().size(), 1u);
}

}  // namespace
}  // namespace orv
