// Random INSERT, UPDATE and DELETE statements on a table with an auto-increment key and a unique
// column, checked after each statement against a plain map: the rows affected and the whole
// content agree. Half the runs work in a transaction that ends in a rollback or a commit; there a
// failing UPDATE leaves the rows it changed before the failure for the rollback. A seeded slice
// runs in the suite, every seed with ORV_FULL_CAMPAIGNS.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/CrashCampaign.h"
#include "testing/SQLStatementRun.h"

namespace orv {
namespace {

struct TModelRow {
  int64_t U;
  std::optional<int64_t> V;
  bool operator==(const TModelRow&) const = default;
};
using TModel = std::map<int64_t, TModelRow>;  // by ID

std::string Text(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : "NULL"; }

// A WHERE condition as SQL and as a test on a model row.
struct TCondition {
  std::string Sql;
  std::function<bool(int64_t id, const TModelRow&)> Holds;
};

class StatementsModelTest : public testing::TSQLStatementsTest {
protected:
  void SetUp() override {
    Run("CREATE TABLE T (ID AUTOINC, U INTEGER, V INTEGER, PRIMARY KEY (ID), "
        "UNIQUE INDEX UU (U))");
  }

  TCondition RandomCondition() {
    const int64_t k = Pick(0, 40);
    const std::string n = std::to_string(k);
    switch (Pick(0, 5)) {
      case 0:
        return {"ID <= " + std::to_string(k / 2),
                [k](int64_t id, const TModelRow&) { return id <= k / 2; }};
      case 1:
        return {"U < " + n, [k](int64_t, const TModelRow& r) { return r.U < k; }};
      case 2:
        return {"V IS NULL", [](int64_t, const TModelRow& r) { return !r.V; }};
      case 3:
        return {"V > " + n, [k](int64_t, const TModelRow& r) { return r.V && *r.V > k; }};
      case 4:
        return {"U BETWEEN " + std::to_string(k) + " AND " + std::to_string(k + 10),
                [k](int64_t, const TModelRow& r) { return r.U >= k && r.U <= k + 10; }};
      default:
        return {"ID > " + std::to_string(k / 3) + " AND V IS NOT NULL",
                [k](int64_t id, const TModelRow& r) { return id > k / 3 && r.V; }};
    }
  }

  int64_t Pick(int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(FRng);
  }

  TModel Read() {
    TModel rows;
    for (const std::string& row : Rows("T")) {
      const size_t a = row.find('|');
      const size_t b = row.find('|', a + 1);
      const std::string v = row.substr(b + 1);
      rows[std::stoll(row.substr(0, a))] = {std::stoll(row.substr(a + 1, b - a - 1)),
                                            v == "NULL" ? std::nullopt
                                                        : std::optional<int64_t>(std::stoll(v))};
    }
    return rows;
  }

  // The rows sql changed; nothing when it was refused.
  std::optional<int64_t> Attempt(const std::string& sql) {
    try {
      return Run(sql);
    } catch (const Exception&) {
      return std::nullopt;
    }
  }

  // One random statement, the model following it.
  void Step(TModel& model) {
    switch (Pick(0, 4)) {
      case 0: {  // INSERT: a duplicate U is refused
        const int64_t u = Pick(0, 60);
        const std::optional<int64_t> v =
            Pick(0, 3) == 0 ? std::nullopt : std::optional<int64_t>(Pick(-5, 50));
        bool duplicate = false;
        for (const auto& [id, row] : model) duplicate |= row.U == u;
        const std::string sql =
            "INSERT INTO T (U, V) VALUES (" + std::to_string(u) + ", " + Text(v) + ")";
        EXPECT_EQ(Attempt(sql), duplicate ? std::nullopt : std::optional<int64_t>(1)) << sql;
        if (!duplicate) {
          for (const auto& [id, row] : Read()) {
            if (!model.count(id)) model[id] = row;
          }
        }
        return;
      }
      case 1: {  // UPDATE of V: never refused
        const TCondition where = RandomCondition();
        const bool toNull = Pick(0, 2) == 0;
        const int64_t add = Pick(1, 9);
        const std::string sql = "UPDATE T SET V = " +
                                (toNull ? std::string("NULL") : "U + " + std::to_string(add)) +
                                " WHERE " + where.Sql;
        int64_t count = 0;
        for (auto& [id, row] : model) {
          if (!where.Holds(id, row)) continue;
          row.V = toNull ? std::nullopt : std::optional<int64_t>(row.U + add);
          ++count;
        }
        EXPECT_EQ(Attempt(sql), count) << sql;
        return;
      }
      case 2:
      case 3: {  // UPDATE of a unique column or of the key: all rows changed, or none outside a
                 // transaction
        const bool key = Pick(0, 1) == 0;
        const TCondition where = RandomCondition();
        const int64_t add = key ? 100 * Pick(1, 3) : Pick(1, 12);
        const std::string column = key ? "ID" : "U";
        const std::string sql = "UPDATE T SET " + column + " = " + column + " + " +
                                std::to_string(add) + " WHERE " + where.Sql;
        TModel after;
        std::set<int64_t> oldSelected;
        bool clash = false;
        int64_t count = 0;
        std::set<int64_t> values;
        for (const auto& [id, row] : model) {
          const bool selected = where.Holds(id, row);
          count += selected;
          const int64_t value = (key ? id : row.U) + (selected ? add : 0);
          if (selected) oldSelected.insert(key ? id : row.U);
          clash |= !values.insert(value).second;
          after[key ? value : id] = {key ? row.U : value, row.V};
        }
        // A new value equal to the old value of another changed row may meet it, depending on
        // the order the rows are changed in: either outcome is right then.
        bool meets = false;
        for (int64_t old : oldSelected) meets |= oldSelected.count(old - add) > 0;
        const TModel before = model;
        const std::optional<int64_t> rows = Attempt(sql);
        if (clash) {
          EXPECT_EQ(rows, std::nullopt) << sql;
        } else if (!meets) {
          EXPECT_EQ(rows, count) << sql;
        }
        const TModel found = Read();
        if (rows) {
          EXPECT_EQ(*rows, count) << sql;
          model = after;
        } else if (FInTransaction) {
          // Inside a transaction the rows are changed one by one with no batch to cancel: the
          // rows changed before the one refused stay changed until the transaction ends, and
          // the model goes on from them.
          ExpectPartOfUpdate(before, found, where, key, add, sql);
          model = found;
          return;
        }
        EXPECT_EQ(found, rows ? after : before) << sql;
        return;
      }
      default: {  // DELETE
        const TCondition where = RandomCondition();
        int64_t count = 0;
        for (auto it = model.begin(); it != model.end();) {
          if (where.Holds(it->first, it->second)) {
            it = model.erase(it);
            ++count;
          } else {
            ++it;
          }
        }
        const std::string sql = "DELETE FROM T WHERE " + where.Sql;
        EXPECT_EQ(Attempt(sql), count) << sql;
      }
    }
  }

