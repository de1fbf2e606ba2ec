// What a long foundation operation reports its progress to. The progress
// window of the window framework implements it; null means no display.
#pragma once

class CProgressSink {
public:
    virtual ~CProgressSink() = default;
    // A negative position advances by one step.
    virtual void SetPos(int position) = 0;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetText(const wchar_t* text) = 0;
};
