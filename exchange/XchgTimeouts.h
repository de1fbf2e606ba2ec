// How long the exchange waits for the server. The protocol fixes these at
// seconds to a minute; they live in one place so that a test of a stalled
// server can shorten them all and finish in a second.
#pragma once
#include <windows.h>

struct XchgTimeouts {
    DWORD connectWaitMs = 2000;   // one wait for a connection to complete
    int connectWaits = 9;         // waits per attempt before the attempt counts as timed out
    int connectAttempts = 3;
    DWORD pieceWaitMs = 5000;     // one wait for the next piece of a download
    int pieceWaits = 12;          // waits before a download counts as stalled
    DWORD answerMs = 60000;       // a receive no wait precedes (checksum answers, result word, farewell)
    DWORD closePauseMs = 500;     // before a connection is closed
    DWORD logoutPauseMs = 2000;   // after the logout
    DWORD statusPollMs = 5;       // the status channel's poll
    DWORD busyRetryMs = 200;      // before a send refused for lack of buffers is tried again
    DWORD msPerSecond = 1000;     // what one second of the server-wait settings lasts
};

// The timeouts in force; tests shorten them and put the defaults back.
XchgTimeouts& ExchangeTimeouts();
