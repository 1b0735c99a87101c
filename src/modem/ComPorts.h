#pragma once

#include <QStringList>

// The candidate serial ports of a modem: the system's serial devices as the serial port layer reports
// them (by their /dev/... names, in natural order), then the ExtraPorts not yet listed, in their order.
// ExtraPorts names ports the system does not enumerate, such as pseudo-terminals of virtual modems;
// blank entries are skipped.
void GetComPorts(QStringList &List, const QStringList &ExtraPorts);
