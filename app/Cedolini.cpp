// The program's entry point. It reads no argument and no environment setting: the format
// settings are the Italian ones, and the data lives beside the executable.
#include "app/core/Avvio.h"
#include "app/outputs/FormUscite.h"
#include "engine/components/OrvMain.h"
#include "platform/os/FormatSettings.h"
#include "platform/ui/Application.h"

int main(int, char** argv) {
  orv::TScopedFormatSettings italian(orv::TFormatSettings::Italian());
  orv::InitializeOrvMain();
  int result = 0;
  {
    // Qt sees the program's name alone, so no argument of the command line reaches it.
    int argc = 1;
    char* arguments[] = {argv[0], nullptr};
    orv::TApplication application(argc, arguments);
    orv::RegistraFormUscite();
    orv::TAvvio avvio(application);
    result = application.Run();
  }
  orv::FinalizeOrvMain();
  return result;
}
