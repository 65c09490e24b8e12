// The debugger output channel. OutputDebugStringW writes its text, as UTF-8 and unchanged
// (no line end is added), to standard error, where a developer running the program sees it.
// A null text writes nothing. Safe to call from any thread.
#pragma once

void OutputDebugStringW(const wchar_t* text);
