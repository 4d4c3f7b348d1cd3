// How the rest of the engine names a page cipher and a database password.
#pragma once

#include <array>
#include <cstdint>

#include "platform/os/AnsiString.h"

namespace orv {

// The eight page-cipher choices of an encrypted database. The ordinal is stored in the database
// file, so the values never change.
enum TOrvCryptoAlgorithm : uint8_t {
  craRijndael_128 = 0,
  craRijndael_256 = 1,
  craDES_Single = 2,
  craDES_Triple = 3,
  craBlowfish = 4,
  craTwofish_128 = 5,
  craTwofish_256 = 6,
  craSquare = 7,
};

// The text names of the choices, in ordinal order.
inline constexpr std::array<const char*, 8> OrvCryptoAlgorithmNames = {
    "Rijndael_128", "Rijndael_256", "DES_Single",  "DES_Triple",
    "Blowfish",     "Twofish_128",  "Twofish_256", "Square"};

// A database password and the cipher it selects. The password is the only key of page encryption.
struct TOrvPassword {
  AnsiString Password;
  TOrvCryptoAlgorithm CryptoAlgorithm = craRijndael_128;
};

}  // namespace orv
