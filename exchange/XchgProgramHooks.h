// What the exchange asks of the program above it. The program registers these
// at start-up; without them (tests, tools) nothing happens.
#pragma once

struct XchgProgramHooks {
    // New settings came from the server: the forms whose pages are settings
    // build them again, and the GPS source is reopened on its new port.
    void (*settingsChanged)() = nullptr;
    // Another program is about to take over (the installer of an update):
    // every table is closed and the main frame destroyed.
    void (*closeProgram)() = nullptr;
};

XchgProgramHooks& ExchangeProgramHooks();
