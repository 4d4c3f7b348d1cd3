#include "app/core/CopieArchivio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/DateTime.h"
#include "testing/FileBytes.h"
#include "testing/FolderNames.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

// A repair tried again and again (a file it cannot mend) leaves the last three copies of the
// damaged file beside it, each with its journal's copy, as the copies before upgrades are kept;
// the file, its journal and the other files of the folder stay.
TEST(CopieArchivio, OnlyTheLastThreeDamagedCopiesAreKeptEachWithItsJournal) {
  testing::TScratchFolder cartella;
  const std::string archivio = cartella.File("Cedolini.orv");
  std::ofstream(archivio) << "archivio";
  std::ofstream(archivio + "-journal") << "giornale";
  std::ofstream(cartella.File("appunti.txt")) << "non una copia";
  std::vector<std::string> copie;
  for (int minuto = 0; minuto < 5; ++minuto) {
    std::ofstream(archivio) << "archivio " << minuto;
    copie.push_back(
        CopiaDanneggiata(archivio, EncodeDate(2026, 3, 15) + EncodeTime(10, minuto, 0, 0)));
  }
  EXPECT_EQ(copie[4], cartella.File("Cedolini-danneggiato-20260315-100400.orv"));
  EXPECT_EQ(testing::SortedEntries(cartella.Path()),
            (std::vector<std::string>{"Cedolini-danneggiato-20260315-100200.orv",
                                      "Cedolini-danneggiato-20260315-100200.orv-journal",
                                      "Cedolini-danneggiato-20260315-100300.orv",
                                      "Cedolini-danneggiato-20260315-100300.orv-journal",
                                      "Cedolini-danneggiato-20260315-100400.orv",
                                      "Cedolini-danneggiato-20260315-100400.orv-journal",
                                      "Cedolini.orv", "Cedolini.orv-journal", "appunti.txt"}));
  for (int i = 2; i < 5; ++i) {
    const std::vector<uint8_t> copia = testing::ReadFileBytes(copie[i]);
    EXPECT_EQ(std::string(copia.begin(), copia.end()), "archivio " + std::to_string(i));
  }
}

}  // namespace
}  // namespace orv
