// SQL texts and the parameter names a scan of them finds, in order and one per name (ASCII case
// ignored, the first spelling kept). The platform's parameter parser and the engine's lexer read
// a text alike, so both run this table.
#pragma once

#include <string>
#include <vector>

namespace orv::testing {

struct TParamScanCase {
  const char* Sql;
  std::vector<std::string> Names;
};

inline const std::vector<TParamScanCase>& ParamScanCases() {
  static const std::vector<TParamScanCase> cases = {
      {"SELECT * FROM DATORI WHERE ID=:ID", {"ID"}},
      {"SELECT :A, :a FROM T", {"A"}},
      {"SELECT '12:30' FROM T", {}},
      {"SELECT \"x:y\" FROM T", {}},
      {"SELECT :\"My Param\"", {"My Param"}},
      {"SELECT :'x'", {"x"}},
      {"SELECT :[x]", {"x"}},
      {"SELECT :\"a\"\"b\"", {"a\"b"}},
      {"SELECT 12:30", {"30"}},
      {"SELECT :B+1", {"B"}},
      {"SELECT :B.C", {"B"}},
      {"SELECT :A;:B", {"A", "B"}},
      {"SELECT :A:B", {"A", "B"}},
      {"SELECT ::X", {"X"}},
      {"SELECT :A'b'", {"A'b'"}},
      {"SELECT 1 -- :X", {}},
      {"SELECT /* :X */ 1", {}},
      {"SELECT :A--x\n+:B", {"A", "B"}},
      {"SELECT [:X] FROM T", {}},
      {"SELECT `:X` FROM T", {}},
      {"SELECT `a\\`:X FROM T", {"X"}},
      {"SELECT :X` FROM T", {"X`"}},
      {"SELECT `a``:X` FROM T", {}},
      {"a := 1", {}},
      {"SELECT * FROM T WHERE A = ?", {}},
      {"SELECT * FROM T WHERE A = :", {}},
      {"SELECT 'abc :X", {}},
      {"SELECT :X/*c*/:Y", {"X", "Y"}},
      {"SELECT x:Y, (:Z) FROM T", {"Y", "Z"}},
      {"SELECT :Città FROM T", {"Città"}},
  };
  return cases;
}

}  // namespace orv::testing
