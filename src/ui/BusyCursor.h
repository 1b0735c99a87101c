#pragma once

#include <QApplication>

// The busy cursor while the window waits for the store or the gateway, for the life of the object.
//
// Threads: user-interface thread only.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};
