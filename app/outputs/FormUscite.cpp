#include "app/outputs/FormUscite.h"

#include "app/core/ComandiMain.h"

namespace orv {

void RegistraFormUscite() {}

}  // namespace orv
