#pragma once

#include <QString>

// How to reach the modem: the serial port and its line settings, and the trace log of the exchange.
struct TGSMModemProperties
{
    QString ComPort; // empty: find the modem automatically
    int BaudRate = 57600;
    int Parity = 0;      // 1 even, 2 odd, anything else none
    int FlowControl = 0; // 1 software XON/XOFF, 2 hardware, anything else none
    QString LogFileName; // empty: no modem trace log
};