  // What an UPDATE adding add to the key (key) or to U of the rows where holds may leave when it
  // fails: it changes the rows one at a time in the order its query walks them, which the model
  // does not know, and stops at the first row whose new value another row holds. So found is
  // before with V untouched, the rows not selected untouched and each selected row either as it
  // was or changed, no value is held twice (which also leaves an order in which every changed
  // row was allowed), and some selected row left unchanged is refused by a value found holds.
  static void ExpectPartOfUpdate(const TModel& before, const TModel& found,
                                 const TCondition& where, bool key, int64_t add,
                                 const std::string& sql) {
    SCOPED_TRACE(sql);
    struct TRow {
      int64_t Value;  // of the column changed
      std::optional<int64_t> V;
    };
    // Every row by the unique column left alone (U for a key update, else the key).
    const auto byOther = [key](const TModel& rows) {
      std::map<int64_t, TRow> byOther;
      for (const auto& [id, row] : rows) byOther[key ? row.U : id] = {key ? id : row.U, row.V};
      return byOther;
    };
    const std::map<int64_t, TRow> was = byOther(before);
    const std::map<int64_t, TRow> now = byOther(found);
    ASSERT_EQ(now.size(), was.size());
    std::set<int64_t> held;  // the values found holds
    for (const auto& [other, row] : now) held.insert(row.Value);
    ASSERT_EQ(held.size(), now.size()) << "a value held twice";
    bool refused = false;
    for (const auto& [id, row] : before) {
      const int64_t other = key ? row.U : id;
      const TRow& old = was.at(other);
      ASSERT_EQ(now.count(other), 1U) << "row " << other << " is gone";
      const TRow& then = now.at(other);
      EXPECT_EQ(then.V, old.V) << "row " << other;
      if (then.Value == old.Value) {
        refused |= where.Holds(id, row) && held.count(old.Value + add) > 0;
      } else {
        EXPECT_TRUE(where.Holds(id, row)) << "row " << other << " changed, not selected";
        EXPECT_EQ(then.Value, old.Value + add) << "row " << other;
      }
    }
    EXPECT_TRUE(refused) << "no selected row is left to be refused";
  }

  std::mt19937_64 FRng;
  bool FInTransaction = false;
};

TEST_F(StatementsModelTest, StatementsAgreeWithTheModel) {
  const int runs = testing::FullCampaigns() ? 200 : 8;
  const int steps = testing::FullCampaigns() ? 60 : 25;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    FRng.seed(testing::Mix(static_cast<uint64_t>(run)));
    Run("DELETE FROM T");
    TModel model;
    const bool transaction = run % 2 == 1;
    FInTransaction = transaction;
    if (transaction) Run("START TRANSACTION");
    const TModel start = model;
    for (int step = 0; step < steps && !HasFailure(); ++step) {
      Step(model);
      ASSERT_EQ(Read(), model) << "after step " << step;
    }
    if (transaction) {
      const bool rollback = Pick(0, 1) == 0;
      Run(rollback ? "ROLLBACK" : "COMMIT");
      EXPECT_EQ(Read(), rollback ? start : model);
    }
  }
}

}  // namespace
}  // namespace orv
