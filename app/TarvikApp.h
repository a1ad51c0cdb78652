#pragma once

// The application: its whole run happens inside InitInstance.
class CTarvikApp {
public:
    // FALSE once the main window has run and closed, TRUE on every earlier way out.
    bool InitInstance();
};
