// Tumblewicket: the program's entry in a web page.
#include "game/Game.h"
#include "platform/web/WebPlatform.h"

int main() {
    auto page = tw::OpenWebPage();
    tw::InstallPlatform(page.get());
    tw::RunProgram();
}
