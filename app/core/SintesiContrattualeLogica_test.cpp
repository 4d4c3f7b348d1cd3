#include "app/core/SintesiContrattualeLogica.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(SintesiContrattualeLogica, PagesNarrowerThanTheAreaAreCentredWiderOnesScaledInProportion) {
  const struct {
    int Client, Top, Width, Height;
    TPosizionePagina Attesa;
  } casi[] = {
      {1050, 12, 500, 700, {275, 12, 500, 700}},      // centred at its own size
      {1051, 12, 500, 700, {275, 12, 500, 700}},      // half a pixel of centring goes
      {1050, 40, 1010, 300, {20, 40, 1010, 300}},     // exactly the widest shown: kept
      {1050, 12, 2000, 1000, {20, 12, 1010, 505}},    // scaled to the area less 40
      {1050, 12, 2020, 5, {20, 12, 1010, 2}},         // 2.5 rounds to even
      {1050, 12, 2020, 7, {20, 12, 1010, 4}},         // 3.5 rounds to even
      {100, 0, 50, 50, {25, 0, 50, 50}},
      {20, 0, 300, 600, {10, 0, 1, 2}},               // never nearer the left than 10
      {0, 0, 300, 600, {10, 0, 1, 2}},                // an area with no room: 1 pixel, no negative size
      {1050, 12, 0, 0, {525, 12, 0, 0}},
  };
  for (const auto& caso : casi)
    EXPECT_EQ(PosizionePagina(caso.Client, caso.Top, {caso.Width, caso.Height}), caso.Attesa)
        << caso.Client << " " << caso.Width << "x" << caso.Height;
}

}  // namespace
}  // namespace orv
