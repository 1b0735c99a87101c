#pragma once

#include <functional>

// Runs Action on the user-interface thread and returns when it has run: directly when called there, as a
// blocking queued call from any other thread. The user-interface thread must never wait for the calling
// thread meanwhile (no join of a worker there), or both would wait for ever.
void RunOnUiThread(const std::function<void()> &Action);

// True on the thread of the application object.
bool OnUiThread();
