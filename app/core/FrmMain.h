// TFrmMain: the program's main window. For now a plain form captioned "Vantorello"; closing it
// ends the program, since it is the last window open.
#pragma once

#include "platform/ui/Form.h"

namespace orv {

class TFrmMain : public TForm {
public:
  TFrmMain();
};

}  // namespace orv
