// The message of the exception a call raised, for tests that check texts of any exception kind.
#pragma once

#include <exception>
#include <string>

namespace orv::testing {

// Runs the call and answers the what() of the exception it raised; empty when it raised none.
template <typename Call>
std::string MessageOf(Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::string();
}

}  // namespace orv::testing
