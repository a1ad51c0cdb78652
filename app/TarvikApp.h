#pragma once

// The application: its whole run happens inside InitInstance.
class CTarvikApp {
public:
    // FALSE once the main window has run and closed, TRUE on every earlier way out. An exception
    // that escapes start-up is shown in an error box and ends the run like any other way out.
    bool InitInstance();
};
