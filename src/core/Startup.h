#pragma once

// Sets up what every part of the program takes for granted, once, before any window or automation
// code runs: the Russian locale and the settings and data folders.
void InitializeHelpers();
