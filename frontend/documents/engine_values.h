// Single engine values read through the engine's value window, with a fallback while no
// engine state exists (before start-up, or in tests without one).
#pragma once

int EngineIntValue(int code, int fallback);
// Direction 1 of the value window: writes an integer value.
void SetEngineIntValue(int code, int value);
// The engine's message text (code 1 of the text window).
void SetEngineMessageText(const char* text);
// Prints engine message `number` through the engine's message routine.
void ShowEngineError(int number);
