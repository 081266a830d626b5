// Interrupt checks that the engine calls while it simulates: the fast check only resets its
// work counter, the slow check probes the marker files ("eGUI_IsActive.txt",
// "ePreferencesChanged.txt", "kill.txt").
#pragma once

#include <string>

bool booEEInterruptFast();
bool booEEInterruptSlow();
// The one-line instruction printed when a simulation starts.
std::string strEEHowToInterruptMessage();

// Writes "break filetemplate.txt" and "kill filetemplate.txt" (replacing old copies).
void voiWriteTemplateFiles();
