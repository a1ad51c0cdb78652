#include <windows.h>

#include "app/TarvikApp.h"

// The one application object; the whole run happens inside its InitInstance.
CTarvikApp theApp;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    theApp.InitInstance();
    return 0;
}
