#pragma once

#include <exception>

class QWidget;

// The box for an error that no operation handled: a data-edit error with its own message and the
// information icon; anything else as "Непредвиденная ошибка" with the request to report it. The program
// goes on afterwards.
//
// Threads: user-interface thread only.
void ShowUnexpectedError(const std::exception_ptr &Error, QWidget *Parent = nullptr);
